/*
 * Runs one network request and lets coroutines read its reply as status, chunks, lines or a whole
 * body. Every event of the reply ends in the one signal `activity`; the readers loop, testing
 * their own condition again after each wake-up. Time-outs and cancellation both abort the reply,
 * and throwIfFailed then tells from the flags which error to throw. nextLine and readAll share the
 * m_pending buffer, so lines can be read first and the rest afterwards, whereas nextChunk bypasses
 * that buffer.
 */
#include "HttpExchange.h"

#include "LLMError.h"

#include "SignalAwait.h"
#include <QNetworkAccessManager>

HttpExchange::HttpExchange(QNetworkAccessManager *manager, QNetworkRequest request, const QByteArray &postBody,
                           std::chrono::milliseconds inactivityTimeout, const CancelToken &cancel)
    : m_cancel(cancel)
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(inactivityTimeout);
    connect(&m_timer, &QTimer::timeout, this, [this] {
        // Set before the abort, which ends the reply as a cancelled operation: throwIfFailed needs
        // the flag to report a time-out instead.
        m_timedOut = true;
        if (m_reply)
            m_reply->abort();
    });
    // Null, not empty, selects GET: an empty but non-null body is still sent as a POST.
    m_reply = postBody.isNull() ? manager->get(request) : manager->post(request, postBody);
    m_reply->setReadBufferSize(readBuffer);
    // Once more as the answer begins: a request with a body is under way only after this
    // constructor, and a size set before then never reached the network layer (a model's
    // stream was buffered whole).
    connect(m_reply, &QNetworkReply::metaDataChanged, this, [this] {
        if (m_reply)
            m_reply->setReadBufferSize(readBuffer);
    });
    connect(m_reply, &QNetworkReply::metaDataChanged, this, &HttpExchange::activity);
    connect(m_reply, &QNetworkReply::readyRead, this, [this] {
        // Each arrival of data restarts the inactivity time-out; the deadline timer is left alone.
        m_timer.start();
        emit activity();
    });
    const auto ended = [this] {
        m_finished = true;
        m_timer.stop();
        m_deadline.stop();
        emit activity();
    };
    connect(m_reply, &QNetworkReply::finished, this, ended);
    // If the manager deletes the reply first, a waiting reader still wakes up, finds m_reply null
    // and gets a TransportError.
    connect(m_reply, &QObject::destroyed, this, ended);
    m_cancel.onCancel(this, [this] {
        if (m_reply && !m_finished)
            m_reply->abort();
    });
    m_timer.start();
}

HttpExchange::~HttpExchange()
{
    if (m_reply) {
        // Disconnected before the abort, whose finished signal would otherwise call back into an
        // object being destroyed.
        m_reply->disconnect(this);
        if (!m_finished)
            m_reply->abort();
        m_reply->deleteLater();
    }
}

void HttpExchange::setDeadline(std::chrono::milliseconds total)
{
    m_deadline.setSingleShot(true);
    m_deadline.setInterval(total);
    connect(&m_deadline, &QTimer::timeout, this, [this] {
        m_timedOut = true;
        if (m_reply && !m_finished)
            m_reply->abort();
    });
    m_deadline.start();
}

QNetworkRequest HttpExchange::jsonRequest(const QUrl &url, const QByteArray &accept, const QString &bearerKey)
{
    QNetworkRequest request(url);
    request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/json"));
    request.setRawHeader("Accept", accept);
    request.setRawHeader("Authorization", "Bearer " + bearerKey.toUtf8());
    // A redirect would carry the key to wherever it points; a redirect status is reported instead.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // The inactivity timer of HttpExchange is the time-out, so a stall is told apart from a cancellation.
    request.setTransferTimeout(0);
    return request;
}

QCoro::Task<> HttpExchange::waitForActivity()
{
    // `activity` does not say what happened, and one emitted before the wait is not remembered.
    // Callers therefore test their condition just before each call and again after it.
    m_cancel.throwIfCancelled();
    co_await nextSignal(this, &HttpExchange::activity);
}

