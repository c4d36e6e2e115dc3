#pragma once

#include <QHash>
#include <QList>
#include <QNetworkAccessManager>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <memory>
#include <optional>

typedef struct evp_pkey_st EVP_PKEY;

// Checks the ID tokens of Apple and Google sign-in: RS256 signatures against the provider's
// published keys (fetched from its configured address, kept an hour, fetched again at most
// once a minute for an unknown key id), issuer, audience, expiry and the nonce, which the
// provider holds as the SHA-256 (hex) of the raw nonce the device hands in.
class IdTokenVerifier : public QObject
{
    Q_OBJECT
public:
    struct Provider
    {
        QString name;          // "apple", "google"
        QUrl keysUrl;          // the provider's JSON Web Key Set
        QStringList issuers;
        QStringList audiences; // the client identifiers this service accepts
    };

    struct Claims
    {
        QString subject;
        QString email;         // empty unless the provider vouches for it
    };

    using Done = std::function<void(std::optional<Claims>)>;

    IdTokenVerifier(QList<Provider> providers, std::function<qint64()> clock, QObject *parent = nullptr);
    ~IdTokenVerifier() override;

    bool knows(const QString &provider) const;
    void verify(const QString &provider, const QString &token, const QString &rawNonce, Done done);

    static constexpr int maxTokenBytes = 16 * 1024;
    static constexpr int maxKeySetBytes = 256 * 1024;

private:
    struct Keys;
    void check(const Provider &provider, const QByteArray &token, const QString &rawNonce, Done done, bool fetched);
    void fetch(const Provider &provider, std::function<void()> then);

    QList<Provider> m_providers;
    std::function<qint64()> m_clock;
    QHash<QString, std::shared_ptr<Keys>> m_keys;
    QNetworkAccessManager m_network;
};
