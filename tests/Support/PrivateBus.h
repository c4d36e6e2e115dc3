#pragma once

#include <QProcess>
#include <QString>

// A session bus daemon of the test's own; empty address when it cannot start.
class PrivateBus
{
public:
    // `configFile`: the daemon's configuration instead of the usual session one.
    explicit PrivateBus(const QString &configFile = {})
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
                       {configFile.isEmpty() ? QStringLiteral("--session") : QStringLiteral("--config-file=") + configFile,
                        QStringLiteral("--nofork"), QStringLiteral("--print-address=1")});
        QByteArray line;
        while (!line.contains('\n') && m_daemon.waitForReadyRead(10000))
            line += m_daemon.readAllStandardOutput();
        m_address = QString::fromUtf8(line.trimmed());
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        m_daemon.waitForFinished(3000);
    }
    QString address() const { return m_address; }

private:
    QProcess m_daemon;
    QString m_address;
};
