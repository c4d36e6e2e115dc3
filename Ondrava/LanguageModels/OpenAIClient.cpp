/*
 * Sends a chat to a chat-completions endpoint and brings the answer back as one message or as a
 * stream of events. Both ways copy the client's members into the coroutine, await the
 * configuration, then go through prepare, which validates and serialises, and send, which lets
 * only a 2xx exchange through. A complete call reads the body in one piece; produce feeds it line
 * by line to an accumulator, but parses it whole when the first non-blank line is not event-stream
 * syntax. Failures pass through wrapError: complete throws the result, produce closes the channel
 * with it.
 */
#include "OpenAIClient.h"

#include "EndpointPolicy.h"
#include "HttpExchange.h"
#include "ProviderCatalog.h"
#include "ReceivedJson.h"

#include <QNetworkAccessManager>

#include <nlohmann/json.hpp>

// Everything one request needs, detached from the client and its configuration, so that send can
// hold it by value. The key travels along to be masked out of error bodies, and imageRequest to
// interpret a 404.
struct OpenAIClient::Prepared
{
    QNetworkRequest request;
    QByteArray body;
    QString key;
    QString provider;
    bool imageRequest = false;
};

OpenAIClient::OpenAIClient(QNetworkAccessManager *session, ConfigSource config)
    : OpenAIClient(session, std::move(config), Options())
{
}

OpenAIClient::OpenAIClient(QNetworkAccessManager *session, ConfigSource config, Options options)
    : m_session(session), m_config(std::move(config)), m_options(options)
{
}

OpenAIClient::ConfigSource OpenAIClient::fixedConfig(const LLMConfig &config)
{
    // The captured config lives in the lambda object, not in the coroutine frame, so the
    // ConfigSource has to outlive the task it returns. Both request paths keep a local copy of the
    // source for that.
    return [config]() -> QCoro::Task<LLMConfig> { co_return config; };
}

// Validates before anything is sent, in the order key, model, endpoint. The first failure decides
// the error, so a config without key and model reports noKey.
OpenAIClient::Prepared OpenAIClient::prepare(const LLMConfig &config, const QList<ChatMessage> &messages,
                                             const QList<ToolSpec> &tools, bool stream)
{
    Prepared p;
    p.provider = config.providerName;
    // Trimmed once, so that the key sent and the key masked later are the same string.
    p.key = config.apiKey.trimmed();
    // Has to precede the plain empty check, which would report a missing key without the cause. A
    // key that is present is used even when keyringLocked is set.
    if (p.key.isEmpty() && config.keyringLocked)
        throw LLMError::withCause(LLMError::Kind::noKey, LLMError::Cause::keyringLocked, QStringLiteral("keyring locked"),
                                  p.provider);
    if (p.key.isEmpty())
        throw LLMError(LLMError::Kind::noKey, QStringLiteral("missing api key"), p.provider);
    const QString model = config.model.trimmed();
    if (model.isEmpty())
        throw LLMError(LLMError::Kind::noModel, QStringLiteral("missing model"), p.provider);
    const QUrl url = checkedEndpoint(chatCompletionsURL(config.baseURL), p.provider);

    nlohmann::json body = nlohmann::json::object();
    body["model"] = model.toStdString();
    nlohmann::json list = nlohmann::json::array();
    for (const auto &m : messages) {
        list.push_back(m.toJson());
        // One message with array content marks the whole request, whatever its position in the
        // list.
        p.imageRequest = p.imageRequest || m.hasArrayContent();
    }
    body["messages"] = std::move(list);
    body["stream"] = stream;
    // With no tools the member is left out altogether instead of being sent as an empty array.
    if (!tools.isEmpty()) {
        nlohmann::json specs = nlohmann::json::array();
        for (const auto &t : tools)
            specs.push_back(t.toJson());
        body["tools"] = std::move(specs);
    }
    // The replace handler writes U+FFFD for invalid UTF-8. With the default strict handler dump
    // would throw, and one bad byte in the history would fail the request.
    p.body = QByteArray::fromStdString(body.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace));
    p.request = HttpExchange::jsonRequest(url, stream ? QByteArrayLiteral("text/event-stream")
                                                      : QByteArrayLiteral("application/json"),
                                          p.key);
    return p;
}

