#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <vector>

class AppDefaults;

// The builds of the product; this program is the desktop one.
enum class AppKind { ios, mac };
QString appKindText(AppKind kind);

// One published version and its download page.
struct UpdateOffer
{
    QString version;
    QUrl url;
    bool operator==(const UpdateOffer &) const = default;
};

// One HTTP exchange, replaceable in tests.
struct UpdateHTTP
{
    struct Request
    {
        QUrl url;
        QByteArray method = "GET";
        QList<QPair<QByteArray, QByteArray>> headers;
        QByteArray body;
        int timeoutMs = 15000;
    };
    struct Response
    {
        QByteArray body;
        int status = 0;
    };
    // Empty on a transport error.
    std::function<QCoro::Task<std::optional<Response>>(Request)> send;

    static UpdateHTTP live();
    // Answers larger than this are not read to the end and count as a transport error.
    static constexpr qint64 MaxResponseBytes = 1 << 20;
};

// Where the maker's services are, as the user or the packager configured them. Nothing
// is ever sent to a host that nobody configured.
inline constexpr const char *UpdateHostKey = "update_host";
inline constexpr const char *ServiceHostKey = "service_host";

// A configured base address plus path; empty when the setting is missing or not http(s).
QUrl serviceEndpoint(AppDefaults &defaults, const char *hostKey, const QString &path);

std::optional<std::vector<qint64>> parseVersion(const QString &text);
bool isNewerVersion(const QString &candidate, const QString &installed);
QString installedVersion();
std::optional<UpdateOffer> parseUpdateManifest(const QByteArray &body);

class UpdateChecker
{
public:
    enum class Outcome { Offer, UpToDate, Failed };
    struct Result
    {
        Outcome outcome = Outcome::Failed;
        std::optional<UpdateOffer> offer;
        // False when no manifest address is configured, so nothing was asked.
        bool configured = true;
    };

    UpdateChecker(AppKind kind, QString installed, AppDefaults &defaults, UpdateHTTP http, QUrl manifest,
                  std::function<qint64()> now);

    QCoro::Task<Result> check(bool manual);
    bool isSnoozed(const QString &version) const;
    void snooze(const QString &version);

    QString installed() const { return m_installed; }
    AppKind kind() const { return m_kind; }

    static constexpr qint64 SnoozeSeconds = 259200;

private:
    AppKind m_kind;
    QString m_installed;
    AppDefaults &m_defaults;
    UpdateHTTP m_http;
    QUrl m_manifest;
    std::function<qint64()> m_now;
};

// Seconds since 1970 of the current time.
qint64 currentSeconds();

// A checker for this build over the application's defaults and the live transport.
UpdateChecker makeUpdateChecker();
