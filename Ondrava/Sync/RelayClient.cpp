/*
 * Talks to the relay server for one circle: lists, uploads and downloads batches, stores and
 * fetches blobs, and deletes the circle. The public calls build an address with url() and hand it
 * to send(), which repeats attempt() after the configured delays for as long as isRetryable
 * agrees. attempt() makes a single HTTP exchange and returns whatever status came, while send()
 * decides which statuses are answers and which become a RelayError. Answers are checked before
 * they are passed on, and cancellation is tested around each wait.
 */
#include "RelayClient.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "SignalAwait.h"
#include "SyncValue.h"

#include <QCoreApplication>
#include <QHostAddress>
#include <QNetworkAccessManager>
#include <QNetworkRequest>
#include <QPointer>
#include <QRegularExpression>
#include <QTimer>
#include <QUrlQuery>

#include <QCoro/QCoroTimer>

#include <nlohmann/json.hpp>

namespace {

const QByteArray methodGet = QByteArrayLiteral("GET");
const QByteArray methodPut = QByteArrayLiteral("PUT");
const QByteArray methodDelete = QByteArrayLiteral("DELETE");
const QList<int> acceptOk{200, 201};
// 404 counts as success: a circle that is already gone needs no deleting, so a repeat after a lost
// answer does not fail.
const QList<int> acceptDelete{200, 204, 404};

QString relayText(const char *text)
{
    return QCoreApplication::translate("RelayClient", text);
}

QCoro::Task<void> timerSleep(std::chrono::milliseconds pause, CancelToken cancel)
{
    // Short steps, so a cancellation ends the pause promptly.
    const auto end = std::chrono::steady_clock::now() + pause;
    while (std::chrono::steady_clock::now() < end) {
        cancel.throwIfCancelled();
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - std::chrono::steady_clock::now());
        // A pause of 120 ms runs as about 50, 50 and 20.
        co_await QCoro::sleepFor(std::min(left, std::chrono::milliseconds(50)));
    }
    // Catches a cancellation that came during the last step, before the caller starts another
    // attempt.
    cancel.throwIfCancelled();
}

bool isLoopback(const QString &host)
{
    if (host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0)
        return true;
    const QHostAddress address(host);
    return !address.isNull() && address.isLoopback();
}

} // namespace

RelayError::RelayError(Kind kind, int status, QNetworkReply::NetworkError network, const QString &detail)
    : m_kind(kind)
    , m_status(status)
    , m_network(network)
    , m_detail(detail)
{
    // message() reads the members set above, so the text can only be made once they are in place.
    m_utf8 = message().toUtf8();
}

// The detail shows up for network errors alone; the one given to a bad response is not part of
// this text.
QString RelayError::message() const
{
    switch (m_kind) {
    case Kind::forbidden:
        return relayText("同步密钥与服务器记录不符，请重新加入同步圈");
    case Kind::http:
        // 507: the server's disk or this circle's share of it is full; waiting will not help.
        if (m_status == 507)
            return relayText("同步服务器的存储空间已满（%1）").arg(m_status);
        return relayText("同步服务器暂时不可用（%1）").arg(m_status);
    case Kind::badResponse:
        return relayText("同步服务器的回答无法读取");
    case Kind::network:
        return m_detail.isEmpty() ? relayText("连不上同步服务器") : relayText("连不上同步服务器：%1").arg(m_detail);
    }
    return {};
}

// The delays are in seconds and their number is the number of repeats: an empty list means a
// single attempt. Passing a sleep replaces the real waiting of timerSleep.
RelayClient::RelayClient(QUrl base, QString circleId, QString authToken, QNetworkAccessManager *session,
                         QList<double> retryDelays, Sleep sleep)
    : m_base(std::move(base))
    , m_circleId(std::move(circleId))
    , m_authToken(std::move(authToken))
    , m_session(session)
    , m_retryDelays(std::move(retryDelays))
    , m_sleep(sleep ? std::move(sleep) : Sleep(&timerSleep))
{
}

std::optional<QUrl> RelayClient::baseFromSetting(const QString &setting, QString *why)
{
    const QString text = setting.trimmed();
    if (text.isEmpty()) {
        *why = relayText("没有设置同步服务器地址，同步不可用");
        return std::nullopt;
    }
    const QUrl url(text, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    // url() starts from a copy of this base, so user info, a query or a fragment accepted here
    // would be carried into the request addresses.
    if (!url.isValid() || url.host().isEmpty() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))
        || !url.userInfo().isEmpty() || url.hasQuery() || url.hasFragment()) {
        *why = relayText("同步服务器地址无效：%1").arg(text);
        return std::nullopt;
    }
    // The token would travel readable over plain http: only to this machine.
    if (scheme == QLatin1String("http") && !isLoopback(url.host())) {
        *why = relayText("同步服务器必须使用 https 地址（本机除外）");
        return std::nullopt;
    }
    return url;
}

