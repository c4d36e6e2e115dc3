#pragma once

#include "BundleDecision.h"
#include "CloudClient.h"
#include "LinkHandshake.h"
#include "OAuthSignIn.h"

#include "AsyncLock.h"
#include "ServiceKeys.h"
#include "Toasts.h"

#include <QFuture>
#include <QHash>
#include <QSet>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>

class AppDefaults;
class OwnerAuthenticator;
class QThreadPool;
class ServiceSettings;
#include "SyncEngine.h"

// The cloud account on this device: whether it is signed in, what the account and this
// device's sync circle say about each other, and every account operation. One object for
// the process, on the GUI thread; the screens read its properties.
class CloudAccount : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built once by the application container")
    Q_PROPERTY(bool configured READ isConfigured NOTIFY configuredChanged)
    Q_PROPERTY(SyncEngine *sync READ sync CONSTANT)
    Q_PROPERTY(QString email READ emailText NOTIFY emailChanged)
    Q_PROPERTY(bool signedIn READ signedIn NOTIFY emailChanged)
    Q_PROPERTY(QString displayEmail READ displayEmailText NOTIFY emailChanged)
    Q_PROPERTY(bool conflict READ conflict NOTIFY conflictChanged)
    Q_PROPERTY(bool expired READ expired NOTIFY expiredChanged)
    Q_PROPERTY(bool familyBlock READ familyBlock NOTIFY familyBlockChanged)
    Q_PROPERTY(bool passwordAccount READ passwordAccount NOTIFY methodsChanged)
    Q_PROPERTY(bool needsPassword READ needsPassword NOTIFY needsPasswordChanged)
    Q_PROPERTY(QString syncStartError READ syncStartError NOTIFY syncStartErrorChanged)
    Q_PROPERTY(QString keyProblem READ keyProblem NOTIFY keyProblemChanged)
    Q_PROPERTY(bool linkWaiting READ linkWaiting NOTIFY linkWaitChanged)
    Q_PROPERTY(QString linkSas READ linkSas NOTIFY linkWaitChanged)
    Q_PROPERTY(QString linkConfirmCode READ linkConfirmCode NOTIFY linkWaitChanged)
    Q_PROPERTY(bool linkFailed READ linkFailed NOTIFY linkFailedChanged)
    Q_PROPERTY(QString allowedNotice READ allowedNotice NOTIFY allowedNoticeChanged)

