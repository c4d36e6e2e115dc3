#pragma once

#include "AiProxy.h"
#include "ClientRateLimit.h"
#include "CloudMail.h"
#include "CloudStore.h"
#include "HttpServer.h"
#include "IdTokenVerifier.h"

#include <QObject>
#include <QString>

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>

#include <nlohmann/json_fwd.hpp>

// The cloud account service beside the relay, on the same listener and database: e-mail
// codes, password, code and provider sign-in, sessions, the account bundle, device link
// requests and the cloud model service.
// Passwords never arrive (only the authKey derived from them on the device); what is kept of
// a proof, token or code is its SHA-256.
class CloudServer : public QObject
{
    Q_OBJECT
public:
    struct Options
    {
        QString database;             // the relay's: file path (SQLite) or postgresql:// URL
        CloudMail::Options mail;
        // Apple and Google sign-in: a provider is offered only when it is configured here.
        QList<IdTokenVerifier::Provider> providers;
        // The cloud model service ("/v1/ai/…"), for signed-in accounts within daily limits.
        AiProxy::Options ai;
        bool log = false;
        // The secret e-mail codes are stored under (made when missing); empty: "code.key" beside
        // the SQLite file, or in the data folder for PostgreSQL.
        QString codeKeyFile;
        // Apple callbacks accepted per client address in ten minutes.
        int callbacksPerClient = 30;
        // E-mail codes an hour: to one address (whoever asks), from one client, from one network
        // (an IPv4 /24, an IPv6 /48), and in all, of which a fifth is kept for newcomers (a
        // recipient and a network that have not asked within the hour), so a flood from many
        // addresses does not stop everyone else's sign-up.
        int codesPerRecipient = 10;
        int codesPerClient = 50;
        int codesPerNetwork = 100;
        int codesPerHour = 1000;
        // Wall clock (ms since 1970) of codes, sessions, links, limits and usage days.
        std::function<qint64()> clock;
    };

    // The rules of e-mail codes and sign-in attempts.
    static constexpr qint64 codeLifetimeMs = 10 * 60 * 1000;
    static constexpr int codeTries = 5;
    static constexpr qint64 codeGapMs = 60 * 1000;
    static constexpr int loginTries = 20;
    static constexpr int loginTriesFromOneAddress = 60;
    static constexpr qint64 loginWindowMs = 15 * 60 * 1000;
    static constexpr qint64 linkLifetimeMs = 10 * 60 * 1000;
    static constexpr int openLinksPerAccount = 5;
    static constexpr int maxBundleBytes = 8 * 1024;
    static constexpr int maxRequestBytes = 32 * 1024;
    static constexpr qint64 oauthStateLifetimeMs = 10 * 60 * 1000;

    explicit CloudServer(Options options, QObject *parent = nullptr);
    ~CloudServer() override;

    bool start(QString *error);
    CloudStore &store() { return *m_store; }

    // Whether a request path belongs to this service.
    static bool owns(QByteArrayView path);
    // On the listener's thread, before a request is handed to this service's: e-mail code
    // requests past what a client or its network may try in an hour are refused there, so a
    // flood never waits for this thread, and the first of a network in the hour goes ahead of
    // every other request waiting for it.
    enum class Turn { refused, first, queued };
    Turn triage(const HttpHead &head);
    // Runs `call` on this service's thread, a `first` one before those queued; never once the
    // service is gone.
    void post(std::function<void()> call, Turn turn);
    qint64 bodyLimit(const QByteArray &method, const QByteArray &path) const;
    // Before a body is read: the route and, for the model service, the session decide.
    HttpAdmission admit(const HttpRequest &head);
    void handle(const HttpRequest &request, std::shared_ptr<HttpReply> responder);

    // The domain of the addresses made for accounts whose provider gave no usable address.
    static constexpr char syntheticDomain[] = "accounts.ondrava.invalid";
    // Trimmed and lower-cased; empty when it is no deliverable address.
    static QString normalEmail(const QString &email);
    // The network a client (as the listener names it) belongs to: its IPv4 /24, or its IPv6
    // /48 (its own network when that is wider).
    static QString networkOf(const QString &client);

private:
    struct Call;
    void route(Call &call);
    void sendCode(Call &call);
    void lookup(Call &call);
    void prelogin(Call &call);
    void login(Call &call);
    void loginWithCode(Call &call);
    void registerOrReset(Call &call, bool reset);
    void readAccount(Call &call);
    void changePassword(Call &call);
    void logout(Call &call);
    void deleteAccount(Call &call);
    void revokeDevice(Call &call);
    void putBundle(Call &call);
    void createLink(Call &call);
    void listLinks(Call &call);
    void linkById(Call &call, const QString &id);
    void oauth(Call &call);
    void signInWith(Call &call, const QString &provider, const IdTokenVerifier::Claims &claims, const QString &device);
    void appleCallback(Call &call);
    void aiUsage(Call &call);
    void aiForward(Call &call, const QString &path);
    QString today() const;

    // True when `result` is ok; otherwise answers the call: `status` and `error` for the
    // expected `refusal`, a server error for anything else.
    bool succeeded(Call &call, CloudStore::Result result, CloudStore::Result refusal, int status, const char *error);
    bool authenticate(Call &call);
    // The request's "email" as a normal address; none, with the call answered, when it is
    // missing, or `fieldsPresent` is false (both bad_request), or it is no address (bad_email).
    std::optional<QString> requestEmail(Call &call, bool fieldsPresent = true);
    // Whether an account has the address in the request's "email"; none, with the call
    // answered, when the address is missing or malformed or the store fails.
    std::optional<bool> namedAccount(Call &call, CloudStore::Account *account);
    // The account of the call's session; false, with the call answered, when it is gone or
    // cannot be read.
    bool sessionAccount(Call &call, CloudStore::Account *account);
    // Counts one password try against `limitKey`; false, with the call answered, once the tries
    // are used up or the count cannot be stored.
    bool countLoginTry(Call &call, const QString &limitKey);
    // Spends one e-mail code for `purpose`; false, with the call answered, when it is malformed
    // or wrong, its tries are used up or the store fails.
    bool usedCode(Call &call, const QString &address, const QString &purpose, const QString &code);
    void answerSession(Call &call, const QString &account, const QString &device, bool created);
    nlohmann::json userJson(const CloudStore::Account &account) const;
    void storageFailed(Call &call);
    qint64 now() const;

    Options m_options;
    std::unique_ptr<CloudStore> m_store;
    CloudMail *m_mail = nullptr;
    IdTokenVerifier *m_verifier = nullptr;
    AiProxy *m_ai = nullptr;
    ClientRateLimit m_callbacks;
    // Code requests tried an hour, by client and by network, and the networks that asked.
    ClientRateLimit m_codeTriesByClient;
    ClientRateLimit m_codeTriesByNetwork;
    ClientRateLimit m_codeNetworks;
    // Calls handed over from the listener's threads, those ahead apart.
    std::mutex m_callsMutex;
    std::deque<std::function<void()>> m_firstCalls;
    std::deque<std::function<void()>> m_calls;
    void customEvent(QEvent *event) override;
};
