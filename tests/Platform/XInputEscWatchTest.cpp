#include "Eventually.h"
#include "XInputEscWatch.h"

#include <QProcess>

#include <gtest/gtest.h>

#include <signal.h>

// A watch dropped while its thread still waits for a slow X server to answer: the program runs
// on, and no Escape reaches the dropped watch's owner.
TEST(XInputEscWatchTest, DroppingTheWatchWhileTheServerIsSlowEndsNothing)
{
    QProcess server;
    server.start(QStringLiteral("Xvfb"), {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-nolisten"),
                                          QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && server.waitForReadyRead(10000))
        number += server.readAllStandardOutput();
    if (number.trimmed().isEmpty())
        GTEST_SKIP() << "no Xvfb";
    const QByteArray previous = qgetenv("DISPLAY");
    qputenv("DISPLAY", ':' + number.trimmed());
    // Stopped, the server takes the connection but never answers it.
    ::kill(pid_t(server.processId()), SIGSTOP);

    bool escaped = false;
    auto watch = XInputEscWatch::start(std::make_shared<XInputEscWatch::OwnEscapes>(), [&] { escaped = true; });
    QTest::qWait(100);
    watch.reset();
    ::kill(pid_t(server.processId()), SIGCONT);
    qputenv("DISPLAY", previous);
    QTest::qWait(500);
    EXPECT_FALSE(escaped);
    server.terminate();
    server.waitForFinished(3000);
}
