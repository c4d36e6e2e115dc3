/*
 * Starts a relay after the base fixture's setup and blocks on a coroutine until its answer is in.
 */
#include "RelayDevicesTest.h"

void RelayDevicesTest::SetUp()
{
    InMemoryAppTest::SetUp();
    ASSERT_TRUE(relay.start());
    relay.serveApplication();
}

bool RelayDevicesTest::run(QCoro::Task<bool> task)
{
    bool out = false;
    QCoro::waitFor([](QCoro::Task<bool> t, bool *o) -> QCoro::Task<void> { *o = co_await std::move(t); }(std::move(task), &out));
    return out;
}