std::optional<QUrl> RelayClient::configuredBase(QString *why)
{
    return baseFromSetting(appDefaults().string(QStringLiteral("relay_base_url")), why);
}

std::optional<QUrl> RelayClient::serverBase(QString *why)
{
    const QString relaySetting = appDefaults().string(QStringLiteral("relay_base_url")).trimmed();
    const QString cloudSetting = appDefaults().string(QStringLiteral("cloud_base_url")).trimmed();
    // The cloud address steps in only when no relay address is set. With both empty,
    // configuredBase supplies the reason that nothing is configured.
    return relaySetting.isEmpty() && !cloudSetting.isEmpty() ? baseFromSetting(cloudSetting, why) : configuredBase(why);
}

bool RelayClient::isBatchId(const QString &id)
{
    // The digits have a fixed width, so comparing two ids as text also compares their numbers.
    // list() relies on this for its order check.
    static const QRegularExpression pattern(QStringLiteral("^[0-9]{15}-[0-9A-Za-z_]{1,64}$"));
    return pattern.match(id).hasMatch();
}

// A base path of "/api" with the segments "batches" and an id gives
// "/api/v1/c/<circle>/batches/<id>"; without segments the address is the circle itself.
QUrl RelayClient::url(const QStringList &segments, const QList<QPair<QString, QString>> &query) const
{
    QByteArray path = m_base.path(QUrl::FullyEncoded).toUtf8();
    if (!path.endsWith('/'))
        path += '/';
    path += "v1/c/" + QUrl::toPercentEncoding(m_circleId);
    // Each segment is encoded on its own, so a slash inside one becomes %2F and cannot split it in
    // two.
    for (const auto &segment : segments)
        path += '/' + QUrl::toPercentEncoding(segment);
    QUrl out = m_base;
    out.setPath(QString::fromLatin1(path), QUrl::StrictMode);
    if (!query.isEmpty()) {
        QUrlQuery items;
        // QUrlQuery leaves a "+" as it is, and many servers read that as a space; encoded first,
        // it travels as %2B.
        for (const auto &[key, value] : query)
            items.addQueryItem(key, QString::fromLatin1(QUrl::toPercentEncoding(value)));
        out.setQuery(items.query(QUrl::FullyEncoded), QUrl::StrictMode);
    }
    return out;
}

bool RelayClient::isClosed(const RelayError &error)
{
    // 409 is not retryable, so send() throws it after the first such answer and the caller can
    // test for it here.
    return error.kind() == RelayError::Kind::http && error.status() == 409;
}

bool RelayClient::isRetryable(const RelayError &error)
{
    switch (error.kind()) {
    case RelayError::Kind::http:
        return error.status() >= 500 || error.status() == 429;
    case RelayError::Kind::network:
        // An abort reports OperationCanceledError and is not repeated. The deadline in attempt()
        // aborts as well but throws TimeoutError, so a timeout does get another try. Forbidden and
        // unreadable answers fall to the default: asking again would not change them.
        return error.networkError() != QNetworkReply::OperationCanceledError;
    default:
        return false;
    }
}

QCoro::Task<RelayClient::Answer> RelayClient::attempt(const QByteArray &method, const QUrl &url,
                                                      const QByteArray &body, qint64 maxBody,
                                                      const CancelToken &cancel)
{
    cancel.throwIfCancelled();
    QNetworkRequest request(url);
    request.setRawHeader("Authorization", "Bearer " + m_authToken.toUtf8());
    // A redirect comes back as its own 3xx status, which send() refuses, so the token is not
    // carried on to another address.
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Switches off Qt's own limit on idle transfers; the deadline timer below bounds the attempt
    // as a whole.
    request.setTransferTimeout(0);
    if (method == "PUT")
        request.setHeader(QNetworkRequest::ContentTypeHeader, QByteArrayLiteral("application/octet-stream"));
    QNetworkReply *reply = method == "PUT" ? m_session->put(request, body)
        : method == "DELETE"              ? m_session->deleteResource(request)
                                          : m_session->get(request);
    std::unique_ptr<QNetworkReply, void (*)(QNetworkReply *)> owner(reply, [](QNetworkReply *r) {
        // The slots below hold references to locals that are destroyed before this runs, and
        // abort() emits signals. Disconnecting first keeps them from reaching those locals.
        r->disconnect();
        if (!r->isFinished())
            r->abort();
        r->deleteLater();
    });
    bool timedOut = false;
    bool oversized = false;
    QByteArray received;
    QTimer deadline;
    deadline.setSingleShot(true);
    QObject::connect(&deadline, &QTimer::timeout, reply, [&] {
        timedOut = true;
        reply->abort();
    });
    deadline.start(attemptTimeout);
    QObject::connect(reply, &QNetworkReply::readyRead, reply, [&] {
        received += reply->readAll();
        // Checked as the data arrives, so an answer that is too large is cut off instead of being
        // collected to its end.
        if (received.size() > maxBody) {
            oversized = true;
            reply->abort();
        }
    });
    const auto cancelled = cancel.onCancel(reply, [reply] { reply->abort(); });
    // A reply that has already finished will not emit finished again, and waiting for it would
    // never end.
    if (!reply->isFinished())
        co_await nextSignal(reply, &QNetworkReply::finished);
    QObject::disconnect(cancelled);
    deadline.stop();
    // Comes before the outcome is looked at, so an attempt aborted by the caller ends as a
    // cancellation and not as a network error.
    cancel.throwIfCancelled();
    if (oversized)
        throw RelayError::badResponse(relayText("回答过大"));
    const QVariant status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // Qt reports statuses such as 404 as errors too, but with a status there is an answer for
    // send() to judge. A timeout is excluded because the headers may have come before the deadline
    // cut off the body.
    if (status.isValid() && !timedOut) {
        received += reply->readAll();
        co_return Answer{received, status.toInt()};
    }
    if (timedOut)
        throw RelayError::network(QNetworkReply::TimeoutError, relayText("等待超时"));
    if (reply->error() == QNetworkReply::NoError)
        throw RelayError::badResponse();
    throw RelayError::network(reply->error(), reply->errorString());
}

