#pragma once

#include <QTemporaryDir>
#include <QUrl>

#include <gtest/gtest.h>

#include <memory>

class RelayServer;

// The project's relay on 127.0.0.1 over a database of its own, for tests whose devices sync
// through it.
class TestRelay
{
public:
    TestRelay();
    ~TestRelay();
    TestRelay(const TestRelay &) = delete;
    TestRelay &operator=(const TestRelay &) = delete;

    // Starts the relay at a free port, or at `port` to start it again where its devices look.
    ::testing::AssertionResult start(quint16 port = 0);
    // The relay goes away as if its machine were down; its database stays for the next start.
    void stop();
    // Points the application's relay setting at this relay until the relay goes.
    void serveApplication();

    // Takes writes into a circle a key change closed again, as a relay that ignored the close
    // would.
    ::testing::AssertionResult reopen(const QString &circleId);

    quint16 port() const;
    QUrl base() const;

private:
    void pointApplication() const;

    QTemporaryDir m_dir;
    std::unique_ptr<RelayServer> m_server;
    bool m_servesApplication = false;
};
