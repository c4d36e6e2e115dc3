#pragma once

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QObject>
#include <QTcpServer>
#include <QUrl>

#include <nlohmann/json_fwd.hpp>

#include <deque>
#include <functional>
#include <optional>

class QTcpSocket;

// A local OpenAI-compatible model service for tests: it answers each request with the next
// scripted reply (a streamed or whole answer, tool calls, an error status, a stall, a
// dropped connection) and records every request so tests can check what was sent.
class FakeLLMServer : public QObject
{
    Q_OBJECT
public:
    struct Reply
    {
        int status = 200;
        QByteArray contentType = "application/json";
        // The body, written in these pieces with a pause between them, so the client sees
        // them in separate reads (pieces may split lines and UTF-8 characters).
        QList<QByteArray> pieces;
        bool chunked = false;       // Transfer-Encoding: chunked, each piece one chunk
        bool dropAfterPieces = false; // close the connection mid-body instead of ending it
        bool stall = false;         // accept the request and never answer
        int pauseMs = 1;
        // After the piece of this index, say nothing for `silenceMs` (-1: never), or for good
        // when `silenceMs` is negative: a service that goes quiet mid-reply.
        int silenceAfter = -1;
        int silenceMs = -1;
    };

    struct Request
    {
        QByteArray method;
        QByteArray path;
        QMap<QByteArray, QByteArray> headers; // names lower-cased
        QByteArray body;
        nlohmann::json json() const;
    };

    explicit FakeLLMServer(QObject *parent = nullptr);
    ~FakeLLMServer() override;

    // Listens on 127.0.0.1 at a free port.
    bool start();
    quint16 port() const;
    // "http://127.0.0.1:<port>" followed by `path` (for example "/v1").
    QString baseURL(const QString &path = QStringLiteral("/v1")) const;

    void enqueue(const Reply &reply);
    // Answers the requests it gives a reply for (a program's own background requests), before
    // the queue.
    void route(std::function<std::optional<Reply>(const Request &)> route) { m_route = std::move(route); }
    int pending() const { return int(m_replies.size()); }
    const QList<Request> &requests() const { return m_requests; }
    // Body pieces written so far, over every reply.
    int piecesSent() const { return m_piecesSent; }
    std::optional<Request> lastRequest() const;

    // --- Scripted replies ---
    // One chat-completion chunk line ("data: {...}" and an empty line) carrying `delta`.
    static QByteArray chunkLine(const nlohmann::json &delta, const std::optional<std::string> &finishReason = std::nullopt);
    static QByteArray doneLine() { return QByteArrayLiteral("data: [DONE]\n\n"); }
    // A streamed reply of these event bytes, cut every `pieceSize` bytes.
    static Reply eventStream(const QByteArray &events, int pieceSize = 7);
    // A streamed text answer, with optional reasoning before it, ending with "[DONE]".
    static Reply textStream(const QStringList &fragments, const QStringList &reasoning = {}, int pieceSize = 7);
    // The same, each fragment's event a piece of its own (the role's event is piece 0), so a
    // pause after a piece falls between two fragments.
    static Reply textPieces(const QStringList &fragments);
    struct ScriptedCall
    {
        QString id;
        QString name;
        QString arguments;
    };
    // A streamed answer that calls tools, the arguments of each spread over several fragments.
    static Reply toolCallStream(const QList<ScriptedCall> &calls, const QString &text = QString(), int pieceSize = 7);
    // A whole (non-streamed) completion with this message object.
    static Reply completion(const nlohmann::json &message, const std::string &finishReason = "stop");
    static Reply json(int status, const nlohmann::json &body);
    static Reply raw(int status, const QByteArray &body, const QByteArray &contentType = "text/plain");
    static Reply stall();
    // A stream that sends these bytes and then drops the connection.
    static Reply droppedStream(const QByteArray &events);
    // Error bodies as the services send them.
    static Reply unauthorized(const QString &echoedKey = QString());
    static Reply modelNotFound(const QString &model);
    static Reply rateLimited();
    static Reply internalError();

private:
    void onConnection();
    void onReadable(QTcpSocket *socket);
    void answer(QTcpSocket *socket, const Reply &reply);

    QTcpServer m_server;
    std::deque<Reply> m_replies;
    QList<Request> m_requests;
    QMap<QTcpSocket *, QByteArray> m_buffers;
    int m_piecesSent = 0;
    std::function<std::optional<Reply>(const Request &)> m_route;
};
