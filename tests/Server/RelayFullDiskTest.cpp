#include "ServerProcess.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

namespace {

// One upload of `size` bytes on a connection of its own: the status, 0 when there is no answer.
int uploadTo(quint16 port, int size, char fill)
{
    QTcpSocket socket;
    socket.connectToHost(QHostAddress::LocalHost, port);
    if (!socket.waitForConnected(5000))
        return 0;
    socket.write("PUT /v1/c/full/batches HTTP/1.1\r\nHost: x\r\nConnection: close\r\nAuthorization: Bearer t\r\n"
                 "Content-Length: "
                 + QByteArray::number(size) + "\r\n\r\n" + QByteArray(size, fill));
    QByteArray answer;
    while (socket.waitForReadyRead(5000))
        answer += socket.readAll();
    return answer.startsWith("HTTP/1.1 ") ? answer.mid(9, 3).toInt() : 0;
}

} // namespace

// A disk that another file fills while the server writes: ondrava-server over a small tmpfs of
// its own (a user and mount namespace, so no privileges are needed), beside a shell that fills
// the disk with a file of its own and removes it again when the test asks.
TEST(RelayFullDiskTest, FreeingWhatFilledTheDiskLetsUploadsInAgain)
{
    if (!qEnvironmentVariable("ONDRAVA_RELAY_TEST_DATABASE").isEmpty())
        GTEST_SKIP() << "fills an SQLite file";
    const QString unshare = QStandardPaths::findExecutable(QStringLiteral("unshare"));
    if (unshare.isEmpty())
        GTEST_SKIP() << "no unshare";
    QTemporaryDir disk;
    QTemporaryDir control;
    const QString script = QStringLiteral(
        "mount -t tmpfs -o size=1m tmpfs \"$1\" || exit 77\n"
        "\"$2\" --port 0 --database \"$1/relay.sqlite\" --quiet --threads 2 --disk-reserve-bytes 262144 &\n"
        "server=$!\n"
        "trap 'kill $server; exit 0' TERM\n"
        "while :; do\n"
        // The filler waits for what the server gives back on a full disk: its reserve and the
        // log copied into the database, which its upkeep does a moment after the refusal.
        "  if [ -e \"$3/fill\" ] && [ ! -e \"$1/relay.sqlite-reserve\" ] && [ ! -s \"$1/relay.sqlite-wal\" ]; then\n"
        "    rm \"$3/fill\"; dd if=/dev/zero of=\"$1/filler\" bs=4k 2>/dev/null; touch \"$3/filled\"\n"
        "  fi\n"
        "  if [ -e \"$3/free\" ]; then rm \"$3/free\" \"$1/filler\"; touch \"$3/freed\"; fi\n"
        "  sleep 0.05\n"
        "done\n");
    ServerProcess server;
    const quint16 port = server.start(unshare, {QStringLiteral("-rm"), QStringLiteral("sh"), QStringLiteral("-c"), script,
                                                QStringLiteral("sh"), disk.path(), ServerProcess::program(),
                                                control.path()});
    if (!port)
        GTEST_SKIP() << "no mount namespace here: " << server.said().toStdString();
    const auto ask = [&](const char *what, const char *done) {
        QFile(control.filePath(QString::fromLatin1(what))).open(QIODevice::WriteOnly);
        for (int i = 0; i < 400 && !QFile::exists(control.filePath(QString::fromLatin1(done))); ++i)
            QThread::msleep(50);
        return QFile::remove(control.filePath(QString::fromLatin1(done)));
    };

    // Writes that come on without a pause, their log growing, until the disk is full…
    int status = 201;
    for (int i = 0; i < 400 && status == 201; ++i)
        status = uploadTo(port, 4096, char('a' + i % 26));
    ASSERT_EQ(status, 507);
    // …and then another file takes what the server's log gave back.
    ASSERT_TRUE(ask("fill", "filled"));
    int refused = 0;
    for (int i = 0; i < 12; ++i)
        refused += uploadTo(port, 4096, 'f') == 507;
    EXPECT_EQ(refused, 12);

    // Removing that file is enough: the uploads are taken again.
    ASSERT_TRUE(ask("free", "freed"));
    int taken = 0;
    for (int attempt = 0; attempt < 40 && taken < 12; ++attempt) {
        if (uploadTo(port, 4096, 'g') == 201)
            ++taken;
        else
            QThread::msleep(100);
    }
    EXPECT_EQ(taken, 12) << server.said().toStdString();
}
