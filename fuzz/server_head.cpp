// Request heads (and bodies) as the server's listener reads them from a client: the head under
// the limits, the target split into path and query, the framing checked, the forwarded client
// named, the body under the admission's bound. The first byte picks the peer and the limits.
#include "FuzzInput.h"
#include "HttpServer.h"

#include <QUrl>

#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size == 0)
        return 0;
    const uint8_t options = data[0];
    HttpLimits limits;
    const QHostAddress proxy(QHostAddress::LocalHost);
    limits.trustedProxies = {proxy};
    if (options & 0x08)
        limits.maxHeaderBytes = 256;
    const QHostAddress peer = options & 0x01 ? proxy : QHostAddress(QStringLiteral("192.0.2.7"));
    static const qint64 bounds[] = {0, 16, 4096, 1 << 20};
    const qint64 maxBody = bounds[(options >> 1) & 0x03];

    const HttpServer::Reading reading = HttpServer::read(FuzzInput::bytes(data + 1, size - 1), limits, peer, maxBody);
    if (reading.request && reading.refusal)
        std::abort();
    if (reading.refusal && (reading.refusal->status < 400 || reading.refusal->status > 499))
        std::abort();
    if (!reading.request)
        return 0;
    const HttpRequest &request = *reading.request;
    // What the handlers rely on.
    if (!request.path.startsWith('/') || request.path.contains('?'))
        std::abort();
    if (request.body.size() != request.contentLength || request.contentLength > qMax<qint64>(maxBody, 0))
        std::abort();
    for (const auto &[name, value] : request.headers)
        if (name.compare("Transfer-Encoding", Qt::CaseInsensitive) == 0)
            std::abort();
    if (peer != proxy && request.client != peer.toString())
        std::abort();
    // The handlers' own reading of the target.
    for (const QByteArray &segment : request.path.split('/'))
        QUrl::fromPercentEncoding(segment);
    request.urlQuery().queryItems(QUrl::FullyDecoded);
    return 0;
}
