#include "AiProxy.h"

#include "HttpServer.h"

#include <QNetworkReply>
#include <QNetworkRequest>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

qint64 tokensOf(const json &answer)
{
    if (!answer.is_object() || !answer.contains("usage") || !answer["usage"].is_object())
        return -1;
    const json &usage = answer["usage"];
    const auto number = [&](const char *name) -> qint64 {
        const auto it = usage.find(name);
        return it != usage.end() && it->is_number_integer() && it->get<qint64>() >= 0 ? it->get<qint64>() : -1;
    };
    if (number("total_tokens") >= 0)
        return number("total_tokens");
    if (number("prompt_tokens") >= 0 && number("completion_tokens") >= 0)
        return number("prompt_tokens") + number("completion_tokens");
    return -1;
}

// One exchange: the upstream reply and what the client has been sent of it.
struct Exchange
{
    std::shared_ptr<HttpReply> client;
    std::function<void(qint64)> counted;
    bool streamed = false;        // an event stream was asked for
    bool usageAdded = false;      // the usage event was asked for by us, not by the client
    bool headSent = false;
    QByteArray pending;           // an event stream's unfinished event
    QByteArray whole;             // a whole answer, read for its usage (bounded)
    qint64 requestBytes = 0;
    qint64 answerBytes = 0;
    qint64 tokens = -1;

    void write(const QByteArray &data) { client->streamData(data); }
};

constexpr qint64 maxWholeAnswer = 16 * 1024 * 1024;

} // namespace

AiProxy::AiProxy(Options options, QObject *parent)
    : QObject(parent)
    , m_options(std::move(options))
{
    m_network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
}

void AiProxy::forward(const QByteArray &method, const QString &path, const QByteArray &body,
                      std::shared_ptr<HttpReply> client, std::function<void(qint64)> counted)
{
    auto exchange = std::make_shared<Exchange>();
    exchange->client = std::move(client);
    exchange->counted = std::move(counted);
    exchange->requestBytes = body.size();

    QByteArray sent = body;
    if (method == "POST") {
        json request = json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
        if (request.is_object() && request.value("stream", json(false)) == true) {
            exchange->streamed = true;
            json &streamOptions = request["stream_options"];
            if (!streamOptions.is_object())
                streamOptions = json::object();
            if (streamOptions.value("include_usage", json(false)) != true) {
                streamOptions["include_usage"] = true;
                exchange->usageAdded = true;
            }
            sent = QByteArray::fromStdString(request.dump());
        }
    }

    QString base = m_options.upstream.toString(QUrl::StripTrailingSlash);
    QNetworkRequest request(QUrl(base + path));
    request.setTransferTimeout(m_options.idleTimeoutMs);
    if (!m_options.apiKey.isEmpty())
        request.setRawHeader("Authorization", "Bearer " + m_options.apiKey);
    if (method == "POST")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    QNetworkReply *reply = method == "POST" ? m_network.post(request, sent) : m_network.get(request);

    // A client that goes away ends the upstream request too.
    exchange->client->onClosed(this, [reply = QPointer<QNetworkReply>(reply)] {
        if (reply)
            reply->abort();
    });

    const auto sendHead = [exchange, reply] {
        if (exchange->headSent)
            return;
        exchange->headSent = true;
        int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // The upstream's own key being refused is this service's fault, not the user's sign-in.
        if (status == 401 || status == 403 || status < 200 || (status >= 300 && status < 400))
            status = 502;
        QByteArray type = reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
        if (type.isEmpty() || type.contains('\r') || type.contains('\n'))
            type = "application/octet-stream";
        exchange->client->startStream(status, {{"Content-Type", type}, {"Cache-Control", "no-store"}});
    };

    const auto pump = [exchange, reply, sendHead] {
        sendHead();
        const QByteArray data = reply->readAll();
        exchange->answerBytes += data.size();
        if (!exchange->streamed) {
            if (exchange->whole.size() + data.size() <= maxWholeAnswer)
                exchange->whole += data;
            return exchange->write(data);
        }
        exchange->pending += data;
        QByteArray out;
        for (;;) {
            qsizetype end = exchange->pending.indexOf("\n\n");
            qsizetype separator = 2;
            const qsizetype crlf = exchange->pending.indexOf("\r\n\r\n");
            if (crlf >= 0 && (end < 0 || crlf < end)) {
                end = crlf;
                separator = 4;
            }
            if (end < 0)
                break;
            const QByteArray event = exchange->pending.left(end + separator);
            exchange->pending.remove(0, end + separator);
            bool forwarded = true;
            const qsizetype dataAt = event.indexOf("data:");
            if (dataAt >= 0 && event.contains("\"usage\"")) {
                const json chunk = json::parse(event.mid(dataAt + 5).trimmed().toStdString(), nullptr, false);
                const qint64 tokens = tokensOf(chunk);
                if (tokens >= 0)
                    exchange->tokens = tokens;
                // The usage event we asked for carries no choices: the client never asked for it.
                if (exchange->usageAdded && tokens >= 0 && chunk.value("choices", json::array()).empty())
                    forwarded = false;
            }
            if (forwarded)
                out += event;
        }
        // An event longer than this is no event stream: pass it on as it is.
        if (exchange->pending.size() > 1024 * 1024)
            out += std::exchange(exchange->pending, {});
        exchange->write(out);
    };
    connect(reply, &QNetworkReply::readyRead, this, pump);

    connect(reply, &QNetworkReply::finished, this, [exchange, reply, sendHead, pump] {
        reply->deleteLater();
        const bool answered = exchange->headSent || reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
        if (!answered) {
            qWarning("the model service upstream failed: %s", qPrintable(reply->errorString()));
            exchange->client->send({502, R"({"error":"upstream_unavailable"})", "application/json", {}});
        } else {
            pump();
            exchange->write(std::exchange(exchange->pending, {}));
            if (!exchange->streamed)
                exchange->tokens = tokensOf(json::parse(exchange->whole.toStdString(), nullptr, false));
            const int error = reply->error();
            // An error status still came whole; a dropped or timed-out transfer did not, and
            // the client must not see a clean end.
            const bool whole = error == QNetworkReply::NoError || (error >= 201 && error < 300) || (error >= 401 && error < 500);
            if (whole)
                exchange->client->endStream();
            else
                exchange->client->abort();
        }
        // Without a count from the upstream, about four bytes make a token.
        const qint64 tokens = exchange->tokens >= 0 ? exchange->tokens
            : answered ? (exchange->requestBytes + exchange->answerBytes + 3) / 4
                       : 0;
        if (exchange->counted)
            exchange->counted(tokens);
        exchange->client->onClosed(nullptr, {});
    });
}
