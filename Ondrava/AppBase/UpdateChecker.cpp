/*
 * Finds out whether a newer version is published, by fetching a JSON manifest from a configured
 * host and comparing version numbers. makeUpdateChecker() builds the address with
 * serviceEndpoint() and joins it to the live transport; check() then sends the request, parses the
 * answer with parseUpdateManifest() and compares through isNewerVersion(). Snoozes live in the
 * application's defaults, so a choice recorded by one checker also holds for checkers made later.
 * Transport and clock are passed in as functions, so neither the network nor the real time is
 * fixed into the logic.
 */
#include "UpdateChecker.h"

#include "AppDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QPointer>
#include <qcoro/qcoronetworkreply.h>

#include <nlohmann/json.hpp>

QString appKindText(AppKind kind)
{
    return kind == AppKind::ios ? QStringLiteral("ios") : QStringLiteral("mac");
}

qint64 currentSeconds()
{
    return QDateTime::currentSecsSinceEpoch();
}

UpdateHTTP UpdateHTTP::live()
{
    UpdateHTTP http;
    http.send = [](Request request) -> QCoro::Task<std::optional<Response>> {
        // One manager serves every live exchange and is never deleted, so connections can be
        // reused and no reply loses its manager.
        static QNetworkAccessManager *manager = new QNetworkAccessManager;
        QNetworkRequest networkRequest(request.url);
        // A cached manifest could hide a release, so the cache is bypassed.
        networkRequest.setAttribute(QNetworkRequest::CacheLoadControlAttribute, QNetworkRequest::AlwaysNetwork);
        networkRequest.setTransferTimeout(request.timeoutMs);
        for (const auto &[name, value] : request.headers)
            networkRequest.setRawHeader(name, value);
        // A GET drops request.body; any other method sends it along.
        QNetworkReply *started = request.method == "GET"
                                     ? manager->get(networkRequest)
                                     : manager->sendCustomRequest(networkRequest, request.method, request.body);
        // The reply could be deleted while the coroutine is suspended, so it is watched through a
        // guarded pointer and tested after the wait.
        QPointer<QNetworkReply> reply(started);
        // Counted while bytes arrive, so the limit also works for an answer that declares no
        // length. Exactly 1048576 bytes still pass; one more aborts, which finishes the reply and
        // resumes the wait below.
        QObject::connect(reply, &QNetworkReply::downloadProgress, reply, [reply](qint64 received, qint64) {
            if (received > MaxResponseBytes)
                reply->abort();
        });
        co_await started;
        if (!reply)
            co_return std::nullopt;
        reply->deleteLater();
        // Without an HTTP answer the attribute is an invalid variant, which converts to 0.
        const int status = reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
        // An HTTP error status still carries a response; only a failed transfer is an error.
        if (reply->error() != QNetworkReply::NoError && status == 0)
            co_return std::nullopt;
        co_return Response{reply->readAll(), status};
    };
    return http;
}

QUrl serviceEndpoint(AppDefaults &defaults, const char *hostKey, const QString &path)
{
    const QString host = defaults.string(QString::fromLatin1(hostKey)).trimmed();
    if (host.isEmpty())
        return {};
    QUrl base(host, QUrl::StrictMode);
    if (!base.isValid() || base.host().isEmpty()
        || (base.scheme() != QLatin1String("https") && base.scheme() != QLatin1String("http")))
        return {};
    // Trailing slashes go because `path` brings its own: a base path of "/app/" with
    // "/version.json" gives "/app/version.json", and a bare "/" gives "/version.json".
    QString basePath = base.path();
    while (basePath.endsWith(u'/'))
        basePath.chop(1);
    base.setPath(basePath + path);
    base.setQuery(QString());
    base.setFragment(QString());
    return base;
}

// Turns one to four dot-separated numbers into a list: " v1.10.2 " becomes 1, 10, 2. Anything
// else, such as "1.2-beta", gives none.
std::optional<std::vector<qint64>> parseVersion(const QString &text)
{
    QString value = text.trimmed();
    if (value.startsWith(u'v') || value.startsWith(u'V'))
        value.remove(0, 1);
    // Empty pieces are kept so that "1..2" and "1." fail below instead of being read as shorter
    // versions.
    const QStringList pieces = value.split(u'.', Qt::KeepEmptyParts);
    if (pieces.isEmpty() || pieces.size() > 4)
        return std::nullopt;
    std::vector<qint64> numbers;
    for (const QString &piece : pieces) {
        // Nine digits fit easily into qint64, so the conversion below cannot overflow.
        if (piece.isEmpty() || piece.size() > 9)
            return std::nullopt;
        for (QChar c : piece) {
            if (c < u'0' || c > u'9')
                return std::nullopt;
        }
        numbers.push_back(piece.toLongLong());
    }
    return numbers;
}