void HttpExchange::throwIfFailed() const
{
    // The order matters: a cancellation and a time-out both leave the reply with the same aborted
    // error, so the token and the flag are asked before the reply.
    if (m_cancel.isCancelled())
        throw CancelledError();
    if (m_timedOut)
        throw TimeoutError();
    if (!m_reply)
        throw TransportError(QStringLiteral("The connection was closed."));
    const auto error = m_reply->error();
    if (error == QNetworkReply::NoError)
        return;
    // An HTTP error status still carries its body; only failures below HTTP count here.
    const bool httpStatus = m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid();
    const bool protocolError = (error >= QNetworkReply::ContentAccessDenied && error <= QNetworkReply::UnknownContentError)
                               || (error >= QNetworkReply::ProtocolInvalidOperationError
                                   && error <= QNetworkReply::UnknownServerError);
    // A 404, for example, sets ContentNotFoundError but has a status, so it passes here and the
    // caller reads the code and the error body.
    if (httpStatus && protocolError)
        return;
    if (error == QNetworkReply::OperationCanceledError)
        throw CancelledError();
    throw TransportError(m_reply->errorString(), error == QNetworkReply::ConnectionRefusedError);
}

QCoro::Task<int> HttpExchange::status()
{
    while (!m_finished && m_reply && !m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).isValid())
        co_await waitForActivity();
    throwIfFailed();
    // m_reply cannot be null here, since throwIfFailed throws in that case.
    co_return m_reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
}

QByteArray HttpExchange::mediaType() const
{
    if (!m_reply)
        return {};
    QByteArray type = m_reply->header(QNetworkRequest::ContentTypeHeader).toByteArray();
    // "Text/HTML; charset=utf-8" becomes "text/html".
    if (const qsizetype semicolon = type.indexOf(';'); semicolon >= 0)
        type.truncate(semicolon);
    return type.trimmed().toLower();
}

QCoro::Task<std::optional<QByteArray>> HttpExchange::nextChunk()
{
    for (;;) {
        m_cancel.throwIfCancelled();
        // Buffered bytes go out before the end is looked at, so data that came ahead of a failure
        // is still delivered and the error follows on a later call.
        if (m_reply && m_reply->bytesAvailable() > 0)
            co_return m_reply->readAll();
        if (m_finished) {
            throwIfFailed();
            co_return std::nullopt;
        }
        co_await waitForActivity();
    }
}

QCoro::Task<QByteArray> HttpExchange::readAll(qsizetype limit, bool *overflow)
{
    // Bytes already buffered by nextLine come first.
    QByteArray body = m_pending.mid(m_pos);
    m_pending.clear();
    m_pos = 0;
    if (overflow)
        *overflow = false;
    if (body.size() > limit) {
        body.truncate(limit);
        if (overflow)
            *overflow = true;
        if (m_reply)
            m_reply->abort();
        co_return body;
    }
    while (auto chunk = co_await nextChunk()) {
        // With a limit of 10, 8 bytes held and a chunk of 5, two bytes are added, overflow is set
        // and the download is aborted. A body of exactly 10 bytes is no overflow.
        if (body.size() + chunk->size() > limit) {
            body.append(chunk->left(limit - body.size()));
            if (overflow)
                *overflow = true;
            if (m_reply)
                m_reply->abort();
            break;
        }
        body.append(*chunk);
    }
    co_return body;
}

// With "a\r\nb" buffered, the first call returns "a" and moves m_pos to 3. The next finds no line
// break, drops the 3 used bytes and waits for more; if the body ends there, it returns "b", and
// the call after that returns none.
QCoro::Task<std::optional<QByteArray>> HttpExchange::nextLine(qsizetype maxLine)
{
    // m_pending[m_pos..] is unread; lines are cut out without moving the rest each time.
    qsizetype searchFrom = m_pos;
    for (;;) {
        const qsizetype newline = m_pending.indexOf('\n', searchFrom);
        if (newline >= 0) {
            qsizetype end = newline;
            // The test against m_pos keeps the cut inside the current line when that line is
            // empty.
            if (end > m_pos && m_pending[end - 1] == '\r')
                --end;
            QByteArray line = m_pending.mid(m_pos, end - m_pos);
            m_pos = newline + 1;
            if (line.size() > maxLine)
                throw LLMError(LLMError::Kind::server, QStringLiteral("stream line too long"));
            co_return line;
        }
        // Checked before more is fetched, so a stream without line breaks cannot grow the buffer
        // without bound.
        if (m_pending.size() - m_pos > maxLine)
            throw LLMError(LLMError::Kind::server, QStringLiteral("stream line too long"));
        m_pending.remove(0, m_pos);
        m_pos = 0;
        // What is left holds no line break, so only the bytes of the next chunk are searched.
        searchFrom = m_pending.size();
        auto chunk = co_await nextChunk();
        if (!chunk) {
            if (m_pending.isEmpty())
                co_return std::nullopt;
            // Emptying the buffer makes the next call report the end instead of this line again.
            QByteArray last = std::exchange(m_pending, QByteArray());
            if (last.endsWith('\r'))
                last.chop(1);
            co_return last;
        }
        m_pending.append(*chunk);
    }
}