QString OpenAIClient::masked(const QString &text, const QString &trimmedKey)
{
    // This also catches the empty key: QString::replace with an empty search text would insert the
    // mask around every character.
    if (trimmedKey.size() < 6)
        return text;
    QString out = text;
    out.replace(trimmedKey, QStringLiteral("***"));
    return out;
}

namespace {

// What an error body says in words: an error object's message (or an error given as a text),
// else a body that is no JSON at all as it stands.
QString bodyWords(const nlohmann::json &parsed, const QString &body)
{
    if (parsed.is_discarded())
        return body;
    // Valid JSON that is no object, such as an array or a number, yields no words.
    if (!parsed.is_object())
        return QString();
    // A value that is not a string gives empty text, so the search moves on to the next candidate;
    // get<std::string> would throw on it.
    auto text = [](const nlohmann::json &value) {
        return value.is_string() ? QString::fromStdString(value.get<std::string>()) : QString();
    };
    QString words;
    if (auto error = parsed.find("error"); error != parsed.end()) {
        if (error->is_object()) {
            if (auto message = error->find("message"); message != error->end())
                words = text(*message);
        } else {
            words = text(*error);
        }
    }
    // Tried only while nothing was found, so an error's own message wins over a message beside it.
    // {"error":{"code":5},"detail":"busy"} has no error message and no top-level message, and
    // yields "busy".
    for (const char *name : {"message", "detail"}) {
        if (!words.isEmpty())
            break;
        if (auto member = parsed.find(name); member != parsed.end())
            words = text(*member);
    }
    return words;
}

} // namespace

LLMError OpenAIClient::httpError(int status, const QString &body, bool imageRequest, const QString &provider)
{
    // The fallback is cut to 300 characters; a message found in an error object replaces it at
    // full length.
    QString detail = body.left(300);
    const QByteArray bytes = body.toUtf8();
    const auto parsed = parseReceivedJson(QByteArrayView(bytes));
    if (parsed.is_object()) {
        auto error = parsed.find("error");
        if (error != parsed.end() && error->is_object()) {
            auto message = error->find("message");
            if (message != error->end() && message->is_string())
                detail = QString::fromStdString(message->get<std::string>());
        }
    }
    // Stays in force for every status outside 400 to 499, so a 302 is a server error just as a 503
    // is.
    LLMError::Kind kind = LLMError::Kind::server;
    if (status == 401 || status == 403) {
        kind = LLMError::Kind::auth;
    } else if (status == 404) {
        // A 404 for a request with array content is read as a model that takes no images; the same
        // status for plain text is a bad request.
        kind = imageRequest ? LLMError::Kind::unsupportedImage : LLMError::Kind::badRequest;
    } else if (status == 429) {
        kind = LLMError::Kind::rateLimit;
    } else if (status >= 400 && status <= 499) {
        // The remaining 4xx statuses are told apart by wording: a 400 saying "Image input is not
        // supported" becomes unsupportedImage, a 422 saying "invalid temperature" becomes
        // badRequest.
        const bool aboutImages = detail.contains(u"image", Qt::CaseInsensitive)
                                 || detail.contains(u"vision", Qt::CaseInsensitive) || detail.contains(u"图片");
        kind = aboutImages ? LLMError::Kind::unsupportedImage : LLMError::Kind::badRequest;
    }
    // The detail is inserted last, so a "%1" inside the service's text is not taken for a
    // placeholder.
    LLMError error(kind, QStringLiteral("HTTP %1: %2").arg(status).arg(detail), provider);
    // The service's own account of its failure says more than that it failed.
    if (kind == LLMError::Kind::server)
        error.serviceWords = LLMError::readableWords(bodyWords(parsed, body));
    return error;
}

namespace {

// The address as the user reads it: scheme, host, port and path, no query.
QString shownAddress(const QUrl &address)
{
    // User info goes too, so a name or password typed into the address does not end up in the
    // message.
    return address.adjusted(QUrl::RemoveQuery | QUrl::RemoveFragment | QUrl::RemoveUserInfo).toString();
}

// What a reply that is no completion began with, for the diagnostic line.
QString unexpectedReply(const QByteArray &body, const QByteArray &mediaType)
{
    const QString type = mediaType.isEmpty() ? QStringLiteral("no content type") : QString::fromLatin1(mediaType);
    // The cut at 120 bytes may fall inside a multi-byte character, which fromUtf8 renders as a
    // replacement character. simplified() then folds line breaks, keeping the diagnostic on one
    // line.
    const QString start = QString::fromUtf8(body.left(120)).simplified();
    return QStringLiteral("The service did not answer with an event stream (%1): %2").arg(type, start);
}

// A page answered with a success status: the address is not the model service's.
LLMError webPageError(const QByteArray &body, const QByteArray &mediaType, const QString &provider, const QUrl &address)
{
    return LLMError::withCause(LLMError::Kind::server, LLMError::Cause::webPage, unexpectedReply(body, mediaType),
                               provider, shownAddress(address));
}

} // namespace

