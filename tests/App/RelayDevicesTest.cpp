#include "RelayDevicesTest.h"

#include "AppDefaults.h"
#include "RelayServer.h"

RelayDevicesTest::RelayDevicesTest() = default;
RelayDevicesTest::~RelayDevicesTest() = default;

void RelayDevicesTest::SetUp()
{
    InMemoryAppTest::SetUp();
    RelayServer::Options options;
    options.port = 0;
    options.database = dir.filePath(QStringLiteral("relay.sqlite"));
    server = std::make_unique<RelayServer>(options);
    QString why;
    ASSERT_TRUE(server->start(&why)) << why.toStdString();
    appDefaults().setValue(QStringLiteral("relay_base_url"), QStringLiteral("http://127.0.0.1:%1").arg(server->port()));
}

void RelayDevicesTest::TearDown()
{
    appDefaults().remove(QStringLiteral("relay_base_url"));
}

bool RelayDevicesTest::run(QCoro::Task<bool> task)
{
    bool out = false;
    QCoro::waitFor([](QCoro::Task<bool> t, bool *o) -> QCoro::Task<void> { *o = co_await std::move(t); }(std::move(task), &out));
    return out;
}