// Delays of {0.5, 2} allow three attempts, with pauses of 500 and 2000 ms between them; the
// failure of the last one is thrown. 403 becomes its own kind before the accepted list is asked.
QCoro::Task<RelayClient::Answer> RelayClient::send(QByteArray method, QUrl url, QByteArray body, QList<int> accepted,
                                                   qint64 maxBody, CancelToken cancel)
{
    for (int attemptIndex = 0;; ++attemptIndex) {
        // Kept outside the try block because a coroutine cannot await inside a catch handler, and
        // the pause has to be awaited.
        std::optional<RelayError> failure;
        try {
            Answer answer = co_await attempt(method, url, body, maxBody, cancel);
            if (answer.status == 403)
                failure = RelayError::forbidden();
            else if (accepted.contains(answer.status))
                co_return answer;
            else
                failure = RelayError::http(answer.status);
        } catch (const RelayError &error) {
            failure = error;
        }
        if (attemptIndex >= m_retryDelays.size() || !isRetryable(*failure))
            throw *failure;
        const auto pause = std::chrono::milliseconds(qint64(m_retryDelays.at(attemptIndex) * 1000));
        co_await m_sleep(pause, cancel);
    }
}

QCoro::Task<RelayClient::BatchList> RelayClient::list(std::optional<QString> after, int limit, CancelToken cancel)
{
    QList<QPair<QString, QString>> query;
    query.append(qMakePair(QStringLiteral("limit"), QString::number(limit)));
    if (after)
        query.append(qMakePair(QStringLiteral("after"), *after));
    const QUrl address = url(QStringList(QStringLiteral("batches")), query);
    Answer answer;
    try {
        answer = co_await send(methodGet, address, QByteArray(), acceptOk, 4 * 1024 * 1024, cancel);
    } catch (const RelayError &error) {
        // A circle the server does not know has no batches, so this is an empty list and not an
        // error.
        if (error.kind() == RelayError::Kind::http && error.status() == 404)
            co_return BatchList{};
        throw;
    }
    const auto parsed = SyncJson::parse(answer.body);
    if (!parsed || !parsed->is_object())
        throw RelayError::badResponse();
    const auto items = parsed->find("items");
    const auto more = parsed->find("more");
    if (items == parsed->end() || !items->is_array() || more == parsed->end() || !more->is_boolean())
        throw RelayError::badResponse();
    BatchList list;
    list.more = more->get<bool>();
    if (qsizetype(items->size()) > qMax(limit, 0))
        throw RelayError::badResponse(relayText("列表超出所请求的数量"));
    // Without a cursor this is empty, and every id sorts after it. With one, an id equal to the
    // cursor is refused like a repeated one.
    QString previous = after.value_or(QString());
    for (const auto &item : *items) {
        const auto id = item.is_object() ? item.find("id") : item.end();
        const auto size = item.is_object() ? item.find("size") : item.end();
        if (!item.is_object() || id == item.end() || !id->is_string() || size == item.end()
            || !size->is_number_integer())
            throw RelayError::badResponse();
        const QString text = SyncJson::text(id->get<std::string>());
        // Every id must be a well-formed batch id past the cursor and the one before it.
        if (!isBatchId(text) || text <= previous)
            throw RelayError::badResponse(relayText("列表中的批次编号无效或顺序不对"));
        previous = text;
        list.items.append({text, size->get<qint64>()});
    }
    // A page that does not advance cannot be asked for again.
    if (list.items.isEmpty())
        list.more = false;
    co_return list;
}

