#pragma once

#include <QByteArray>
#include <QNetworkAccessManager>
#include <QObject>
#include <QPointer>
#include <QUrl>

#include <functional>
#include <memory>

class HttpReply;

// Forwards the cloud model service's requests to an OpenAI-compatible upstream and streams
// its answer back as it comes (chunked). It reads the token count the upstream reports
// (asking a streamed answer for it), and keeps nothing of what passes through.
class AiProxy : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QUrl upstream;             // e.g. https://api.example.com/v1; empty: no model service
        QByteArray apiKey;         // the upstream's key, never the client's
        qint64 dailyRequests = 500;
        qint64 dailyTokens = 1'000'000;
        qint64 maxRequestBytes = 8 * 1024 * 1024;
        int idleTimeoutMs = 120'000;
    };

    explicit AiProxy(Options options, QObject *parent = nullptr);

    const Options &options() const { return m_options; }
    bool isAvailable() const { return m_options.upstream.isValid() && !m_options.upstream.isEmpty(); }

    // `path` is "/chat/completions" (with its JSON body) or "/models". `counted` gets the
    // tokens the exchange used once it ends.
    void forward(const QByteArray &method, const QString &path, const QByteArray &body,
                 std::shared_ptr<HttpReply> reply, std::function<void(qint64 tokens)> counted);

private:
    Options m_options;
    QNetworkAccessManager m_network;
};
