#pragma once

#include <QDir>
#include <QHash>
#include <QLockFile>
#include <QProcess>
#include <QString>

// A private X server for a test's processes, so no other test's windows take the focus
// or the clipboard; unusable (empty name) when Xvfb cannot start. One at a time per session
// bus: the tests that use one share the session's accessibility bus and time their windows'
// focus, so they would read each other's events and starve each other when run side by side.
// Test runs of their own sessions (other checkouts on the machine) share nothing and do not wait.
// The server does not reset when its last client goes: a test's next window would find no
// display while it does.
class PrivateDisplay
{
public:
    PrivateDisplay()
        : m_turn(QDir::temp().filePath(
              QStringLiteral("ondrava-desktop-tests-%1.lock")
                  .arg(qHash(qEnvironmentVariable("DBUS_SESSION_BUS_ADDRESS")), 0, 16)))
    {
        // A holder keeps it for as long as its test runs; only a dead holder's lock is stale.
        m_turn.setStaleLockTime(0);
        m_turn.tryLock(240000);
        m_server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"),
                                                QStringLiteral("-screen"), QStringLiteral("0"),
                                                QStringLiteral("1024x768x24"), QStringLiteral("-nolisten"),
                                                QStringLiteral("tcp"), QStringLiteral("-noreset")});
        QByteArray number;
        while (!number.contains('\n') && m_server.waitForReadyRead(10000))
            number += m_server.readAllStandardOutput();
        if (number.trimmed().toInt() > 0 || number.trimmed() == "0")
            m_name = u':' + QString::fromLatin1(number.trimmed());
    }
    ~PrivateDisplay()
    {
        m_server.terminate();
        m_server.waitForFinished(3000);
    }
    QString name() const { return m_name; }

private:
    QLockFile m_turn;
    QProcess m_server;
    QString m_name;
};
