#include "ServerProcess.h"

#include <QTemporaryDir>
#include <QThread>
#include <QUuid>

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <vector>

namespace {

// Sockets that send a few bytes and then nothing, each from an address of 127/8 of its own
// block, so no per-client cap is met; closed together.
class Strangers
{
public:
    Strangers(quint16 port, int block)
        : m_port(port)
        , m_block(block)
    {
    }
    ~Strangers() { closeAll(); }

    // A connection that sends `bytes`; false when it cannot.
    bool open(const QByteArray &bytes)
    {
        const int index = int(m_fds.size());
        const std::string from = "127." + std::to_string(m_block) + '.' + std::to_string(index / 8 / 250) + '.'
            + std::to_string(1 + index / 8 % 250);
        const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in local{};
        local.sin_family = AF_INET;
        inet_pton(AF_INET, from.c_str(), &local.sin_addr);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(m_port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0
            || ::connect(fd, reinterpret_cast<sockaddr *>(&address), sizeof address) != 0) {
            ::close(fd);
            return false;
        }
        m_fds.push_back(fd);
        qint64 sent = 0;
        while (sent < bytes.size()) {
            const ssize_t n = ::send(fd, bytes.constData() + sent, std::size_t(bytes.size() - sent), MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            sent += n;
        }
        return true;
    }
    void closeAll()
    {
        for (const int fd : m_fds)
            ::close(fd);
        m_fds.clear();
    }

private:
    quint16 m_port;
    int m_block;
    std::vector<int> m_fds;
};

// The most the server holds over a few readings a moment apart.
qint64 most(const ServerProcess &server)
{
    qint64 out = 0;
    for (int i = 0; i < 6; ++i) {
        QThread::msleep(100);
        out = std::max(out, server.residentKb());
    }
    return out;
}

// What it holds once it has given back what it will: the least of readings over a few seconds.
qint64 least(const ServerProcess &server)
{
    qint64 out = server.residentKb();
    for (int i = 0; i < 30; ++i) {
        QThread::msleep(100);
        out = std::min(out, server.residentKb());
    }
    return out;
}

QByteArray memoryBlobHead(qint64 length)
{
    return "PUT /v1/c/c" + QUuid::createUuid().toString(QUuid::Id128).toLatin1()
        + "/blobs/big HTTP/1.1\r\nHost: x\r\nAuthorization: Bearer t\r\nContent-Length: " + QByteArray::number(length)
        + "\r\n\r\n";
}

} // namespace

// What strangers without a token send: bodies of the largest size that stop one byte short,
// and heads that never end. The server holds a bounded part of them in memory and gives it
// back once they are gone.
TEST(RelayMemoryTest, StalledBodiesAndSlowHeadsHoldLittleAndGiveItBack)
{
    QTemporaryDir dir;
    ServerProcess server;
    const quint16 port = server.start({QStringLiteral("--port"), QStringLiteral("0"), QStringLiteral("--database"),
                                       dir.filePath(QStringLiteral("relay.sqlite")), QStringLiteral("--quiet"),
                                       QStringLiteral("--threads"), QStringLiteral("2"), QStringLiteral("--max-blob-bytes"),
                                       QString::number(4 * 1024 * 1024), QStringLiteral("--header-timeout"),
                                       QStringLiteral("60"), QStringLiteral("--body-timeout"), QStringLiteral("60"),
                                       QStringLiteral("--max-request-memory"), QString::number(16 * 1024 * 1024)});
    ASSERT_NE(port, 0) << server.said().toStdString();
    const qint64 quiet = most(server);

    Strangers bodies(port, 21);
    constexpr int bodyCount = 16;
    constexpr qint64 bodyBytes = 4 * 1024 * 1024;
    for (int i = 0; i < bodyCount; ++i)
        ASSERT_TRUE(bodies.open(memoryBlobHead(bodyBytes) + QByteArray(int(bodyBytes - 1), 'b'))) << i;
    const qint64 withBodies = most(server);
    // Spooled as they came: 64 MiB sent, a few MiB held.
    EXPECT_LT(withBodies - quiet, 16 * 1024) << quiet << " KiB quiet, " << withBodies << " KiB with the bodies";

    Strangers heads(port, 22);
    const QByteArray head = "GET /v1/c/slow/batches HTTP/1.1\r\nHost: x\r\nCookie: " + QByteArray(60 * 1024, 'c');
    int sent = 0;
    while (sent < 600 && heads.open(head))
        ++sent;
    const qint64 withHeads = most(server);
    // 600 heads of 60 KiB: at most the heads' quarter of the memory bound and one read's buffer
    // with a little more each, and what the allocator keeps beside the bound (a quarter of it,
    // read on a loaded machine).
    EXPECT_LT(withHeads - withBodies, 16 * 1024 / 4 * 5 / 4 + 600 * 12) << withBodies << " KiB before the heads, " << withHeads;

    bodies.closeAll();
    heads.closeAll();
    const qint64 after = least(server);
    EXPECT_LT(after - quiet, 8 * 1024) << quiet << " KiB quiet, " << after << " KiB after they all went";
}
