/*
 * Launches the relay server from the program's own directory on a loopback port, waits until it
 * accepts connections and stops it on destruction.
 */
#pragma once

#include <QCoreApplication>
#include <QHostAddress>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QThread>

// The relay server in a process of its own, so its work never counts as the device's.
struct RelayProcess
{
    QProcess process;
    quint16 port = 0;

    bool start(const QString &database)
    {
        {
            // Port 0 lets the system choose a port; the block closes the probe so the server can
            // bind it.
            QTcpServer probe;
            probe.listen(QHostAddress::LocalHost, 0);
            port = probe.serverPort();
        }
        process.start(QCoreApplication::applicationDirPath() + QStringLiteral("/ondrava-server"),
                      {QStringLiteral("--port"), QString::number(port), QStringLiteral("--database"), database,
                       QStringLiteral("--quiet")});
        if (!process.waitForStarted())
            return false;
        // With 100 ms per attempt and 50 ms between, waiting ends after about 15 seconds.
        for (int i = 0; i < 100; ++i) {
            QTcpSocket socket;
            socket.connectToHost(QHostAddress::LocalHost, port);
            if (socket.waitForConnected(100))
                return true;
            QThread::msleep(50);
        }
        return false;
    }

    ~RelayProcess()
    {
        if (process.state() != QProcess::NotRunning) {
            process.terminate();
            process.waitForFinished(5000);
        }
    }
};