public:
    // This device's open link request.
    struct LinkWait
    {
        QString id;
        QString sas;
        qint64 expiresAt = 0; // milliseconds since 1970
        friend bool operator==(const LinkWait &, const LinkWait &) = default;
    };

    // Thrown by the sign-out when the other devices could not be told that this one leaves.
    struct LeaveNotSent : std::runtime_error
    {
        LeaveNotSent() : std::runtime_error("departure not announced") {}
    };

    // What the account needs of the sync circles beyond the personal engine's own calls;
    // the container fills them. Unset ones do nothing (a device without a family circle).
    struct Deps
    {
        // Tells the circle this device leaves, within the limit; true when it was sent.
        std::function<QCoro::Task<bool>(int limitMs)> announceLeave;
        // Erases this device's records (after sync was turned off).
        std::function<QCoro::Task<void>()> eraseRecords;
        std::function<bool()> inFamily;
        // Family sharing, when it is attached. Sign-out takes this device alone out of the
        // family circle (never throws); before joining the account's own sync the family is
        // left keeping a copy and the leave is not passed on, before deleting the account it
        // is left keeping a copy (both throw: nothing further happens).
        std::function<QCoro::Task<void>()> leaveFamilyHere;
        std::function<QCoro::Task<void>()> leaveFamilyKeepingCopy;
        std::function<QCoro::Task<void>()> leaveFamily;
        // Milliseconds since 1970.
        std::function<qint64()> clock;
        // The pause between link polls and between the passes after an allow.
        std::function<QCoro::Task<void>(int ms)> sleep;
        // The keyring items of the token and the wrap key; the model services' keys unless
        // given (two devices in one test process each keep their own).
        std::function<QCoro::Task<KeyringRead>(QString account)> readSecret;
        std::function<bool(QString account, QString text)> writeSecret;
        // Where the account and the pages QML makes over it say how an operation went.
        Toasts *toasts = &Toasts::none();
        // The provider steps of Apple and Google sign-in; none offers neither.
        OAuthSignIn *oauth = nullptr;
        // The owner check, for the link prompt QML makes over this account.
        std::shared_ptr<OwnerAuthenticator> owner;
    };

    // Keys of the user defaults and the keyring.
    static constexpr char wrapAccount[] = "cloud.wrap";
    static constexpr char serviceId[] = "ondrava_cloud";
    // The synthetic addresses of accounts made through Apple or Google.
    static constexpr char syntheticDomain[] = "@accounts.ondrava.invalid";

    // `keys` hold the cloud service's key (the session's token) and the wrapping key;
    // `settings`, when given, are told of the service's key and may switch to it.
    CloudAccount(ServiceSettings *settings, ServiceKeys &keys, SyncEngine *sync, CloudClient client,
                 AppDefaults &defaults, Deps deps, QObject *parent = nullptr);
    ~CloudAccount() override;

    const CloudClient &client() const { return m_client; }
    // A new service address (the setting changed).
    void setClient(CloudClient client);
    SyncEngine *sync() const { return m_sync; }
    OAuthSignIn *oauth() const { return m_oauth; }
    const std::shared_ptr<OwnerAuthenticator> &ownerAuthenticator() const { return m_ownerAuthenticator; }
    // The window's toasts, for the account's pages too.
    Toasts &toasts() const { return *m_deps.toasts; }

    bool isConfigured() const { return m_client.isConfigured(); }
    std::optional<QString> email() const { return m_email; }
    QString emailText() const { return m_email.value_or(QString()); }
    bool signedIn() const { return m_email.has_value(); }
    QString displayEmailText() const { return m_email ? displayEmail(*m_email) : QString(); }
    bool conflict() const { return m_conflict; }
    bool expired() const { return m_expired; }
    bool familyBlock() const { return m_familyBlock; }
    QStringList methods() const { return m_methods; }
    bool passwordAccount() const { return isPasswordAccount(m_methods); }
    bool needsPassword() const { return m_needsPassword; }
    QString syncStartError() const { return m_syncStartError; }
    QString keyProblem() const { return m_keyProblem; }
    bool linkWaiting() const { return m_linkWait.has_value(); }
    QString linkSas() const { return m_linkWait ? m_linkWait->sas : QString(); }
    QString linkConfirmCode() const { return m_pendingJoin ? m_pendingJoin->code : QString(); }
    // The six digits of the request this device is answering once both hellos are in; empty
    // before, and for any other request.
    QString linkCheck(const QString &id) const;
    bool linkFailed() const { return m_linkFailed; }
    // Other devices' open link requests this device has not answered, as the service listed
    // them (at most `shownLinkAsks`), and how many it listed.
    QList<CloudLinkAsk> linkAsks() const { return m_linkAsks; }
    int linkAskCount() const { return m_linkAskCount; }
    // The one request this device answers, the one its owner picked; none while it answers none.
    std::optional<CloudLinkAsk> linkRun() const;
    QString allowedNotice() const { return m_allowedNotice; }

    static bool isPasswordAccount(const QStringList &methods);
    static QString normalizedEmail(const QString &typed);
    static QString displayEmail(const QString &address);
    static QString keyFingerprint(const QByteArray &secret);
    // A device name fit for an alert: no control characters, at most 64 characters.
    static QString cleanDeviceName(const QString &name);

    // ---- state
    // `keys`: those of the password just typed; only their lock is kept, and the keys
    // themselves only until the check this sign-in starts has ended.
    void adopt(const CloudSession &session, const std::optional<CloudCrypto::Keys> &keys);
    void clear(bool expired);
    void setConflict(bool value);
    bool inFamily() const;
    enum class WrapRead { found, missing, unavailable };
    // What this device keeps of the password: the lock, or the wrap key of an earlier version.
    struct StoredWrap
    {
        WrapRead status = WrapRead::missing;
        std::optional<CloudCrypto::Lock> lock;
        std::optional<QByteArray> legacyWrap;
    };
    QCoro::Task<StoredWrap> storedWrapKey() const;
    void cancelLink();
    QCoro::Task<void> startSync(bool fresh, bool wait);

    // ---- sign-in
    QCoro::Task<void> signIn(QString email, QString password, bool wait);
    QCoro::Task<void> signInWithCode(QString email, QString code, bool wait);
    QCoro::Task<void> registerAccount(QString email, QString password, QString code, bool wait);
    QCoro::Task<void> resetPassword(QString email, QString password, QString code, bool wait);
    // After a social sign-in's exchange: adopts without a wrap key and starts the check.
    void adoptSocial(const CloudSession &session);

    // ---- management
    QCoro::Task<void> signOut(bool keepData, bool force);
    QCoro::Task<void> deleteAccount(std::optional<QString> password);
    QCoro::Task<void> changePassword(QString oldPassword, QString newPassword);
    QCoro::Task<std::optional<CloudUsage>> usage();
    QCoro::Task<void> revokeDevice(QString device);
    QCoro::Task<void> sendPendingRevokes();
    QCoro::Task<void> unlockSync(QString password);
    QCoro::Task<void> resolveConflict(bool useAccount);

    // ---- the check, its runner and its starters
    QCoro::Task<void> refresh(bool fresh);
    QCoro::Task<void> serialized(std::function<QCoro::Task<void>()> check);
    QCoro::Task<void> resume();
    // After each pass of the personal circle: the account's bundle is read, and a newer epoch or
    // another key than this device's (a key change the relay may hide) starts the whole check.
    void checkAfterPass();
    QCoro::Task<bool> bundleMovedOn();
    QCoro::Task<void> retrySyncStart();
    QCoro::Task<void> rebuildCircle();
    QCoro::Task<void> leaveFamilyAndJoin();

    // ---- the bundle
    QCoro::Task<void> publishFingerprint(qint64 expectedRev, QByteArray key);
    QCoro::Task<void> publishSealedKey(qint64 expectedRev, QByteArray key, CloudCrypto::Lock lock);
    QCoro::Task<void> reconcileFingerprint(bool mayCreate, std::optional<QString> bundle, qint64 bundleRev, bool retry);
    QCoro::Task<void> reconcileSealed(bool mayCreate, std::optional<QString> bundle, qint64 bundleRev,
                                      CloudCrypto::Lock lock, bool retry);
    // The highest epoch of the account's bundle this device has seen: an older one is refused.
    qint64 highestEpoch() const;
    void noteEpoch(qint64 epoch);
    // A bundle older than one this device saw for the account: of an earlier epoch, or of
    // version 1 once a version-2 one was seen.
    bool isRollback(const CloudCrypto::BundleInfo &info) const;
    void forgetPasswordKeys();
    // This device's key as it seals it for the account at `epoch`: itself as the publisher, and
    // its signature over the bundle.
    CloudCrypto::BundleContent ownContent(qint64 epoch, const QByteArray &key);
    // Who put the key the account went on to there, as this device's list of its circle's devices
    // knows them: a listed device's signature, a device removed from the circle, or nobody it can
    // tell (no signature, or a device it does not list).
    enum class Publisher { listed, removed, unknown };
    Publisher publisherOf(const CloudCrypto::BundleContent &content);
    // A key of the account this device does not follow on its own (see `publisherOf`): the one it
    // held back last, so that it is not asked for the password again at every pass.
    void holdBack(Publisher publisher, const QString &fingerprint);
    // Says so again when `fingerprint` is the key held back; `isHeld` only tells.
    bool heldBack(const QString &fingerprint);
    bool isHeld(const QString &fingerprint);

    // ---- device links
    QCoro::Task<void> requestLink(QString fingerprint);
    QCoro::Task<void> retryLink();
    // The new device's answer to the confirmation code: joins only when both codes agreed.
    QCoro::Task<void> confirmLink(bool same);
    // Lists the open requests and, for the request this device answers, reads the other
    // device's hello; answers none by itself.
    QCoro::Task<void> refreshLinkAsks();
    // The owner picked this request as the one they started on another device: this device
    // answers it with its hello, the one run it takes part in until that is allowed, denied,
    // too old or failed. Throws LinkBusy while another run is on; a request it answered once
    // is never answered again.
    QCoro::Task<void> takeLinkAsk(CloudLinkAsk ask);
    // Throws LinkNotReady until both devices show the check digits of the run.
    QCoro::Task<void> allowLink(CloudLinkAsk ask);
    // Ends the run when it is this request's, and withdraws the request at the service.
    QCoro::Task<void> denyLink(CloudLinkAsk ask);
    Q_INVOKABLE void dismissAllowedNotice();
    // The device just allowed shows other digits: the circle's key changes at once and that
    // device is removed.
    QCoro::Task<void> reportLinkMismatch();
    // The same from the alert; a failure is told as a toast (the removal goes on later passes).
    Q_INVOKABLE void mismatchAfterAllow();

    // An allow asked before both devices had shown their check digits.
    struct LinkNotReady : std::runtime_error
    {
        LinkNotReady() : std::runtime_error("link not ready") {}
    };
    // A request picked while this device still answers another.
    struct LinkBusy : std::runtime_error
    {
        LinkBusy() : std::runtime_error("link run under way") {}
    };

    // Constants of the link wait.
    static constexpr int pollMs = 2000;
    static constexpr qint64 maxLinkWaitMs = 15 * 60 * 1000;
    static constexpr int leaveLimitMs = 15000;
    // Open requests listed for the owner to pick from; the count says how many there are.
    static constexpr int shownLinkAsks = 20;

