#pragma once

#include "InMemoryAppTest.h"

#include <QCoro/QCoroTask>
#include <QTemporaryDir>

#include <memory>

class RelayServer;

// Applications that sync through the project's own relay, started on 127.0.0.1 for each test.
class RelayDevicesTest : public InMemoryAppTest
{
protected:
    RelayDevicesTest();
    ~RelayDevicesTest() override;
    void SetUp() override;
    void TearDown() override;

    // Waits for `task` and gives its answer.
    static bool run(QCoro::Task<bool> task);

    QTemporaryDir dir;
    std::unique_ptr<RelayServer> server;
};
