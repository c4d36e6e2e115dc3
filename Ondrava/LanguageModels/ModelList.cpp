/*
 * Fetches the model ids a service offers, prepares them for a picker, and holds small checks for
 * pictures and settings. ModelList::models goes from key to address to cache and only then to the
 * network; fetched ids pass through filterModelIds before they are stored. The cache is shared
 * between calls and is touched only under m_lock. modelChoices merges ids into the picker's lists,
 * and probeVision tests a model through an LLMClient.
 */
#include "ModelList.h"

#include "ImageEncoding.h"

#include "EndpointPolicy.h"
#include "HttpExchange.h"

#include <QBuffer>
#include <QCryptographicHash>
#include <QImage>

#include <nlohmann/json.hpp>

#include <QSet>

#include <algorithm>

namespace {

constexpr qint64 kCacheSeconds = 86400;

} // namespace

// The clock is held by reference and must outlive this object. The session is held by a QPointer,
// which turns null when the manager is destroyed.
ModelList::ModelList(QNetworkAccessManager *session, const Clock &clock)
    : m_session(session), m_clock(clock)
{
}

QString ModelList::keyFingerprint(const QString &text)
{
    return QString::fromLatin1(
        QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).left(8).toHex());
}

QString ModelList::cacheKey(const QString &baseURL, const QString &apiKey)
{
    // Trimming lets a key pasted with stray spaces find the same entry.
    return baseMatchKey(baseURL) + u'|' + keyFingerprint(apiKey.trimmed());
}

QCoro::Task<QStringList> ModelList::models(LLMConfig config, CancelToken cancel)
{
    const QString key = config.apiKey.trimmed();
    if (key.isEmpty())
        co_return QStringList();
    QUrl url;
    try {
        url = checkedEndpoint(modelsURL(config.baseURL), config.providerName);
    } catch (const LLMError &) {
        // An address that is refused counts as a service that lists nothing, so the caller needs
        // no error handling for it.
        co_return QStringList();
    }
    const QString cacheKey = ModelList::cacheKey(config.baseURL, key);
    {
        // The lock lives only in this block. It must not be held across a co_await, since the
        // coroutine could resume on another thread and a std::mutex has to be unlocked by the
        // thread that locked it.
        std::lock_guard guard(m_lock);
        auto it = m_cache.constFind(cacheKey);
        // An entry 86399 seconds old is still used; at 86400 the list is fetched again.
        if (it != m_cache.constEnd() && it->at.secsTo(m_clock.now().toUTC()) < kCacheSeconds)
            co_return it->ids;
    }
    // Tested after the cache, so a stored list is still given when the session is gone.
    if (!m_session)
        co_return QStringList();

    QStringList ids;
    try {
        QNetworkRequest request = HttpExchange::jsonRequest(url, QByteArrayLiteral("application/json"), key);
        // An invalid QVariant removes the header; this request has no body for it to describe.
        request.setHeader(QNetworkRequest::ContentTypeHeader, QVariant());
        HttpExchange exchange(m_session, request, QByteArray(), std::chrono::seconds(30), cancel);
        const int status = co_await exchange.status();
        if (status != 200)
            co_return QStringList();
        bool overflow = false;
        const QByteArray body = co_await exchange.readAll(16 * 1024 * 1024, &overflow);
        // A body over 16 MiB is dropped whole, since a cut-off one could not be parsed.
        if (overflow)
            co_return QStringList();
        // With exceptions turned off, malformed text gives a discarded value, which is not an
        // object, and the id list stays empty.
        const auto parsed = nlohmann::json::parse(QString::fromUtf8(body).toStdString(), nullptr, false);
        if (parsed.is_object()) {
            auto data = parsed.find("data");
            if (data != parsed.end() && data->is_array()) {
                for (const auto &element : *data) {
                    if (!element.is_object())
                        continue;
                    auto id = element.find("id");
                    if (id != element.end() && id->is_string())
                        ids << QString::fromStdString(id->get<std::string>());
                }
            }
        }
    } catch (const CancelledError &) {
        // Caught ahead of the general handler, which would otherwise turn a cancellation into an
        // empty list.
        throw;
    } catch (...) {
        // A cancelled request may also surface as some other error, so the token is asked before
        // the failure is swallowed.
        cancel.throwIfCancelled();
        co_return QStringList();
    }
    ids = filterModelIds(ids);
    // An empty result isn't stored, so the next call asks the service again instead of repeating
    // it for a day.
    if (!ids.isEmpty()) {
        std::lock_guard guard(m_lock);
        m_cache.insert(cacheKey, Entry{m_clock.now().toUTC(), ids});
    }
    co_return ids;
}