signals:
    void configuredChanged();
    void emailChanged();
    void conflictChanged();
    void expiredChanged();
    void familyBlockChanged();
    void methodsChanged();
    void needsPasswordChanged();
    void syncStartErrorChanged();
    void keyProblemChanged();
    void linkWaitChanged();
    void linkFailedChanged();
    void linkAsksChanged();
    void allowedNoticeChanged();

private:
    QCoro::Task<void> leaveFamilyBeforeDeletion();
    // This device's link request: its one-time key, its hello and the commitment to it.
    struct LinkOffer
    {
        QByteArray privateKey;
        QByteArray helloText;
        QByteArray commitment;
    };
    struct PendingJoin
    {
        LinkPairing::Admission admission;
        QString code;
    };
    // Another device's request as this one answers it.
    struct LinkPeer
    {
        CloudLinkAsk ask;
        qint64 answeredAt = 0;
        QByteArray privateKey;
        QByteArray helloText;
        QByteArray commitment;
        std::optional<QByteArray> requesterHello;
        std::optional<LinkHello> requester;
        QString sas;
    };
    std::optional<LinkHello> ownHello(const QByteArray &publicKey) const;

    QCoro::Task<QString> token() const;
    QCoro::Task<KeyringRead> readSecret(QString account) const;
    void writeToken(const QString &text);
    void writeWrap(const QString &text);
    QString device() const;
    qint64 now() const;
    QCoro::Task<void> sleep(int ms) const;
    QCoro::Task<void> adoptAndStart(CloudSession session, std::optional<CloudCrypto::Keys> keys, bool fresh, bool wait);
    // Registers, or resets the password, under a mailed code with keys derived from a new
    // password, and signs in with them.
    QCoro::Task<void> setNewPassword(QString email, QString password, QString code, bool reset, bool wait);
    QCoro::Task<void> pollLink(quint64 generation, QString id, LinkOffer offer, QString fingerprint, qint64 expiresAt);
    QCoro::Task<void> finishLink(LinkPairing::Admission admission, QString fingerprint);
    QCoro::Task<void> syncAfterAllow();
    QCoro::Task<void> joinSecret(QByteArray secret, std::optional<DeviceAnchor> admitter = std::nullopt);
    QCoro::Task<void> startCircle(bool sealed, qint64 bundleRev, std::optional<CloudCrypto::Lock> lock);
    void agree(const QString &fingerprint, qint64 rev);
    void settle(BundleDecision::Action action, const BundleDecision::Inputs &in, qint64 bundleRev);
    std::optional<QString> localSecretFingerprint(QByteArray *secret) const;
    // What both bundle decisions weigh: the account's fingerprint, this device's (its secret
    // into `local`), and what was last agreed.
    BundleDecision::Inputs decisionInputs(std::optional<QString> remote, bool mayCreate, QByteArray *local) const;
    void dropPendingJoin();

    void setEmail(const std::optional<QString> &value);
    void setExpired(bool value);
    void setFamilyBlock(bool value);
    void setMethods(const QStringList &value);
    void setNeedsPassword(bool value);
    void setSyncStartError(const QString &value);
    void setKeyProblem(const QString &value);
    void setLinkWait(const std::optional<LinkWait> &value);
    void setLinkFailed(bool value);
    void setLinkAsks(const QList<CloudLinkAsk> &value);
    // The run is over: allowed, denied, too old, or its hello did not fit its commitment.
    void endLinkRun();
    void setAllowedNotice(const QString &value);

    ServiceSettings *m_settings = nullptr;
    ServiceKeys &m_keys;
    QPointer<SyncEngine> m_sync;
    std::shared_ptr<OwnerAuthenticator> m_ownerAuthenticator;
    QPointer<OAuthSignIn> m_oauth;
    CloudClient m_client;
    AppDefaults &m_defaults;
    Deps m_deps;
    AsyncLock m_running;
    // The keyring writes, in order; reads wait for what was queued before them.
    std::unique_ptr<QThreadPool> m_secretWriter;
    QFuture<void> m_secretsWritten;

    std::optional<QString> m_email;
    bool m_conflict = false;
    bool m_expired = false;
    bool m_familyBlock = false;
    QStringList m_methods;
    bool m_needsPassword = false;
    QString m_syncStartError;
    QString m_keyProblem;
    std::optional<LinkWait> m_linkWait;
    std::optional<LinkOffer> m_linkOffer;
    std::optional<PendingJoin> m_pendingJoin;
    // The one request this device answers, and every request it ever answered: none is
    // answered twice, so each run is one the owner started.
    std::optional<LinkPeer> m_linkRun;
    QSet<QString> m_answeredLinks;
    int m_linkAskCount = 0;
    // The password's keys from a sign-in or an unlock, for the one check that follows it.
    std::optional<CloudCrypto::Keys> m_passwordKeys;
    // The conflict was to be settled by the account's circle once the password was typed.
    bool m_useAccountOnUnlock = false;
    // And the owner chose so (a conflict settled by hand), rather than this device following a
    // key change the account went on to: the key is taken whoever put it there.
    bool m_accountChosen = false;
    bool m_checkingAfterPass = false;
    // The device of the last allowed link, for a mismatch reported after.
    QString m_allowedDevice;
    quint64 m_linkGeneration = 0;
    bool m_linkFailed = false;
    QList<CloudLinkAsk> m_linkAsks;
    QString m_allowedNotice;
};

// Points `held` at `account` and drops the connections `receiver` had to the account it held;
// false when it held `account` already. The caller connects to the new one.
bool repointAccount(QPointer<CloudAccount> &held, CloudAccount *account, QObject *receiver);
