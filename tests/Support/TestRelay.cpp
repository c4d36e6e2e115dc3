/*
 * Runs a RelayServer over a database file in a temporary folder that outlives the server object,
 * so a stop followed by a start finds the same data. Once serveApplication was called, each
 * successful start writes the application's setting again, because port 0 may yield a different
 * port each time.
 */
#include "TestRelay.h"

#include "AppDefaults.h"
#include "RelayServer.h"

namespace {

const QString relaySetting = QStringLiteral("relay_base_url");

} // namespace

TestRelay::TestRelay() = default;

TestRelay::~TestRelay()
{
    if (m_servesApplication)
        appDefaults().remove(relaySetting);
}

::testing::AssertionResult TestRelay::start(quint16 port)
{
    RelayServer::Options options;
    options.port = port;
    options.database = m_dir.filePath(QStringLiteral("relay.sqlite"));
    m_server = std::make_unique<RelayServer>(options);
    QString why;
    if (!m_server->start(&why)) {
        // Without a server object, port() gives 0 after a failed start.
        m_server.reset();
        return ::testing::AssertionFailure() << "the relay did not start: " << why.toStdString();
    }
    if (m_servesApplication)
        pointApplication();
    return ::testing::AssertionSuccess();
}

::testing::AssertionResult TestRelay::reopen(const QString &circleId)
{
    QString why;
    const auto store = RelayStore::open(m_dir.filePath(QStringLiteral("relay.sqlite")), [] { return qint64(0); }, &why);
    if (!store)
        return ::testing::AssertionFailure() << why.toStdString();
    if (!store->connection().execute("UPDATE circles SET closed_ms = 0 WHERE id = '" + circleId.toStdString() + "'"))
        return ::testing::AssertionFailure() << store->errorString().toStdString();
    return ::testing::AssertionSuccess();
}

void TestRelay::stop()
{
    m_server.reset();
}

void TestRelay::serveApplication()
{
    m_servesApplication = true;
    // Called before start, this stores port 0; the next successful start overwrites it.
    pointApplication();
}

quint16 TestRelay::port() const
{
    return m_server ? m_server->port() : 0;
}

QUrl TestRelay::base() const
{
    return QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(port()));
}

void TestRelay::pointApplication() const
{
    appDefaults().setValue(relaySetting, QStringLiteral("http://127.0.0.1:%1").arg(port()));
}
