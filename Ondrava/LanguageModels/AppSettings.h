#pragma once

#include "ProviderCatalog.h"
#include "ProviderMigration.h"
#include "LLMTypes.h"
#include "ScanRoute.h"
#include "SecretStore.h"
#include "ServiceKeys.h"
#include "ToolPolicy.h"

#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QSet>
#include <QString>
#include <QVariant>

class QThreadPool;

#include <functional>
#include <optional>

class AppDefaults;

// A service key by account ("provider.<id>.key"), from the model services' keys
// (`ServiceKeys`): never a keyring call on the GUI thread.
KeyringRead keyringRead(const QString &account);

// What the model screens show of one service.
struct ProviderState
{
    bool hasKey = false;
    QString model;
    QString baseURL;
    QMap<QString, Caps> caps;
};

struct PersonalityPreset
{
    const char *label;
    const char *text;
};

// The user's settings: one observable object for the whole process, over the user defaults.
// Every property is read once at construction and written back to its key on assignment.
// The static operations read the user defaults and the service keys and serve the model
// clients at every request; the keys come from `ServiceKeys`, read off the GUI thread.
class AppSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY hasApiKeyChanged)
    Q_PROPERTY(QString baseURL READ baseURL WRITE setBaseURL NOTIFY baseURLChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QString assistantName READ assistantName WRITE setAssistantName NOTIFY assistantNameChanged)
    Q_PROPERTY(QString userName READ userName WRITE setUserName NOTIFY userNameChanged)
    Q_PROPERTY(QString personality READ personality WRITE setPersonality NOTIFY personalityChanged)
    Q_PROPERTY(int avatar READ avatar WRITE setAvatar NOTIFY avatarChanged)
    Q_PROPERTY(double monthlyBudget READ monthlyBudget WRITE setMonthlyBudget NOTIFY monthlyBudgetChanged)
    Q_PROPERTY(bool vaultLock READ vaultLock WRITE setVaultLock NOTIFY vaultLockChanged)
    Q_PROPERTY(bool autoSpeak READ autoSpeak WRITE setAutoSpeak NOTIFY autoSpeakChanged)
    // null while nothing was probed for the model that reads images
    Q_PROPERTY(QVariant visionSupported READ visionSupportedValue WRITE setVisionSupportedValue NOTIFY visionSupportedChanged)
    Q_PROPERTY(QVariantMap policies READ policiesValue WRITE setPoliciesValue NOTIFY policiesChanged)
    Q_PROPERTY(bool onboarded READ onboarded WRITE setOnboarded NOTIFY onboardedChanged)
    Q_PROPERTY(bool pushBriefing READ pushBriefing WRITE setPushBriefing NOTIFY pushBriefingChanged)
    Q_PROPERTY(bool proactiveCare READ proactiveCare WRITE setProactiveCare NOTIFY proactiveCareChanged)
    Q_PROPERTY(bool aiConsent READ aiConsent WRITE setAiConsent NOTIFY aiConsentChanged)
    Q_PROPERTY(QString appearance READ appearance WRITE setAppearance NOTIFY appearanceChanged)
    Q_PROPERTY(bool usageStats READ usageStats WRITE setUsageStats NOTIFY usageStatsChanged)
    Q_PROPERTY(QString activeProvider READ activeProvider WRITE setActiveProvider NOTIFY activeProviderChanged)
    // empty while none is set
    Q_PROPERTY(QString visionFallback READ visionFallbackText WRITE setVisionFallbackText NOTIFY visionFallbackChanged)
    Q_PROPERTY(QString visionFallbackModel READ visionFallbackModel WRITE setVisionFallbackModel NOTIFY visionFallbackModelChanged)
    Q_PROPERTY(QString searchFallback READ searchFallbackText WRITE setSearchFallbackText NOTIFY searchFallbackChanged)
    Q_PROPERTY(int providerRevision READ providerRevision NOTIFY providerRevisionChanged)
    Q_PROPERTY(int customCount READ customCount NOTIFY customsChanged)