// Wrapping twice changes nothing, because the result is an LLMError or a CancelledError and both
// come back as the same pointer.
std::exception_ptr OpenAIClient::wrapError(std::exception_ptr failure, const QString &provider, const QUrl &address)
{
    try {
        // Rethrowing is the way to learn the type behind an exception_ptr. The pointer must not be
        // null, and the handlers are tried in order, so the specific types stand before
        // std::exception.
        std::rethrow_exception(failure);
    } catch (const LLMError &) {
        return failure;
    } catch (const CancelledError &) {
        return failure;
    } catch (const TimeoutError &e) {
        LLMError timeout(LLMError::Kind::network, e.description(), provider);
        // The kind is the same as for other network failures; this flag is what sets a timeout
        // apart.
        timeout.timedOut = true;
        return std::make_exception_ptr(timeout);
    } catch (const TransportError &e) {
        // A refusal by another machine, or one raised while the address was still unset, falls
        // through to the plain network error.
        if (e.refused() && address.isValid() && isThisMachine(address.host())) {
            // QUrl::port() is -1 when the address names no port: a local address with port 8080 is
            // shown as "localhost:8080", one without as "localhost".
            const QString where = address.port() > 0 ? address.host() + u':' + QString::number(address.port()) : address.host();
            return std::make_exception_ptr(LLMError::withCause(LLMError::Kind::network, LLMError::Cause::nothingListening,
                                                               e.description(), provider, where));
        }
        return std::make_exception_ptr(LLMError(LLMError::Kind::network, e.description(), provider));
    } catch (const std::exception &e) {
        return std::make_exception_ptr(LLMError(LLMError::Kind::network, QString::fromUtf8(e.what()), provider));
    } catch (...) {
        return std::make_exception_ptr(LLMError(LLMError::Kind::network, QStringLiteral("unknown failure"), provider));
    }
}

void OpenAIClient::rethrowWrapped(std::exception_ptr failure, const QString &provider, const QUrl &address)
{
    std::rethrow_exception(wrapError(failure, provider, address));
}

bool OpenAIClient::isWebPage(const QByteArray &body, const QByteArray &mediaType)
{
    // An exact comparison, so it expects the bare type in lower case; with anything else the body
    // decides.
    if (mediaType == "text/html" || mediaType == "application/xhtml+xml")
        return true;
    // Trimming and lowering let leading blank lines and "<!DOCTYPE HTML>" match. An XML
    // declaration counts as a page whatever document follows it.
    const QByteArray start = body.left(512).trimmed().toLower();
    return start.startsWith("<!doctype html") || start.startsWith("<html") || start.startsWith("<?xml");
}

StreamEvent OpenAIClient::wholeCompletion(const QByteArray &body, const QString &provider)
{
    const auto parsed = parseReceivedJson(QByteArrayView(body));
    // Points into parsed, which must stay alive and unchanged until fromJson has read the message.
    const nlohmann::json *message = nullptr;
    std::optional<QString> finishReason;
    if (parsed.is_object()) {
        auto choices = parsed.find("choices");
        // Only the first choice is read. The empty test has to come before front(), which is
        // undefined on an empty array.
        if (choices != parsed.end() && choices->is_array() && !choices->empty() && choices->front().is_object()) {
            const nlohmann::json &choice = choices->front();
            auto m = choice.find("message");
            if (m != choice.end())
                message = &*m;
            auto reason = choice.find("finish_reason");
            if (reason != choice.end() && reason->is_string())
                finishReason = QString::fromStdString(reason->get<std::string>());
        }
    }
    // Covers a body that is not JSON, choices that are missing or empty, and a first choice
    // without a message.
    if (!message)
        throw LLMError(LLMError::Kind::server, QStringLiteral("empty response"), provider);
    auto read = ChatMessage::fromJson(*message);
    if (!read)
        throw LLMError(LLMError::Kind::network, QStringLiteral("The reply message could not be read."), provider);
    return StreamEvent::done(*read, finishReason);
}

