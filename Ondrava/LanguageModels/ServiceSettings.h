#pragma once

#include "ConfigResolver.h"
#include "LLMTypes.h"
#include "ProviderCatalog.h"
#include "ProviderMigration.h"

#include <QMap>
#include <QMetaObject>
#include <QObject>
#include <QString>
#include <QVariant>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>

class QThreadPool;

// What the model screens show of one service.
struct ProviderState
{
    bool hasKey = false;
    QString model;
    QString baseURL;
    QMap<QString, Caps> caps;
};

// The model-service settings as the interface sees and edits them, on the GUI thread: which
// service answers, the user's own services, the fallbacks for images and web search, the
// probed capabilities, and a mirror of the active service (address, model, key, images). Reads
// and writes go through the config resolver and the service keys; requests use the resolver
// directly.
class ServiceSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool hasApiKey READ hasApiKey NOTIFY hasApiKeyChanged)
    // The keyring holding the keys is locked: they are there but cannot be read until it opens.
    Q_PROPERTY(bool keyringLocked READ keyringLocked NOTIFY keyringLockedChanged)
    Q_PROPERTY(QString model READ model WRITE setModel NOTIFY modelChanged)
    // null while nothing was probed for the model that reads images
    Q_PROPERTY(QVariant visionSupported READ visionSupportedValue WRITE setVisionSupportedValue NOTIFY visionSupportedChanged)
    Q_PROPERTY(QString activeProvider READ activeProvider WRITE setActiveProvider NOTIFY activeProviderChanged)

public:
    explicit ServiceSettings(ConfigResolver &configs, QObject *parent = nullptr);
    ~ServiceSettings() override;

    ConfigResolver &configs() const { return m_configs; }
    ServiceKeys &keys() const { return m_configs.keys(); }

    // ---- mirror of the active service
    bool hasApiKey() const { return m_hasApiKey; }
    bool keyringLocked() const { return m_keyringLocked; }
    // Asks the keyring to unlock (the desktop prompts the user).
    Q_INVOKABLE void unlockKeyring() { keys().unlockKeyring(); }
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
    std::optional<QString> visionFallback() const { return m_visionFallback; }
    void setVisionFallback(const std::optional<QString> &id);
    QString visionFallbackModel() const { return m_visionFallbackModel; }
    void setVisionFallbackModel(const QString &model);
    std::optional<QString> searchFallback() const { return m_searchFallback; }
    void setSearchFallback(const std::optional<QString> &id);
    // Bumps the revision after a change made elsewhere (keys erased through sync).
    void bumpProviderRevision();

    void updateCaps(const QString &id, const QString &model, std::optional<bool> vision,
                    std::optional<bool> search, const QDateTime &time);

    // ---- after the migration of the older single-service settings
    void reload();
    bool migratedLoaded() const { return m_migratedLoaded; }

    // ---- service operations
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
    void keyringLockedChanged();
    void baseURLChanged();
    void modelChanged();
    void visionSupportedChanged();
    void activeProviderChanged();
    void customsChanged();
    void visionFallbackChanged();
    void visionFallbackModelChanged();
    void searchFallbackChanged();
    void providerRevisionChanged();
    // After changes that may change which service answers or searches.
    void providersChanged();

private:
    QVariant visionSupportedValue() const;
    void setVisionSupportedValue(const QVariant &value);
    void setHasApiKey(bool value);
    void storeModel(const QString &id, const QString &model);
    void bumpRevision();
    void watchActivation();
    void migrateWithKnownKeys();

    ConfigResolver &m_configs;
    AppDefaults &m_defaults;
    bool m_hasApiKey = false;
    bool m_keyringLocked = false;
    QString m_baseURL;
    QString m_model;
    std::optional<bool> m_visionSupported;
    QString m_activeProvider;
    QList<CustomProvider> m_customs;
    std::optional<QString> m_visionFallback;
    QString m_visionFallbackModel;
    std::optional<QString> m_searchFallback;
    bool m_reloading = false;
    QList<QMetaObject::Connection> m_migrationObservers;
    bool m_migratedLoaded = true;
};
