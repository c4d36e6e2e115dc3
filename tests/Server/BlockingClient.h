/*
 * Sends one HTTP request at a time over a single TCP connection to the loopback address and blocks
 * until the whole answer is in. The constructor connects; request() writes head and body in one
 * send, then reads into a buffer that outlives the call, so the end of an answer is found by its
 * length and not by the connection closing. Once a read fails, later requests return status 0
 * without sending.
 */
#pragma once

#include <QByteArray>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <strings.h>
#include <unistd.h>

#include <string>

// A kept-alive HTTP/1.1 client on a blocking socket of its own: for threads that have no
// event loop, and for a test thread that must not spin one while it waits.
class BlockingClient
{
public:
    struct Answer
    {
        int status = 0; // 0: the connection failed
        QByteArray body;
    };

    // From `from` (any address of 127/8) when given.
    explicit BlockingClient(quint16 port, const char *from = nullptr)
    {
        m_fd = ::socket(AF_INET, SOCK_STREAM, 0);
        const int one = 1;
        setsockopt(m_fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        // A receive that waits 20 seconds without data fails, so a silent server gives status 0
        // instead of hanging the thread.
        timeval limit{20, 0};
        setsockopt(m_fd, SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit);
        if (from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            ::bind(m_fd, reinterpret_cast<sockaddr *>(&local), sizeof local);
        }
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        m_connected = ::connect(m_fd, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0;
    }
    ~BlockingClient() { ::close(m_fd); }
    BlockingClient(const BlockingClient &) = delete;
    BlockingClient &operator=(const BlockingClient &) = delete;

    bool connected() const { return m_connected; }

    // `fields`: more lines of the head, each ending in CRLF.
    Answer request(const QByteArray &method, const QByteArray &path, const QByteArray &token = {},
                   const QByteArray &body = {}, const QByteArray &fields = {})
    {
        QByteArray head = method + ' ' + path + " HTTP/1.1\r\nHost: relay\r\n" + fields;
        if (!token.isEmpty())
            head += "Authorization: Bearer " + token + "\r\n";
        // A PUT or POST without a body still sends Content-Length: 0, while a GET without one
        // sends no length at all.
        if (!body.isEmpty() || method == "PUT" || method == "POST")
            head += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
        const QByteArray sent = head + "\r\n" + body;
        Answer out;
        if (!m_connected || ::send(m_fd, sent.constData(), std::size_t(sent.size()), MSG_NOSIGNAL) != sent.size())
            return out;
        std::size_t total = 0;
        for (;;) {
            const std::size_t end = m_buffer.find("\r\n\r\n");
            // total stays 0 until the blank line after the head has come, and is worked out once.
            // For "HTTP/1.1 200 OK", "Content-Length: 5" and "hello", end is 34 and total is 34 +
            // 4 + 5 = 43. With no length line the body counts as empty.
            if (end != std::string::npos && !total) {
                std::size_t length = 0;
                for (std::size_t at = 0; at < end;) {
                    const std::size_t line = m_buffer.find("\r\n", at);
                    if (strncasecmp(m_buffer.c_str() + at, "Content-Length:", 15) == 0)
                        length = std::stoul(m_buffer.substr(at + 15, line - at - 15));
                    at = line + 2;
                }
                total = end + 4 + length;
            }
            if (total && m_buffer.size() >= total)
                break;
            char chunk[65536];
            const ssize_t got = ::recv(m_fd, chunk, sizeof chunk, 0);
            if (got <= 0) {
                m_connected = false;
                return out;
            }
            m_buffer.append(chunk, std::size_t(got));
        }
        // The status is the three digits after "HTTP/1.1 ", which is nine characters long.
        out.status = std::stoi(m_buffer.substr(9, 3));
        const std::size_t bodyAt = m_buffer.find("\r\n\r\n") + 4;
        out.body = QByteArray(m_buffer.data() + bodyAt, qsizetype(total - bodyAt));
        // Only this answer is taken off: bytes past total belong to the next one.
        m_buffer.erase(0, total);
        return out;
    }

private:
    int m_fd = -1;
    bool m_connected = false;
    std::string m_buffer;
};
