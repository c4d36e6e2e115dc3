#pragma once

#include <QObject>
#include <QString>
#include <QUrl>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class QNetworkAccessManager;
class QTcpServer;

// What the cloud service needs of a provider's sign-in.
struct OAuthResult
{
    QString provider; // "apple" or "google"
    std::optional<QString> idToken;
    std::optional<QString> state;
    QString nonce; // the raw nonce; the provider saw only its hash
    std::optional<QString> authCode;
};

struct OAuthFailure : std::runtime_error
{
    enum class Kind { cancelled, failed };
    explicit OAuthFailure(Kind kind_) : std::runtime_error("sign-in not completed"), kind(kind_) {}
    Kind kind;
};

// Apple and Google sign-in in the system browser. Google returns to a listener on
// 127.0.0.1 (PKCE S256); Apple posts to the cloud service, which sends the browser on to
// "ondrava://oauth?state=…", handed in through `takeCallback`. The browser keeps its own
// session: there is no private browser window here.
class OAuthSignIn : public QObject
{
    Q_OBJECT
public:
    struct Config
    {
        QString appleClientId;
        QUrl appleAuthorize;
        QString googleClientId;
        QString googleClientSecret; // sent with the token exchange only when set
        QUrl googleAuthorize;
        QUrl googleToken;
        // The cloud service, whose callback receives Apple's form post.
        std::function<std::optional<QUrl>()> cloudBase;
        // Opens an address in the system browser; false when nothing could open it.
        std::function<bool(const QUrl &)> openBrowser;
        QNetworkAccessManager *session = nullptr;
        // How long a sign-in waits for the browser to come back.
        int waitMs = 10 * 60 * 1000;
    };

    // The settings "oauth.apple.client_id", "oauth.apple.authorize_url",
    // "oauth.google.client_id", "oauth.google.client_secret", "oauth.google.authorize_url"
    // and "oauth.google.token_url".
    static Config fromSettings();

    explicit OAuthSignIn(Config config, QObject *parent = nullptr);
    ~OAuthSignIn() override;

    bool appleAvailable() const;
    bool googleAvailable() const;

    QCoro::Task<OAuthResult> signInWithApple();
    QCoro::Task<OAuthResult> signInWithGoogle();
    // Ends the waiting sign-in as cancelled.
    void cancel();
    // An "ondrava://oauth?state=…" link: taken only while an Apple sign-in waits and the
    // state matches.
    bool takeCallback(const QString &link);

    QUrl appleAuthorizeURL(const QString &state, const QString &hashedNonce) const;
    QUrl googleAuthorizeURL(const QString &redirect, const QString &challenge, const QString &state,
                            const QString &hashedNonce) const;
    // The loopback address of the running Google sign-in (for tests).
    QUrl googleRedirect() const { return m_redirect; }

signals:
    void browserReturned();

private:
    QCoro::Task<QUrl> waitForReturn();
    void finishWaiting(std::optional<QUrl> url, bool cancelled);
    void serveLoopback();

    Config m_config;
    QString m_appleState;
    std::optional<QUrl> m_returned;
    bool m_cancelled = false;
    bool m_waiting = false;
    std::unique_ptr<QTcpServer> m_listener;
    QUrl m_redirect;
};
