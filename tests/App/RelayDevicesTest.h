#pragma once

#include "InMemoryAppTest.h"
#include "TestRelay.h"

#include <QCoro/QCoroTask>

// Applications that sync through the project's own relay, started on 127.0.0.1 for each test.
class RelayDevicesTest : public InMemoryAppTest
{
protected:
    void SetUp() override;

    // Waits for `task` and gives its answer.
    static bool run(QCoro::Task<bool> task);

    TestRelay relay;
};
