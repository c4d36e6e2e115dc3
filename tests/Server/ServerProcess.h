#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>

// An ondrava-server process of this build, at the port it says it listens on.
class ServerProcess
{
public:
    ~ServerProcess() { stop(); }

    static QString program() { return QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server"); }

    // Starts `program` (ondrava-server, or a wrapper that runs it) and waits until it listens;
    // 0 when it does not within 15 s. What it said meanwhile is `said()`.
    quint16 start(const QString &command, const QStringList &arguments)
    {
        m_process.setProgram(command);
        m_process.setArguments(arguments);
        m_process.start();
        QElapsedTimer waited;
        waited.start();
        static const QRegularExpression listening(QStringLiteral("listening on [^:]+:(\\d+)"));
        while (!m_port && waited.elapsed() < 15000 && m_process.state() != QProcess::NotRunning) {
            m_process.waitForReadyRead(100);
            m_said += m_process.readAllStandardError();
            const auto match = listening.match(QString::fromUtf8(m_said));
            if (match.hasMatch())
                m_port = quint16(match.captured(1).toUInt());
        }
        return m_port;
    }
    quint16 start(const QStringList &arguments) { return start(program(), arguments); }

    quint16 port() const { return m_port; }
    qint64 pid() const { return m_process.processId(); }
    // Its resident memory in KiB (0 when it is gone).
    qint64 residentKb() const
    {
        QFile status(QStringLiteral("/proc/%1/status").arg(pid()));
        if (!status.open(QIODevice::ReadOnly))
            return 0;
        static const QRegularExpression rss(QStringLiteral("VmRSS:\\s+(\\d+)"));
        return rss.match(QString::fromLatin1(status.readAll())).captured(1).toLongLong();
    }
    // What it said on its error output so far.
    QByteArray said()
    {
        m_process.waitForReadyRead(50);
        m_said += m_process.readAllStandardError();
        return m_said;
    }
    // Gone at once, as a crash or a power cut leaves it: nothing is flushed or closed.
    void kill()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
        m_port = 0;
    }
    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.terminate();
        if (!m_process.waitForFinished(5000))
            kill();
        m_port = 0;
    }

private:
    QProcess m_process;
    QByteArray m_said;
    quint16 m_port = 0;
};