namespace {

// Whether the first line of a body is a line of a server-sent event stream.
bool isEventStreamLine(QByteArrayView line)
{
    // A leading colon marks a comment in the event-stream format, often sent as a keep-alive;
    // without it here a normal stream would be parsed as a whole body.
    return line.isEmpty() || line.startsWith("data:") || line.startsWith("event:") || line.startsWith("id:")
           || line.startsWith("retry:") || line.startsWith(":");
}

} // namespace

// Static and with every argument by value, because the client and the caller's variables may be
// gone when the coroutine resumes.
QCoro::Task<std::unique_ptr<HttpExchange>> OpenAIClient::send(QPointer<QNetworkAccessManager> session, Prepared p,
                                                                 std::chrono::milliseconds timeout, CancelToken cancel)
{
    // Tested before the exchange is created, so a request cancelled while its configuration was
    // being read goes no further.
    cancel.throwIfCancelled();
    // The QPointer turns null when the manager is destroyed, which can happen during the wait for
    // the configuration.
    if (!session)
        throw TransportError(QStringLiteral("no network session"));
    auto exchange = std::make_unique<HttpExchange>(session, p.request, p.body, timeout, cancel);
    const int status = co_await exchange->status();
    if (status < 200 || status > 299) {
        const QByteArray body = co_await exchange->readAll(1024 * 1024);
        // Masked before httpError shortens the body: a key cut in two at the 300-character limit
        // would no longer match.
        throw httpError(status, masked(QString::fromUtf8(body), p.key), p.imageRequest, p.provider);
    }
    co_return exchange;
}

QCoro::Task<ChatMessage> OpenAIClient::complete(const QList<ChatMessage> &messagesIn, const QList<ToolSpec> &toolsIn,
                                                CancelToken cancel)
{
    // Copies: the caller's lists may be gone by the time this coroutine resumes.
    const QList<ChatMessage> messages = messagesIn;
    const QList<ToolSpec> tools = toolsIn;
    // Copies too: a short-lived client may be gone before its request ends.
    const ConfigSource source = m_config;
    const QPointer<QNetworkAccessManager> session = m_session;
    const Options options = m_options;
    // Declared outside the try so that the error can name what was known when it arose. Before the
    // configuration is in, provider is empty and address invalid.
    QString provider;
    QUrl address;
    std::exception_ptr failure;
    try {
        const LLMConfig config = co_await source();
        provider = config.providerName;
        const Prepared p = prepare(config, messages, tools, false);
        address = p.request.url();
        auto sending = send(session, p, options.timeout, cancel); // a named task: GCC 12 and throwing co_await
        const std::unique_ptr<HttpExchange> exchange = co_await sending;
        bool overflow = false;
        const QByteArray body = co_await exchange->readAll(options.maxReplyBytes, &overflow);
        // Tested before the body is looked at, so an oversized reply is reported as such and not
        // as a malformed one.
        if (overflow)
            throw LLMError(LLMError::Kind::server, QStringLiteral("reply too large"), p.provider);
        // Has to come before wholeCompletion, which would report a page as an empty response.
        if (isWebPage(body, exchange->mediaType()))
            throw webPageError(body, exchange->mediaType(), p.provider, address);
        co_return wholeCompletion(body, p.provider).message;
    } catch (...) {
        failure = std::current_exception();
    }
    // Never returns, so no co_return is needed after it.
    rethrowWrapped(failure, provider, address);
}

