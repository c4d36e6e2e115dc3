/*
 * Plays a chat-completions server on the loopback interface, answering over plain HTTP with
 * replies a test has scripted. The bytes of a connection gather in a buffer until a whole request
 * is there; the request is recorded, and the route function or else the queue picks the reply.
 * answer() then sends the head at once and the body piece by piece from a timer, so the event loop
 * must run for a reply to get through. The static builders further down only compose Reply values.
 */
#include "FakeLLMServer.h"

#include <QHostAddress>
#include <QPointer>
#include <QTcpSocket>
#include <QTimer>

#include <memory>

#include <nlohmann/json.hpp>

namespace {

QByteArray statusText(int status)
{
    switch (status) {
    case 200: return "OK";
    case 201: return "Created";
    case 302: return "Found";
    case 400: return "Bad Request";
    case 401: return "Unauthorized";
    case 403: return "Forbidden";
    case 404: return "Not Found";
    case 429: return "Too Many Requests";
    case 500: return "Internal Server Error";
    case 502: return "Bad Gateway";
    case 503: return "Service Unavailable";
    default: return "Status";
    }
}

QList<QByteArray> cut(const QByteArray &bytes, int pieceSize)
{
    QList<QByteArray> pieces;
    // pieceSize has to be positive or the loop never advances. Ten bytes cut by 4 give pieces of
    // 4, 4 and 2; empty input gives no piece.
    for (qsizetype i = 0; i < bytes.size(); i += pieceSize)
        pieces.append(bytes.mid(i, pieceSize));
    return pieces;
}

} // namespace

nlohmann::json FakeLLMServer::Request::json() const
{
    // With exceptions turned off, a body that is not JSON gives a discarded value instead of
    // throwing.
    return nlohmann::json::parse(body.constBegin(), body.constEnd(), nullptr, false);
}

FakeLLMServer::FakeLLMServer(QObject *parent)
    : QObject(parent)
{
    connect(&m_server, &QTcpServer::newConnection, this, &FakeLLMServer::onConnection);
}

FakeLLMServer::~FakeLLMServer() = default;

bool FakeLLMServer::start()
{
    // Port 0 lets the system pick a free port, so port() and baseURL() mean something only after
    // this succeeded.
    return m_server.listen(QHostAddress::LocalHost, 0);
}

quint16 FakeLLMServer::port() const
{
    return m_server.serverPort();
}

QString FakeLLMServer::baseURL(const QString &path) const
{
    return QStringLiteral("http://127.0.0.1:%1%2").arg(port()).arg(path);
}

void FakeLLMServer::enqueue(const Reply &reply)
{
    m_replies.push_back(reply);
}

std::optional<FakeLLMServer::Request> FakeLLMServer::lastRequest() const
{
    if (m_requests.isEmpty())
        return std::nullopt;
    return m_requests.last();
}

void FakeLLMServer::onConnection()
{
    // One signal can stand for several waiting connections, so the queue is emptied.
    while (QTcpSocket *socket = m_server.nextPendingConnection()) {
        socket->setParent(this);
        m_buffers.insert(socket, QByteArray());
        connect(socket, &QTcpSocket::readyRead, this, [this, socket] { onReadable(socket); });
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            m_buffers.remove(socket);
            // The socket is still emitting this signal, so it is deleted later, from the event
            // loop.
            socket->deleteLater();
        });
    }
}

void FakeLLMServer::onReadable(QTcpSocket *socket)
{
    // The buffer is gone once a request has been taken, so further bytes on the connection are
    // ignored.
    if (!m_buffers.contains(socket))
        return;
    QByteArray &buffer = m_buffers[socket];
    buffer.append(socket->readAll());
    const qsizetype headerEnd = buffer.indexOf("\r\n\r\n");
    if (headerEnd < 0)
        return;
    Request request;
    const QList<QByteArray> lines = buffer.left(headerEnd).split('\n');
    const QList<QByteArray> first = lines.value(0).trimmed().split(' ');
    request.method = first.value(0);
    request.path = first.value(1);
    for (qsizetype i = 1; i < lines.size(); ++i) {
        // Only the first colon separates, so a value such as localhost:8080 stays whole. Names are
        // lowercased because HTTP ignores their case, and lookups must use lower case.
        const qsizetype colon = lines[i].indexOf(':');
        if (colon > 0)
            request.headers.insert(lines[i].left(colon).trimmed().toLower(), lines[i].mid(colon + 1).trimmed());
    }
    const qsizetype length = request.headers.value("content-length", "0").toLongLong();
    // The 4 is the length of the separator itself. With the header ending at 120 and a content
    // length of 30, nothing is answered before 154 bytes are in. Without a content-length header
    // the body counts as empty.
    if (buffer.size() < headerEnd + 4 + length)
        return;
    // Copied out before the buffer is removed, since the reference into m_buffers ends there.
    request.body = buffer.mid(headerEnd + 4, length);
    m_buffers.remove(socket); // one request per connection: every answer closes it
    m_requests.append(request);

    Reply reply;
    // A route that answers leaves the queue untouched; one that returns nothing lets the queue
    // decide.
    if (const auto routed = m_route ? m_route(request) : std::nullopt) {
        reply = *routed;
    } else if (m_replies.empty()) {
        reply = json(500, {{"error", {{"message", "no scripted reply"}}}});
    } else {
        reply = m_replies.front();
        m_replies.pop_front();
    }
    answer(socket, reply);
}

