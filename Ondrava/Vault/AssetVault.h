#pragma once

#include "AssetModels.h"
#include "SecureBytes.h"

#include <QCoroTask>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <variant>

class OwnerAuthenticator;
class SecretStore;

// The process's one vault: the unwrapped vault keys while unlocked, nothing while locked.
// Keys live in locked memory and are wiped on every lock, idle lock and exit. Argon2id runs
// on a worker thread; the vault's state changes on the GUI thread only.
class AssetVault : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool unlocked READ holdsKeys NOTIFY keysChanged)
    Q_PROPERTY(bool quickUnlockReady READ hasQuickUnlockCopy NOTIFY quickUnlockChanged)

public:
    // Milliseconds since 1970 (UTC).
    using Clock = std::function<qint64()>;
    using Keys = std::map<QString, std::shared_ptr<const SecureBytes>>;
    struct VaultRecord
    {
        QString key;
        QString sealed;
        bool operator==(const VaultRecord &) const = default;
    };
    // Stores the records (all in one save); false when the store refused.
    using StoreRecords = std::function<bool(const QList<VaultRecord> &)>;

    struct Value { QString text; };
    struct Locked {};
    struct OtherKey {};
    struct Unreadable {};
    using Reveal = std::variant<Value, Locked, OtherKey, Unreadable>;

    enum class Outcome { done, wrongPassword, locked, storeFailed };

    // Stored keys: they keep the word "biometric" of earlier releases.
    static constexpr const char *quickUnlockKey = "assets.biometric";
    static constexpr const char *quickUnlockFallbackKey = "assets.biometric.fallback";
    static constexpr const char *keyringService = "ai.ondrava.assets.vault";
    static constexpr const char *keyringAccount = "keyring";

    struct Deps
    {
        // Seconds without use after which the keys are dropped.
        double idleSeconds = 120;
        // None: the system's clock.
        Clock clock;
        // The owner check of quick unlock; none offers no quick unlock.
        std::shared_ptr<OwnerAuthenticator> owner;
        // The keyring, where turning quick unlock off removes what an older version left.
        std::shared_ptr<SecretStore> secrets;
        // Whether revealing a secret is refused now; none never refuses.
        std::function<bool()> revealBlocked;
    };

    explicit AssetVault(Deps deps, QObject *parent = nullptr);
    ~AssetVault() override;

    bool revealBlocked() const { return m_revealBlocked && m_revealBlocked(); }

    // Applies the idle lock, then answers whether keys are held.
    bool isUnlocked();
    bool holdsKeys() const { return !m_keys.empty(); }
    std::optional<QString> activeId() const { return m_activeId; }
    const Keys &keys() const { return m_keys; }

    // A new vault key under the password. The keys are installed only once `storeRecords`
    // has stored the new record: a key whose record was lost would lose what it seals.
    QCoro::Task<Outcome> setUp(QString password, StoreRecords storeRecords);
    // Tries every record (oldest first); wrongPassword when none opens, the vault unchanged.
    QCoro::Task<Outcome> unlock(QString password, QList<VaultRecord> records);
    void installKeys(Keys keys);
    void lock();
    // Wraps every held key under the new password and stores them in one save. Locked when
    // no key is held (the caller unlocks first); nothing is stored unless all keys wrapped.
    QCoro::Task<Outcome> rewrapKeys(QString newPassword, StoreRecords storeRecords);
    void touch();

    std::optional<QString> sealFieldValue(const QString &fieldUid, const QString &value);
    Reveal reveal(const QString &fieldUid, const QString &sealed);
    AssetFieldMeta passwordMeta(const QString &value) const;

    // Quick unlock: a copy of the keys sealed under a random per-process key, opened after the
    // owner authenticates. It never leaves memory and ends with the process.
    bool quickUnlockAvailable() const;
    bool hasQuickUnlockCopy() const { return !m_quickCopy.isEmpty(); }
    QCoro::Task<bool> enableQuickUnlock(Keys keys);
    void disableQuickUnlock();
    QCoro::Task<std::optional<Keys>> loadQuickUnlockKeys(QString reason);

signals:
    void keysChanged();
    // Every lock: by hand, idle or quick-unlock switch; screens hide what they revealed.
    void lockedNow();
    void quickUnlockChanged();

private:
    void setKeys(Keys keys, std::optional<QString> activeId);
    void armIdleTimer();
    void keepQuickCopy();

    double m_idleSeconds;
    Clock m_clock;
    std::function<bool()> m_revealBlocked;
    Keys m_keys;
    std::optional<QString> m_activeId;
    qint64 m_lastUse = std::numeric_limits<qint64>::min();
    QTimer m_idleTimer;
    std::shared_ptr<OwnerAuthenticator> m_authenticator;
    std::shared_ptr<SecretStore> m_secretStore;
    SecureBytes m_processKey;
    QByteArray m_quickCopy;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};