public:
    explicit AppSettings(QObject *parent = nullptr);
    ~AppSettings() override;

    // ---- process-wide
    static AppDefaults &sharedDefaults();
    static QString keyringService();
    static const QMap<QString, QString> &legacyAssistantNames();
    static const QSet<QString> &defaultAssistantNames();
    static const QList<PersonalityPreset> &personalityPresets();
    // 1-based preset number of a personality text in either language, or none.
    static std::optional<int> presetIndex(const QString &text);
    static QString presetText(const QString &text, const QString &language);

    // ---- general settings
    QString assistantName() const { return m_assistantName; }
    void setAssistantName(const QString &value);
    QString userName() const { return m_userName; }
    void setUserName(const QString &value);
    QString personality() const { return m_personality; }
    void setPersonality(const QString &value);
    int avatar() const { return m_avatar; }
    void setAvatar(int value);
    double monthlyBudget() const { return m_monthlyBudget; }
    void setMonthlyBudget(double value);
    bool vaultLock() const { return m_vaultLock; }
    void setVaultLock(bool value);
    bool autoSpeak() const { return m_autoSpeak; }
    void setAutoSpeak(bool value);
    QMap<QString, QString> policies() const { return m_policies; }
    void setPolicies(const QMap<QString, QString> &value);
    bool onboarded() const { return m_onboarded; }
    void setOnboarded(bool value);
    bool pushBriefing() const { return m_pushBriefing; }
    void setPushBriefing(bool value);
    bool proactiveCare() const { return m_proactiveCare; }
    void setProactiveCare(bool value);
    bool aiConsent() const { return m_aiConsent; }
    void setAiConsent(bool value);
    QString appearance() const { return m_appearance; }
    void setAppearance(const QString &value);
    bool usageStats() const { return m_usageStats; }
    void setUsageStats(bool value);

    // The approval policy of a tool: the user's override when valid, else its risk's default.
    Policy policy(const QString &toolName, Risk risk) const;

    // ---- mirror of the active service
    bool hasApiKey() const { return m_hasApiKey; }
    QString baseURL() const { return m_baseURL; }
    void setBaseURL(const QString &value);
    QString model() const { return m_model; }
    void setModel(const QString &value);
    std::optional<bool> visionSupported() const { return m_visionSupported; }
    void setVisionSupported(std::optional<bool> value);

    // ---- service settings
    QString activeProvider() const { return m_activeProvider; }
    void setActiveProvider(const QString &id);
    QList<CustomProvider> customs() const { return m_customs; }
    void setCustoms(const QList<CustomProvider> &value);
    int customCount() const { return int(m_customs.size()); }
    std::optional<QString> visionFallback() const { return m_visionFallback; }
    void setVisionFallback(const std::optional<QString> &id);
    QString visionFallbackModel() const { return m_visionFallbackModel; }
    void setVisionFallbackModel(const QString &model);
    std::optional<QString> searchFallback() const { return m_searchFallback; }
    void setSearchFallback(const std::optional<QString> &id);
    int providerRevision() const { return m_providerRevision; }
    // Bumps the revision after a change made elsewhere (keys erased through sync).
    void bumpProviderRevision();

    // Called after changes that may change which service answers or searches.
    std::function<void()> onProvidersChanged;

    // ---- service settings, static: any thread, always the stored state
    static QString storedActive();
    static QList<CustomProvider> loadCustoms();
    static std::optional<Provider> providerById(const QString &id);
    static LLMConfig llmConfig(const QString &id, const std::optional<QString> &model = std::nullopt);
    // The same without the key: what the settings show, which never reads a secret.
    static LLMConfig llmSettings(const QString &id, const std::optional<QString> &model = std::nullopt);
    // The same, after the keys it needs were read off the GUI thread: for every request.
    static QCoro::Task<LLMConfig> loadConfig(QString id, std::optional<QString> model = std::nullopt);
    static QCoro::Task<LLMConfig> loadVisionConfig();
    // Reads every service key not known yet, off the GUI thread.
    static QCoro::Task<void> loadKeys();
    static std::optional<QString> storedValue(const QString &field, const QString &id);
    static void storeModel(const QString &id, const QString &model);
    // Whether the service's key exists; asks the keyring only whether the item is there.
    static bool hasKey(const QString &id);
    // True only when the keyring answered that the key is not there; a keyring that is locked
    // or not answered yet says nothing, so no setting may change because of it.
    static bool keyMissing(const QString &id);
    // An empty text deletes. False when the keyring refused; what it held is then unchanged.
    static bool storeKey(const QString &keyText, const QString &account);
    static QStringList keyringAccounts();
    static bool saveKey(const QString &id, const QString &keyText, bool fromSync);
    static bool deleteKey(const QString &id);
    // The keyring writes of saving a key: the account and its text ("" deletes), in order.
    // The first is the service's own account; the rest free older accounts it owned.
    using KeyWrites = QList<std::pair<QString, QString>>;
    static KeyWrites keyWrites(const QString &id, const QString &trimmedKey);
    // The settings that follow the keyring's answers to `keyWrites`; false when the service's
    // own write was refused.
    static bool keyWritten(const QString &id, const QString &trimmedKey, bool fromSync, const KeyWrites &writes,
                           const QList<bool> &accepted);
    // Any thread: the keyring's answer to each write, up to a refusal of the first.
    static QList<bool> writeKeys(const KeyWrites &writes);
    static void forgetLegacyOwners(const KeyWrites &writes, const QList<bool> &accepted);
    // The key of a service (empty when it has none), or none while it cannot be told.
    static std::optional<QString> exportKey(const QString &id);
    static QSet<QString> pendingKeyDeletions();
    static void clearPendingDeletion(const QString &id);
    static bool clearAllKeys();

    // ---- service choice for images, web search and scans
    static QMap<QString, Caps> caps(const QString &id);
    static std::optional<bool> visionCapability(const QString &id, const QString &model);
    static LLMConfig visionConfig();
    static std::optional<std::pair<Provider, LLMConfig>> searchProvider();
    static QList<ScanRoute::Pick> scanCandidates();
    static std::optional<QString> knownServiceId(const QString &id);
    void updateCaps(const QString &id, const QString &model, std::optional<bool> vision,
                    std::optional<bool> search, const QDateTime &time);

    // ---- migration of the older single-service settings
    using KeyReader = std::function<KeyringRead(const QString &account)>;
    static void migrateProviders(const KeyReader &readKey);
    static void ensureMigrated();
    void reload();
    bool migratedLoaded() const { return m_migratedLoaded; }

    // ---- service settings, main thread
    QList<Provider> allProviders() const;
    std::optional<Provider> provider(const QString &id) const;
    ProviderState llmConfigFor(const QString &id) const;
    // False when the keyring refused the key; nothing else changed then.
    Q_INVOKABLE bool saveProvider(const QString &id, const QString &keyText, bool fromSync = false);
    // The same for the interface: the keyring, which may hold its caller while it asks to be
    // unlocked, is written on a worker thread, `writer` when given (writes queued there land
    // in the order asked).
    QCoro::Task<bool> saveProviderKey(QString id, QString keyText, bool fromSync = false,
                                      QThreadPool *writer = nullptr);
    Q_INVOKABLE void saveModel(const QString &id, const QString &model);
    Q_INVOKABLE void saveBase(const QString &id, const QString &baseURL);
    Q_INVOKABLE QString addCustom(const QString &name, const QString &baseURL);
    Q_INVOKABLE bool renameCustom(const QString &id, const QString &name);
    Q_INVOKABLE void removeCustom(const QString &id);
    void refreshActive();