void FakeLLMServer::answer(QTcpSocket *socket, const Reply &reply)
{
    if (reply.stall)
        return; // the client's time-out or cancellation ends it
    QByteArray head = "HTTP/1.1 " + QByteArray::number(reply.status) + ' ' + statusText(reply.status) + "\r\n";
    head += "Content-Type: " + reply.contentType + "\r\n";
    head += "Connection: close\r\n";
    // A chunked body announces no total; otherwise the pieces are added up, so the client knows
    // when the body is complete.
    if (reply.chunked) {
        head += "Transfer-Encoding: chunked\r\n";
    } else {
        qsizetype total = 0;
        for (const auto &p : reply.pieces)
            total += p.size();
        head += "Content-Length: " + QByteArray::number(total) + "\r\n";
    }
    head += "\r\n";
    socket->write(head);
    socket->flush();

    // Pieces go out one timer tick apart so they reach the client in separate reads.
    auto index = std::make_shared<qsizetype>(0);
    // The timer belongs to the socket and goes with it. The position is held by a shared pointer
    // because the handler's own captures are const.
    auto timer = new QTimer(socket);
    timer->setInterval(reply.pauseMs);
    QPointer<QTcpSocket> guard(socket);
    // A client that went away reads nothing more: writing on would only keep the loop busy.
    connect(socket, &QTcpSocket::disconnected, timer, &QTimer::stop);
    connect(socket, &QTcpSocket::errorOccurred, timer, &QTimer::stop);
    const QPointer<FakeLLMServer> self(this);
    connect(timer, &QTimer::timeout, socket, [guard, timer, index, reply, self] {
        if (!guard || guard->state() != QAbstractSocket::ConnectedState) {
            timer->stop();
            return;
        }
        if (*index < reply.pieces.size()) {
            const QByteArray &piece = reply.pieces[*index];
            // Each chunk starts with its size in hexadecimal: 16 bytes are announced as 10. A
            // piece here must not be empty, as a chunk of size 0 ends the body.
            if (reply.chunked)
                guard->write(QByteArray::number(piece.size(), 16) + "\r\n" + piece + "\r\n");
            else
                guard->write(piece);
            guard->flush();
            if (self)
                ++self->m_piecesSent;
            // The silence follows the piece with this index. With silenceAfter 1, pauseMs 10 and
            // silenceMs 500, pieces 0 and 1 leave 10 ms apart, piece 2 comes 500 ms later and the
            // pause then returns to 10. A negative silenceMs stops the timer for good, and the
            // connection stays open until the client leaves.
            if (*index == reply.silenceAfter) {
                if (reply.silenceMs < 0)
                    timer->stop();
                else
                    timer->start(reply.silenceMs);
            } else if (timer->interval() != reply.pauseMs) {
                timer->start(reply.pauseMs);
            }
            ++*index;
            return;
        }
        timer->stop();
        if (reply.dropAfterPieces) {
            // Aborting leaves out the closing chunk, so a chunked body ends unfinished for the
            // client.
            guard->abort();
            return;
        }
        if (reply.chunked)
            guard->write("0\r\n\r\n");
        guard->disconnectFromHost();
    });
    timer->start();
}

QByteArray FakeLLMServer::chunkLine(const nlohmann::json &delta, const std::optional<std::string> &finishReason)
{
    nlohmann::json choice = {{"index", 0}, {"delta", delta}};
    choice["finish_reason"] = finishReason ? nlohmann::json(*finishReason) : nlohmann::json(nullptr);
    const nlohmann::json chunk = {{"id", "chatcmpl-fake"},
                                  {"object", "chat.completion.chunk"},
                                  {"created", 1700000000},
                                  {"model", "fake-model"},
                                  {"choices", nlohmann::json::array({choice})}};
    return "data: " + QByteArray::fromStdString(chunk.dump()) + "\n\n";
}

FakeLLMServer::Reply FakeLLMServer::eventStream(const QByteArray &events, int pieceSize)
{
    Reply r;
    r.contentType = "text/event-stream";
    r.chunked = true;
    // Cuts fall anywhere, even inside an event or a multi-byte character, so the client has to put
    // the lines together again.
    r.pieces = cut(events, pieceSize);
    return r;
}

