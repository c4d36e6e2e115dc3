#pragma once

#include "LLMTypes.h"
#include "ProviderCatalog.h"
#include "ProviderMigration.h"
#include "ScanRoute.h"
#include "ServiceKeys.h"

#include <QMap>
#include <QString>

#include <qcoro/qcorotask.h>

#include <functional>
#include <optional>
#include <utility>

class AppDefaults;

// What the stored service settings say: which service answers, reads images, searches and
// reads scans, with which model, address and key. Reads the user defaults and the service
// keys afresh at every call, from any thread, so every request sees the settings as they are
// now; the older single-service settings are moved first.
class ConfigResolver
{
public:
    ConfigResolver(AppDefaults &defaults, ServiceKeys &keys);

    AppDefaults &defaults() const { return m_defaults; }
    ServiceKeys &keys() const { return m_keys; }

    // ---- the stored services
    QString storedActive() const;
    QList<CustomProvider> loadCustoms() const;
    std::optional<Provider> providerById(const QString &id) const;
    // The built-in services and the user's own.
    QStringList serviceIds() const;
    // A user-added service as a catalogue row.
    static Provider customRow(const CustomProvider &custom);
    std::optional<QString> storedValue(const QString &field, const QString &id) const;
    std::optional<QString> knownServiceId(const QString &id) const;

    // ---- configurations
    LLMConfig llmConfig(const QString &id, const std::optional<QString> &model = std::nullopt) const;
    // The same without the key: what the settings show, which never reads a secret.
    LLMConfig llmSettings(const QString &id, const std::optional<QString> &model = std::nullopt) const;
    // The same, after the keys it needs were read off the GUI thread: for every request.
    QCoro::Task<LLMConfig> loadConfig(QString id, std::optional<QString> model = std::nullopt) const;
    QCoro::Task<LLMConfig> loadVisionConfig() const;
    // Reads every service key not known yet, off the GUI thread.
    QCoro::Task<void> loadKeys() const;

    // ---- service choice for images, web search and scans
    QMap<QString, Caps> caps(const QString &id) const;
    void storeCaps(const QString &id, const QMap<QString, Caps> &map) const;
    std::optional<bool> visionCapability(const QString &id, const QString &model) const;
    LLMConfig visionConfig() const;
    std::optional<std::pair<Provider, LLMConfig>> searchProvider() const;
    QList<ScanRoute::Pick> scanCandidates() const;

    // ---- migration of the older single-service settings
    using KeyReader = std::function<KeyringRead(const QString &account)>;
    bool migrated() const;
    void migrateProviders(const KeyReader &readKey) const;
    void ensureMigrated() const;

private:
    AppDefaults &m_defaults;
    ServiceKeys &m_keys;
};
