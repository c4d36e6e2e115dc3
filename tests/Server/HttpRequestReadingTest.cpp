/*
 * Hands raw request bytes to HttpServer::read with no socket in between and checks what comes
 * back: a parsed request, a refusal with its status, or neither while bytes are still to come. The
 * first test runs a table of requests, then reads two of its rows again for their path, query and
 * body. The other two look only at the client name, which follows from the peer address, the
 * trusted proxies and the IPv6 prefix length in the limits.
 */
#include "HttpServer.h"

#include <gtest/gtest.h>

namespace {

struct ReadingCase
{
    const char *name;
    QByteArray bytes;
    // Passed to read() as the body bound; a Content-Length equal to it still passes, one byte more
    // is refused with 413.
    qint64 maxBody;
    int refusal; // 0: a request; -1: neither (the bytes end first)
};

} // namespace

// The listener's steps on bytes at hand, as the fuzz target drives them: what is refused with
// which status, and what comes through.
TEST(HttpRequestReadingTest, HeadsAndBodiesAreReadOrRefusedAsTheListenerDoes)
{
    HttpLimits limits;
    // Small enough for the row with a 600-byte cookie to go over it, while the other heads stay
    // well below.
    limits.maxHeaderBytes = 512;
    const QHostAddress peer(QStringLiteral("192.0.2.7"));
    // The first two rows are read again by index after the loop, so they must stay in front. The
    // huge length does not fit 64 bits and is expected as a malformed 400, not as a 413.
    const QList<ReadingCase> cases = {
        {"get", "GET /v1/a%2Fb?x=1&y=%E4%BD%A0 HTTP/1.1\r\nHost: h\r\n\r\n", 0, 0},
        {"body within bound", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 4\r\n\r\nabcd", 4, 0},
        {"body over bound", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 5\r\n\r\nabcde", 4, 413},
        {"huge length", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 99999999999999999999\r\n\r\n", 4, 400},
        {"two lengths", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 1\r\nContent-Length: 2\r\n\r\nab", 4, 400},
        {"chunked", "POST /p HTTP/1.1\r\nHost: h\r\nTransfer-Encoding: chunked\r\n\r\n1\r\na\r\n0\r\n\r\n", 4, 411},
        {"absolute target", "GET http://other/ HTTP/1.1\r\nHost: h\r\n\r\n", 0, 400},
        {"bare line feeds", "GET / HTTP/1.1\nHost: h\n\n", 0, 400},
        {"head over limit", "GET / HTTP/1.1\r\nCookie: " + QByteArray(600, 'a') + "\r\n\r\n", 0, 431},
        {"head not ended", "GET / HTTP/1.1\r\nHost: h\r\n", 0, -1},
        {"body not ended", "POST /p HTTP/1.1\r\nHost: h\r\nContent-Length: 9\r\n\r\nabc", 9, -1},
    };
    for (const ReadingCase &c : cases) {
        SCOPED_TRACE(c.name);
        const HttpServer::Reading reading = HttpServer::read(c.bytes, limits, peer, c.maxBody);
        EXPECT_EQ(reading.request.has_value(), c.refusal == 0);
        // Folds the three outcomes into one number: the refusal's status, 0 for a request, -1 when
        // neither is set.
        EXPECT_EQ(reading.refusal ? reading.refusal->status : (reading.request ? 0 : -1), c.refusal);
    }

    const auto get = HttpServer::read(cases.at(0).bytes, limits, peer, 0).request;
    ASSERT_TRUE(get);
    // The path stays percent-encoded: decoding %2F here would turn one segment into two. The query
    // is kept raw as well and is decoded only through urlQuery().
    EXPECT_EQ(get->path, "/v1/a%2Fb");
    EXPECT_EQ(get->query, "x=1&y=%E4%BD%A0");
    EXPECT_EQ(get->urlQuery().queryItemValue(QStringLiteral("y"), QUrl::FullyDecoded), QStringLiteral("你"));
    const auto post = HttpServer::read(cases.at(1).bytes, limits, peer, 4).request;
    ASSERT_TRUE(post);
    EXPECT_EQ(post->body, "abcd");
}

TEST(HttpRequestReadingTest, OnlyATrustedProxyNamesTheClient)
{
    HttpLimits limits;
    const QHostAddress proxy(QHostAddress::LocalHost);
    limits.trustedProxies = {proxy};
    const QByteArray bytes = "GET / HTTP/1.1\r\nHost: h\r\nX-Forwarded-For: 203.0.113.9, 198.51.100.4\r\n\r\n";
    // Of two forwarded entries the last counts, the one nearest the proxy; what stands before it
    // may have come from the client itself.
    EXPECT_EQ(HttpServer::read(bytes, limits, proxy, 0).request->client, QStringLiteral("198.51.100.4"));
    const QHostAddress stranger(QStringLiteral("192.0.2.7"));
    EXPECT_EQ(HttpServer::read(bytes, limits, stranger, 0).request->client, QStringLiteral("192.0.2.7"));
    // A forwarded entry that is no address leaves the proxy as the client.
    const QByteArray junk = "GET / HTTP/1.1\r\nHost: h\r\nX-Forwarded-For: 203.0.113.9, nonsense\r\n\r\n";
    EXPECT_EQ(HttpServer::read(junk, limits, proxy, 0).request->client, QStringLiteral("127.0.0.1"));
}

TEST(HttpRequestReadingTest, AnIPv6ClientIsItsNetwork)
{
    HttpLimits limits;
    const QByteArray get = "GET / HTTP/1.1\r\nHost: h\r\n\r\n";
    const QHostAddress host(QStringLiteral("2001:db8:1:2:aaaa:bbbb:cccc:dddd"));
    // With the default limits the first 64 bits, four groups, name the client. A prefix of 128
    // below gives the bare address with no suffix, and 48 keeps three groups.
    EXPECT_EQ(HttpServer::read(get, limits, host, 0).request->client, QStringLiteral("2001:db8:1:2::/64"));
    limits.ipv6ClientPrefix = 128;
    EXPECT_EQ(HttpServer::read(get, limits, host, 0).request->client, QStringLiteral("2001:db8:1:2:aaaa:bbbb:cccc:dddd"));
    limits.ipv6ClientPrefix = 48;
    EXPECT_EQ(HttpServer::read(get, limits, host, 0).request->client, QStringLiteral("2001:db8:1::/48"));

    // Forwarded by a trusted proxy alike; an IPv4 client in IPv6 form is its IPv4 address.
    limits.ipv6ClientPrefix = 64;
    const QHostAddress proxy(QHostAddress::LocalHost);
    limits.trustedProxies = {proxy};
    const auto forwarded = [&](const QByteArray &client) {
        return HttpServer::read("GET / HTTP/1.1\r\nHost: h\r\nX-Forwarded-For: " + client + "\r\n\r\n", limits, proxy, 0)
            .request->client;
    };
    // Two hosts of one /64 must give the same name, so changing the lower half of an address does
    // not make a new client.
    EXPECT_EQ(forwarded("2001:db8:7::1"), QStringLiteral("2001:db8:7::/64"));
    EXPECT_EQ(forwarded("2001:db8:7::2"), QStringLiteral("2001:db8:7::/64"));
    EXPECT_EQ(forwarded("::ffff:198.51.100.4"), QStringLiteral("198.51.100.4"));
}