QStringList filterModelIds(const QStringList &ids)
{
    // Matched anywhere in the lower-cased id, so "My-Embed-2" is dropped because it contains
    // "embed".
    static const char *const excluded[] = {"embed", "tts",    "whisper", "dall-e",   "image",
                                           "moderation", "rerank", "audio", "realtime", "transcribe"};
    QStringList kept;
    for (QString id : ids) {
        id = id.trimmed();
        if (id.startsWith(u"models/"))
            id.remove(0, 7);
        // An id that was only "models/" is empty by now.
        if (id.isEmpty())
            continue;
        const QString lower = id.toLower();
        if (std::any_of(std::begin(excluded), std::end(excluded),
                        [&](const char *word) { return lower.contains(QLatin1String(word)); }))
            continue;
        kept << id;
    }
    // Code-point order: QString's operator< compares UTF-16 units, which agrees outside surrogates.
    std::sort(kept.begin(), kept.end(), [](const QString &a, const QString &b) {
        // A surrogate pair starts at 0xD800 or above, so by UTF-16 units it would sort before
        // U+E000 to U+FFFF, although its code point is higher.
        return a.toUcs4() < b.toUcs4();
    });
    // std::unique removes only neighbouring repeats and so needs the sorted list. "models/a" and
    // "a" have become equal by now and leave one entry.
    kept.erase(std::unique(kept.begin(), kept.end()), kept.end());
    return kept;
}

QStringList uniqued(const QStringList &ids)
{
    QStringList out;
    QSet<QString> seen;
    for (const auto &id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out << id;
        }
    }
    return out;
}

std::pair<QStringList, QStringList> modelChoices(const Provider &provider, const QString &currentModel,
                                                 const QStringList &furtherIds)
{
    QStringList known;
    const QString current = currentModel.trimmed();
    // The current model goes first, so it stays in the picker even if neither the catalogue nor
    // the service lists it.
    if (!current.isEmpty())
        known << current;
    for (const auto &m : provider.models)
        known << m.id;
    known = uniqued(known);
    const QStringList full = uniqued(known + furtherIds);
    // Up to 12 ids are all shown and the second list is empty. From 13 on, only the known ones are
    // shown, and the second list holds every id, the known ones included.
    if (full.size() > 12)
        return {known, full};
    return {full, {}};
}

QCoro::Task<std::optional<bool>> probeVision(LLMClient &client, CancelToken cancel)
{
    QImage red(16, 16, QImage::Format_RGB32);
    red.fill(QColor(255, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    red.save(&buffer, "PNG");
    const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
    const QList<ChatMessage> messages{ChatMessage::user(QStringLiteral("这张图是什么颜色？只回答颜色"), {url})};
    try {
        const ChatMessage reply = co_await client.complete(messages, {}, cancel);
        const QString text = reply.text();
        // The question is in Chinese, but a reply in English counts too. An answer naming neither
        // word gives false: the model replied without recognising the colour.
        co_return text.contains(u"红") || text.contains(u"red", Qt::CaseInsensitive);
    } catch (const CancelledError &) {
        throw;
    } catch (const LLMError &e) {
        cancel.throwIfCancelled();
        // Only a refusal of the request says something about the model. Other failures, such as a
        // lost connection or a bad key, leave the question open.
        if (e.kind == LLMError::Kind::badRequest || e.kind == LLMError::Kind::unsupportedImage)
            co_return false;
        co_return std::nullopt;
    } catch (...) {
        cancel.throwIfCancelled();
        co_return std::nullopt;
    }
}

QString imageDataURL(const QByteArray &bytes)
{
    const QByteArray shrunk = thumbnailJPEG(bytes);
    // The type is read from the shrunk bytes, not the input, because it must describe the data
    // that is sent.
    return QStringLiteral("data:") + imageMimeType(shrunk) + QStringLiteral(";base64,")
           + QString::fromLatin1(shrunk.toBase64());
}

bool isValidBaseURL(const QString &text)
{
    const QString trimmed = text.trimmed();
    const QString lower = trimmed.toLower();
    qsizetype prefix = 0;
    if (lower.startsWith(u"https://"))
        prefix = 8;
    else if (lower.startsWith(u"http://"))
        prefix = 7;
    else
        return false;
    const QString rest = trimmed.mid(prefix);
    if (rest.isEmpty() || rest.startsWith(u'/'))
        return false;
    return std::none_of(rest.begin(), rest.end(), [](QChar c) { return c.isSpace(); });
}

bool isReadyToUse(bool keyPresent, const std::optional<QString> &model, const std::optional<QString> &baseURL)
{
    // An absent model or address counts the same as a blank one.
    return keyPresent && !model.value_or(QString()).trimmed().isEmpty()
           && !baseURL.value_or(QString()).trimmed().isEmpty();
}