signals:
    void hasApiKeyChanged();
    void baseURLChanged();
    void modelChanged();
    void assistantNameChanged();
    void userNameChanged();
    void personalityChanged();
    void avatarChanged();
    void monthlyBudgetChanged();
    void vaultLockChanged();
    void autoSpeakChanged();
    void visionSupportedChanged();
    void policiesChanged();
    void onboardedChanged();
    void pushBriefingChanged();
    void proactiveCareChanged();
    void aiConsentChanged();
    void appearanceChanged();
    void usageStatsChanged();
    void activeProviderChanged();
    void customsChanged();
    void visionFallbackChanged();
    void visionFallbackModelChanged();
    void searchFallbackChanged();
    void providerRevisionChanged();

private:
    QVariant visionSupportedValue() const;
    void setVisionSupportedValue(const QVariant &value);
    QVariantMap policiesValue() const;
    void setPoliciesValue(const QVariantMap &value);
    QString visionFallbackText() const { return m_visionFallback.value_or(QString()); }
    void setVisionFallbackText(const QString &id);
    QString searchFallbackText() const { return m_searchFallback.value_or(QString()); }
    void setSearchFallbackText(const QString &id);
    void setHasApiKey(bool value);
    void bumpRevision();
    void providersChanged();
    void watchActivation();
    void loadGeneral();

    bool m_hasApiKey = false;
    QString m_baseURL;
    QString m_model;
    QString m_assistantName;
    QString m_userName;
    QString m_personality;
    int m_avatar = 0;
    double m_monthlyBudget = 0;
    bool m_vaultLock = false;
    bool m_autoSpeak = false;
    std::optional<bool> m_visionSupported;
    QMap<QString, QString> m_policies;
    bool m_onboarded = false;
    bool m_pushBriefing = true;
    bool m_proactiveCare = true;
    bool m_aiConsent = false;
    QString m_appearance = QStringLiteral("system");
    bool m_usageStats = true;
    QString m_activeProvider;
    QList<CustomProvider> m_customs;
    std::optional<QString> m_visionFallback;
    QString m_visionFallbackModel;
    std::optional<QString> m_searchFallback;
    int m_providerRevision = 0;
    bool m_reloading = false;
    QList<QMetaObject::Connection> m_migrationObservers;
    bool m_migratedLoaded = true;
};