QCoro::Task<QByteArray> RelayClient::download(QString id, CancelToken cancel)
{
    // Refused before a request is made, and as a kind of error that is not retried.
    if (!isBatchId(id))
        throw RelayError::badResponse(relayText("批次编号无效"));
    const QUrl address = url(QStringList{QStringLiteral("batches"), id});
    const Answer answer = co_await send(methodGet, address, QByteArray(), acceptOk, maxBodyBytes, cancel);
    co_return answer.body;
}

QCoro::Task<QString> RelayClient::upload(QByteArray bytes, CancelToken cancel, bool close)
{
    QList<QPair<QString, QString>> query;
    // Travels in the same request as the batch, as the query close=1.
    if (close)
        query << qMakePair(QStringLiteral("close"), QStringLiteral("1"));
    const QUrl address = url(QStringList(QStringLiteral("batches")), query);
    const Answer answer = co_await send(methodPut, address, bytes, acceptOk, 64 * 1024, cancel);
    const auto parsed = SyncJson::parse(answer.body);
    if (!parsed || !parsed->is_object())
        throw RelayError::badResponse();
    const auto id = parsed->find("id");
    if (id == parsed->end() || !id->is_string())
        throw RelayError::badResponse();
    co_return SyncJson::text(id->get<std::string>());
}

// With a key set, the server sees a keyed digest in place of the picture's own hash. Devices need
// the same key to arrive at the same name.
QString RelayClient::blobName(const QString &hash) const
{
    if (m_blobKey.isEmpty())
        return hash;
    return QString::fromLatin1(AssetCrypto::hmacSha256(m_blobKey, hash.toUtf8()).toHex());
}

// The address follows from the hash and the key alone, so a repeated attempt writes to the same
// place.
QCoro::Task<void> RelayClient::uploadBlob(QString hash, QByteArray bytes, CancelToken cancel)
{
    const QUrl address = url(QStringList{QStringLiteral("blobs"), blobName(hash)});
    const Answer answer = co_await send(methodPut, address, bytes, acceptOk, 64 * 1024, cancel);
    Q_UNUSED(answer);
}

QCoro::Task<QByteArray> RelayClient::downloadBlob(QString hash, CancelToken cancel)
{
    const QString name = blobName(hash);
    const QUrl keyed = url(QStringList{QStringLiteral("blobs"), name});
    const QUrl plain = url(QStringList{QStringLiteral("blobs"), hash});
    bool stored = true;
    Answer answer;
    try {
        answer = co_await send(methodGet, keyed, QByteArray(), acceptOk, maxBodyBytes, cancel);
    } catch (const RelayError &error) {
        // Only a 404 under the keyed name leads to the plain one, where a blob uploaded without a
        // key lies. Without a key both names are equal, and a second request would ask the same
        // thing.
        if (name == hash || error.kind() != RelayError::Kind::http || error.status() != 404)
            throw;
        stored = false;
    }
    if (!stored)
        answer = co_await send(methodGet, plain, QByteArray(), acceptOk, maxBodyBytes, cancel);
    co_return answer.body;
}

QCoro::Task<void> RelayClient::deleteCircle(CancelToken cancel)
{
    const QUrl address = url(QStringList());
    const Answer answer = co_await send(methodDelete, address, QByteArray(), acceptDelete, 64 * 1024, cancel);
    Q_UNUSED(answer);
}

// Moves a list cursor back, so that list(), which returns ids after the cursor, also brings
// batches from shortly before it; callers will meet ids they have seen. "000001700000000-ab"
// becomes "000001699700000-00000000". A cursor whose leading part is empty or holds anything but
// digits gives none.
std::optional<QString> relayListCursor(const std::optional<QString> &cursor)
{
    if (!cursor)
        return std::nullopt;
    QStringView digits = QStringView(*cursor).left(15);
    if (digits.startsWith(u'+'))
        digits = digits.mid(1);
    if (digits.isEmpty())
        return std::nullopt;
    // At most 15 digits are read, which a 64-bit number holds without overflowing.
    quint64 ms = 0;
    for (QChar c : digits) {
        if (c < u'0' || c > u'9')
            return std::nullopt;
        ms = ms * 10 + (c.unicode() - '0');
    }
    // The number is unsigned: without the comparison, 200000 less 300000 would wrap round to a
    // huge cursor past every batch. It becomes 0 instead.
    ms = ms < 300000 ? 0 : ms - 300000;
    // Padded to 15 digits to keep the shape isBatchId expects and the order of text comparison.
    return QString::asprintf("%015llu-00000000", static_cast<unsigned long long>(ms));
}
