#pragma once

#include "Clock.h"
#include "CancelToken.h"
#include "LLMClient.h"
#include "ProviderCatalog.h"

#include <QDateTime>
#include <QHash>
#include <QPointer>
#include <QStringList>

#include <QCoro/QCoroTask>

#include <functional>
#include <mutex>
#include <optional>
#include <utility>

class QNetworkAccessManager;

// The chat models a service lists, cached for a day per base address and key.
class ModelList
{
public:
    struct Entry
    {
        QDateTime at;
        QStringList ids;
    };

    explicit ModelList(QNetworkAccessManager *session, const Clock &clock = Clock::system());

    // Empty when the service has no key, cannot be reached or lists nothing; only
    // cancellation (CancelledError) reaches the caller.
    QCoro::Task<QStringList> models(LLMConfig config, CancelToken cancel = CancelToken());

    // Match key of the base address, "|", and the key's fingerprint: the key itself is never kept.
    static QString cacheKey(const QString &baseURL, const QString &apiKey);
    // First 8 bytes of SHA-256 of the text's UTF-8 bytes, as 16 lower-case hex digits.
    static QString keyFingerprint(const QString &text);

private:
    QPointer<QNetworkAccessManager> m_session;
    const Clock &m_clock;
    std::mutex m_lock;
    QHash<QString, Entry> m_cache;
};


// Fetched ids without prefixes, non-chat models and repeats, sorted.
QStringList filterModelIds(const QStringList &ids);
// The list without repeats, first occurrences kept in place.
QStringList uniqued(const QStringList &ids);
// (shown ids, more ids) of a model picker.
std::pair<QStringList, QStringList> modelChoices(const Provider &provider, const QString &currentModel,
                                                 const QStringList &furtherIds);

// Whether the client's model reads images: asks the colour of a small red picture.
// None when the service gave no usable answer; cancellation is passed on.
QCoro::Task<std::optional<bool>> probeVision(LLMClient &client, CancelToken cancel = CancelToken());

// "data:<type>;base64,<bytes>" of a picture shrunk for a model request (thumbnailJPEG).
QString imageDataURL(const QByteArray &bytes);

bool isValidBaseURL(const QString &text);
bool isReadyToUse(bool keyPresent, const std::optional<QString> &model, const std::optional<QString> &baseURL);