StreamEvent OpenAIClient::readWholeBody(const QByteArray &body, const QByteArray &mediaType, const QString &provider,
                                        const QUrl &address)
{
    if (isWebPage(body, mediaType))
        throw webPageError(body, mediaType, provider, address);
    // Measured on the raw bytes, before a tree is built from them.
    if (!jsonNestingWithin(QByteArrayView(body)))
        throw LLMError(LLMError::Kind::server, QStringLiteral("reply nested too deeply"), provider);
    const auto parsed = parseReceivedJson(QByteArrayView(body));
    // Checked before the error member, so a body with both is read as a completion.
    if (parsed.is_object() && parsed.contains("choices"))
        return wholeCompletion(body, provider);
    // An error object sent with a success status.
    if (parsed.is_object() && parsed.contains("error")) {
        // On a const json operator[] requires the key to exist, which is why each lookup here
        // follows a contains test.
        const auto &error = parsed["error"];
        QString detail = QString::fromUtf8(body.left(300));
        const bool said = error.is_object() && error.contains("message") && error["message"].is_string();
        if (said)
            detail = QString::fromStdString(error["message"].get<std::string>());
        LLMError failure(LLMError::Kind::server, detail, provider);
        // Only a real message counts as the service's words; the 300-byte excerpt stays in the
        // detail alone.
        if (said)
            failure.serviceWords = LLMError::readableWords(detail);
        throw failure;
    }
    // Left over are JSON without either member, such as {"status":"ok"}, and text that is neither
    // JSON nor a page.
    throw LLMError(LLMError::Kind::server, unexpectedReply(body, mediaType), provider);
}

LLMStream OpenAIClient::stream(const QList<ChatMessage> &messages, const QList<ToolSpec> &tools)
{
    // Shared by the producer and the returned stream. A QCoro task starts at once, so events or a
    // failure may already be in the channel when this method returns.
    auto channel = std::make_shared<detail::StreamChannel>();
    CancelToken cancel;
    produce(channel, messages, tools, cancel); // runs on its own; the stream's cancel stops it
    return LLMStream(channel, cancel);
}

// Its task is dropped by the caller, so nobody would see an exception: each way out closes the
// channel, with the error if there is one.
QCoro::Task<> OpenAIClient::produce(std::shared_ptr<detail::StreamChannel> channel, QList<ChatMessage> messages,
                                    QList<ToolSpec> tools, CancelToken cancel)
{
    // Copies: the stream may outlive a short-lived client.
    const ConfigSource source = m_config;
    const QPointer<QNetworkAccessManager> session = m_session;
    const Options options = m_options;
    QString provider;
    QUrl address;
    try {
        const LLMConfig config = co_await source();
        provider = config.providerName;
        const Prepared p = prepare(config, messages, tools, true);
        address = p.request.url();
        auto sending = send(session, p, options.timeout, cancel);
        const std::unique_ptr<HttpExchange> exchange = co_await sending;
        SSEAccumulator accumulator(options.streamLimits);
        // Services that ignore "stream" answer with a whole completion, and a proxy or portal may
        // answer 200 with a page of its own: the first line that carries anything tells them apart.
        bool sniffed = false;
        while (auto line = co_await exchange->nextLine(accumulator.limits().maxLineBytes)) {
            cancel.throwIfCancelled();
            // Blank lines ahead of the first real one leave the question open and still go to the
            // accumulator.
            if (!sniffed && !line->trimmed().isEmpty()) {
                sniffed = true;
                if (!isEventStreamLine(QByteArrayView(*line))) {
                    bool overflow = false;
                    const QByteArray rest = co_await exchange->readAll(options.maxReplyBytes, &overflow);
                    if (overflow)
                        throw LLMError(LLMError::Kind::server, QStringLiteral("reply too large"), p.provider);
                    // The first line is already taken off the exchange; without it the JSON would
                    // lack its beginning.
                    const QByteArray body = *line + '\n' + rest;
                    cancel.throwIfCancelled();
                    StreamEvent done = readWholeBody(body, exchange->mediaType(), p.provider, p.request.url());
                    // Reasoning and text go out as events of their own before done, so a consumer
                    // that shows only increments still gets the reply. done is moved last, after
                    // its message has been read.
                    if (!done.message.reasoning.value_or(QString()).isEmpty())
                        channel->push(StreamEvent::reasoning(*done.message.reasoning));
                    if (!done.message.text().isEmpty())
                        channel->push(StreamEvent::text(done.message.text()));
                    channel->push(std::move(done));
                    channel->close();
                    co_return;
                }
            }
            for (auto &event : accumulator.feed(QByteArrayView(*line)))
                channel->push(std::move(event));
            // Ends on the accumulator's word instead of waiting for the service to close the
            // connection.
            if (accumulator.done())
                break;
        }
        if (!sniffed)
            throw LLMError(LLMError::Kind::server, QStringLiteral("empty response"), p.provider);
        // Reached after the accumulator is done and also when the lines simply ran out.
        channel->push(accumulator.finish());
        channel->close();
    } catch (...) {
        channel->close(wrapError(std::current_exception(), provider, address));
    }
}
