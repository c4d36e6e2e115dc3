#pragma once

#include "LLMClient.h"
#include "LLMError.h"
#include "SSEAccumulator.h"

#include <QPointer>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>

class HttpExchange;
class QNetworkAccessManager;

// The OpenAI-compatible chat-completions client. It reads its connection afresh for every
// request, so a change of service, key or model takes effect with the next one.
class OpenAIClient : public LLMClient
{
public:
    using ConfigSource = std::function<QCoro::Task<LLMConfig>()>;

    struct Options
    {
        std::chrono::milliseconds timeout{180'000}; // without a byte from the service
        qsizetype maxReplyBytes = 32 * 1024 * 1024; // whole replies
        SSEAccumulator::Limits streamLimits;
    };

    OpenAIClient(QNetworkAccessManager *session, ConfigSource config);
    OpenAIClient(QNetworkAccessManager *session, ConfigSource config, Options options);
    // A client of one fixed service and model.
    static ConfigSource fixedConfig(const LLMConfig &config);

    LLMStream stream(const QList<ChatMessage> &messages, const QList<ToolSpec> &tools) override;
    QCoro::Task<ChatMessage> complete(const QList<ChatMessage> &messages, const QList<ToolSpec> &tools,
                                      CancelToken cancel = CancelToken()) override;

    // The error of a refused reply (status outside 200 to 299); `body` is already masked.
    static LLMError httpError(int status, const QString &body, bool imageRequest, const QString &provider);
    // The error to report for any failure: LLMError and CancelledError unchanged, every other
    // failure as a network error; a connection refused at `address` on this machine says that
    // nothing listens there. Rethrows the result.
    [[noreturn]] static void rethrowWrapped(std::exception_ptr failure, const QString &provider,
                                            const QUrl &address = QUrl());
    static std::exception_ptr wrapError(std::exception_ptr failure, const QString &provider,
                                        const QUrl &address = QUrl());
    // Every occurrence of a key of 6 or more characters replaced by "***".
    static QString masked(const QString &text, const QString &trimmedKey);

    const Options &options() const { return m_options; }

    // The done event of a whole (non-streamed) completion; throws LLMError when it has no message.
    static StreamEvent wholeCompletion(const QByteArray &body, const QString &provider);
    // A streamed request answered with something other than an event stream: a whole completion
    // is the reply, anything else (an HTML page, an error object) fails with a server error.
    static StreamEvent readWholeBody(const QByteArray &body, const QByteArray &mediaType, const QString &provider,
                                     const QUrl &address = QUrl());
    // Whether a reply is a web page (a portal, a proxy's page, a web server at the address).
    static bool isWebPage(const QByteArray &body, const QByteArray &mediaType);

private:
    struct Prepared;
    static Prepared prepare(const LLMConfig &config, const QList<ChatMessage> &messages, const QList<ToolSpec> &tools,
                            bool stream);
    // Sends the request; its exchange once a success status is in. A failure status throws
    // its error, the key masked in the text.
    static QCoro::Task<std::unique_ptr<HttpExchange>> send(QPointer<QNetworkAccessManager> session, Prepared p,
                                                           std::chrono::milliseconds timeout, CancelToken cancel);
    QCoro::Task<> produce(std::shared_ptr<detail::StreamChannel> channel, QList<ChatMessage> messages,
                          QList<ToolSpec> tools, CancelToken cancel);

    QPointer<QNetworkAccessManager> m_session;
    ConfigSource m_config;
    Options m_options;
};