FakeLLMServer::Reply FakeLLMServer::textStream(const QStringList &fragments, const QStringList &reasoning, int pieceSize)
{
    QByteArray events = ": keep-alive comment\n\n";
    events += chunkLine({{"role", "assistant"}, {"content", ""}});
    for (const auto &r : reasoning)
        events += chunkLine({{"reasoning_content", r.toStdString()}});
    for (const auto &f : fragments)
        events += chunkLine({{"content", f.toStdString()}});
    events += chunkLine(nlohmann::json::object(), std::string("stop"));
    events += doneLine();
    return eventStream(events, pieceSize);
}

FakeLLMServer::Reply FakeLLMServer::textPieces(const QStringList &fragments)
{
    // Used only for the stream headers; the pieces are set by hand so that each holds whole
    // events. Piece 0 has the role, piece 1 the first fragment and so on, which lets silenceAfter
    // name a fragment directly.
    Reply r = eventStream(QByteArray(), 1);
    r.pieces = {": keep-alive comment\n\n" + chunkLine({{"role", "assistant"}, {"content", ""}})};
    for (const auto &f : fragments)
        r.pieces << chunkLine({{"content", f.toStdString()}});
    r.pieces << chunkLine(nlohmann::json::object(), std::string("stop")) + doneLine();
    return r;
}

FakeLLMServer::Reply FakeLLMServer::toolCallStream(const QList<ScriptedCall> &calls, const QString &text, int pieceSize)
{
    QByteArray events;
    if (!text.isEmpty())
        events += chunkLine({{"content", text.toStdString()}});
    for (qsizetype i = 0; i < calls.size(); ++i) {
        const auto &call = calls[i];
        // Split between characters: the JSON line itself must stay valid UTF-8.
        const qsizetype half = call.arguments.size() / 2;
        // Arguments of {"a":1} have 7 characters and go out as {"a and ":1}, so neither half
        // parses alone.
        const std::string first = call.arguments.left(half).toStdString();
        const std::string rest = call.arguments.mid(half).toStdString();
        events += chunkLine({{"tool_calls",
                              {{{"index", i},
                                {"id", call.id.toStdString()},
                                {"type", "function"},
                                {"function", {{"name", call.name.toStdString()}, {"arguments", first}}}}}}});
        // The second part carries no id or name: the index alone ties it to its call.
        events += chunkLine({{"tool_calls", {{{"index", i}, {"function", {{"arguments", rest}}}}}}});
    }
    events += chunkLine(nlohmann::json::object(), std::string("tool_calls"));
    events += doneLine();
    return eventStream(events, pieceSize);
}

FakeLLMServer::Reply FakeLLMServer::completion(const nlohmann::json &message, const std::string &finishReason)
{
    return json(200, {{"id", "chatcmpl-fake"},
                      {"object", "chat.completion"},
                      {"model", "fake-model"},
                      {"choices", {{{"index", 0}, {"message", message}, {"finish_reason", finishReason}}}}});
}

FakeLLMServer::Reply FakeLLMServer::json(int status, const nlohmann::json &body)
{
    return raw(status, QByteArray::fromStdString(body.dump()), "application/json");
}

FakeLLMServer::Reply FakeLLMServer::raw(int status, const QByteArray &body, const QByteArray &contentType)
{
    Reply r;
    r.status = status;
    r.contentType = contentType;
    r.pieces = {body};
    return r;
}

FakeLLMServer::Reply FakeLLMServer::stall()
{
    Reply r;
    r.stall = true;
    return r;
}

FakeLLMServer::Reply FakeLLMServer::droppedStream(const QByteArray &events)
{
    Reply r = eventStream(events, 16);
    r.dropAfterPieces = true;
    return r;
}

FakeLLMServer::Reply FakeLLMServer::unauthorized(const QString &echoedKey)
{
    // The key comes back inside the message when one is given, so a test can see what the client
    // does with an error text that contains it.
    const std::string message = echoedKey.isEmpty()
                                    ? std::string("Incorrect API key provided.")
                                    : "Incorrect API key provided: " + echoedKey.toStdString()
                                          + ". You can find your API key in your account settings.";
    return json(401, {{"error",
                       {{"message", message}, {"type", "invalid_request_error"}, {"param", nullptr},
                        {"code", "invalid_api_key"}}}});
}

FakeLLMServer::Reply FakeLLMServer::modelNotFound(const QString &model)
{
    return json(404, {{"error",
                       {{"message", "The model `" + model.toStdString() + "` does not exist or you do not have access to it."},
                        {"type", "invalid_request_error"}, {"param", nullptr}, {"code", "model_not_found"}}}});
}

FakeLLMServer::Reply FakeLLMServer::rateLimited()
{
    return json(429, {{"error",
                       {{"message", "Rate limit reached for requests. Please try again in 20s."},
                        {"type", "requests"}, {"param", nullptr}, {"code", "rate_limit_exceeded"}}}});
}

FakeLLMServer::Reply FakeLLMServer::internalError()
{
    // Here code is null where the three errors above carry a string, so a client cannot count on
    // one.
    return json(500, {{"error",
                       {{"message", "The server had an error while processing your request. Sorry about that!"},
                        {"type", "server_error"}, {"param", nullptr}, {"code", nullptr}}}});
}