bool isNewerVersion(const QString &candidate, const QString &installed)
{
    const auto a = parseVersion(candidate);
    const auto b = parseVersion(installed);
    if (!a || !b)
        return false;
    const size_t length = std::max(a->size(), b->size());
    for (size_t i = 0; i < length; ++i) {
        const qint64 x = i < a->size() ? (*a)[i] : 0;
        const qint64 y = i < b->size() ? (*b)[i] : 0;
        if (x != y)
            return x > y;
    }
    return false;
}

QString installedVersion()
{
    const QString version = QCoreApplication::applicationVersion();
    // With "0" as the fallback, any published version above zero counts as newer.
    return version.isEmpty() ? QStringLiteral("0") : version;
}

std::optional<UpdateOffer> parseUpdateManifest(const QByteArray &body)
{
    // The last argument turns exceptions off: malformed JSON yields a discarded value, which is no
    // object and fails the next test.
    const auto json = nlohmann::json::parse(body.constData(), body.constData() + body.size(), nullptr, false);
    if (!json.is_object())
        return std::nullopt;
    const auto entry = json.find("mac");
    if (entry == json.end() || !entry->is_object())
        return std::nullopt;
    const auto version = entry->find("version");
    const auto url = entry->find("url");
    if (version == entry->end() || !version->is_string() || url == entry->end() || !url->is_string())
        return std::nullopt;
    const QString versionText = QString::fromStdString(version->get<std::string>());
    // Tested here so that an unreadable version ends as Failed in check(); isNewerVersion() alone
    // would make it look up to date.
    if (!parseVersion(versionText))
        return std::nullopt;
    const QUrl page(QString::fromStdString(url->get<std::string>()), QUrl::StrictMode);
    if (!page.isValid() || page.scheme() != QLatin1String("https") || page.host().isEmpty())
        return std::nullopt;
    return UpdateOffer{versionText, page};
}

UpdateChecker::UpdateChecker(AppKind kind, QString installed, AppDefaults &defaults, UpdateHTTP http, QUrl manifest,
                             std::function<qint64()> now)
    : m_kind(kind)
    , m_installed(std::move(installed))
    , m_defaults(defaults)
    , m_http(std::move(http))
    , m_manifest(std::move(manifest))
    , m_now(std::move(now))
{
}

// Asks once, without retrying. `manual` changes nothing but the snooze: a check the user started
// still offers a version that was put off.
QCoro::Task<UpdateChecker::Result> UpdateChecker::check(bool manual)
{
    // No configured manifest: nothing can be asked, and nothing is sent anywhere.
    if (!m_manifest.isValid() || m_manifest.isEmpty())
        co_return Result{Outcome::Failed, std::nullopt, false};
    UpdateHTTP::Request request;
    request.url = m_manifest;
    request.headers = {{"Accept", "application/json"}};
    const auto response = co_await m_http.send(request);
    if (!response || response->status < 200 || response->status > 299)
        co_return Result{Outcome::Failed, std::nullopt};
    const auto offer = parseUpdateManifest(response->body);
    if (!offer)
        co_return Result{Outcome::Failed, std::nullopt};
    if (!isNewerVersion(offer->version, m_installed))
        co_return Result{Outcome::UpToDate, std::nullopt};
    // A snoozed version is reported as UpToDate, so callers cannot tell the two apart.
    if (!manual && isSnoozed(offer->version))
        co_return Result{Outcome::UpToDate, std::nullopt};
    co_return Result{Outcome::Offer, offer};
}

bool UpdateChecker::isSnoozed(const QString &version) const
{
    // The snooze belongs to one exact version text; a different release is offered at once.
    if (m_defaults.string(QStringLiteral("update_snooze_version")) != version)
        return false;
    bool ok = false;
    const double until = m_defaults.value(QStringLiteral("update_snooze_until")).toDouble(&ok);
    // An end time that is missing or not a number counts as 0, which leaves the version unsnoozed.
    return double(m_now()) < (ok ? until : 0.0);
}

void UpdateChecker::snooze(const QString &version)
{
    m_defaults.setValue(QStringLiteral("update_snooze_version"), version);
    // 259200 seconds are three days. Snoozed at 1000, the version stays quiet through 260199 and
    // is offered again from 260200.
    m_defaults.setValue(QStringLiteral("update_snooze_until"), double(m_now() + SnoozeSeconds));
}

UpdateChecker makeUpdateChecker()
{
    return UpdateChecker(AppKind::mac, installedVersion(), appDefaults(), UpdateHTTP::live(),
                         serviceEndpoint(appDefaults(), UpdateHostKey, QStringLiteral("/version.json")),
                         currentSeconds);
}
