#pragma once

#include "CloudCrypto.h"

#include <QList>
#include <QNetworkReply>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <nlohmann/json_fwd.hpp>

#include <optional>
#include <stdexcept>

class QNetworkAccessManager;

// The account as the service holds it.
struct CloudUser
{
    QString email;
    std::optional<QString> bundle;
    qint64 bundleRev = 0;
    std::optional<QStringList> methods;
    friend bool operator==(const CloudUser &, const CloudUser &) = default;
};

struct CloudSession
{
    QString token;
    CloudUser account;
    std::optional<bool> created;
};

struct CloudUsage
{
    qint64 requests = 0;
    qint64 tokens = 0;
    qint64 requestLimit = 0;
    qint64 tokenLimit = 0;
    friend bool operator==(const CloudUsage &, const CloudUsage &) = default;
};

// An open link request of another device.
struct CloudLinkAsk
{
    QString id;
    QString epk;
    QString name;
    QString platform;
    friend bool operator==(const CloudLinkAsk &, const CloudLinkAsk &) = default;
};

struct CloudLookup
{
    bool exists = false;
    bool password = false;
};

struct CloudLinkCreated
{
    QString id;
    double expiresAt = 0; // milliseconds since 1970
};

// The service refused: its status and its "error" code, or "http_<status>".
struct CloudError : std::runtime_error
{
    CloudError(int status, QString code);
    int status = 0;
    QString code;
    friend bool operator==(const CloudError &a, const CloudError &b)
    {
        return a.status == b.status && a.code == b.code;
    }
};

// A bundle write refused because the account changed meanwhile.
struct CloudConflict : std::runtime_error
{
    explicit CloudConflict(CloudUser current);
    CloudUser current;
};

// No answer: no network, time-out, TLS failure, a dropped connection.
struct CloudNetworkError : std::runtime_error
{
    CloudNetworkError(QNetworkReply::NetworkError error, const QString &detail);
    QNetworkReply::NetworkError error;
};

// A success answer whose body is not the record asked for (also an oversized one).
struct CloudDecodeError : std::runtime_error
{
    using std::runtime_error::runtime_error;
};

// The HTTP client of the cloud service: one request per operation, JSON both ways, no
// state of its own (the caller passes the token), no retries, no logging.
class CloudClient
{
public:
    CloudClient() = default;
    // `base` is none while no service address is set; every request then fails.
    CloudClient(std::optional<QUrl> base, QNetworkAccessManager *session);

    // "https://…", or "http://…" to this machine; none (with the reason) otherwise.
    static std::optional<QUrl> baseFromSetting(const QString &setting, QString *why = nullptr);

    std::optional<QUrl> base() const { return m_base; }
    bool isConfigured() const { return m_base.has_value() && m_session; }
    QNetworkAccessManager *session() const { return m_session; }
    // The address of `path` under the base (segments taken from data are escaped by callers).
    QUrl address(const QString &path) const;

    // One exchange. Throws CloudError, CloudConflict, CloudNetworkError or CloudDecodeError.
    QCoro::Task<nlohmann::json> request(QString method, QString path, std::optional<nlohmann::json> body,
                                        std::optional<QString> token) const;

    QCoro::Task<void> sendCode(QString email, QString purpose) const;
    QCoro::Task<CloudLookup> lookup(QString email) const;
    QCoro::Task<CloudKdf> prelogin(QString email) const;
    QCoro::Task<CloudSession> login(QString email, QString authKey, std::optional<QString> device) const;
    QCoro::Task<CloudSession> loginWithCode(QString email, QString code, std::optional<QString> device) const;
    // Registration ("/v1/account/register") and reset ("/v1/account/reset").
    QCoro::Task<CloudSession> setPassword(QString path, QString email, QString code, QString salt, QString authKey,
                                          QString device) const;
    QCoro::Task<CloudSession> oauth(nlohmann::json body) const;
    QCoro::Task<CloudUser> account(QString token) const;
    QCoro::Task<QString> changePassword(QString token, nlohmann::json body) const;
    QCoro::Task<void> logout(QString token) const;
    QCoro::Task<void> deleteAccount(QString token, std::optional<QString> authKey) const;
    QCoro::Task<void> revokeDevice(QString token, QString device, qint64 before) const;
    QCoro::Task<qint64> putBundle(QString token, QString bundle, qint64 expectedRev) const;
    QCoro::Task<CloudUsage> usage(QString token) const;
    QCoro::Task<CloudLinkCreated> createLink(QString token, QString epk, QString name) const;
    QCoro::Task<QList<CloudLinkAsk>> listLinks(QString token) const;
    // The sealed answer, or none while nobody answered.
    QCoro::Task<std::optional<QString>> pollLink(QString token, QString id) const;
    QCoro::Task<void> answerLink(QString token, QString id, QString sealed) const;
    QCoro::Task<void> deleteLink(QString token, QString id) const;

    static QString linkPath(const QString &id);

    // Readers of the answer records; throw CloudDecodeError.
    static CloudUser readUser(const nlohmann::json &json);
    static CloudSession readSession(const nlohmann::json &json);
    static CloudKdf readKdf(const nlohmann::json &json);
    static CloudUsage readUsage(const nlohmann::json &json);
    static CloudLinkAsk readLinkAsk(const nlohmann::json &json);

    // Largest answer body read.
    static constexpr qint64 maxBody = 1024 * 1024;
    static constexpr int timeoutMs = 60000;

private:
    // Posts a sign-in body to `path` and reads the session the server answers with.
    QCoro::Task<CloudSession> signIn(QString path, nlohmann::json body) const;

    std::optional<QUrl> m_base;
    QNetworkAccessManager *m_session = nullptr;
};
