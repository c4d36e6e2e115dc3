/*
 * Turns stored settings and keys into the configuration of one request, and picks the service for
 * chat, images, search and scans. A service is looked up in the built-in catalogue, then among the
 * user's own, and its stored values override the catalogue's. The methods that pick a service or
 * build a configuration first call ensureMigrated, which moves the older settings once under a
 * process-wide lock. The load coroutines read the keys first, then build the configuration with
 * the plain synchronous methods. No settings are cached here; the object holds only references to
 * the defaults and the keys, which must outlive it.
 */
#include "ConfigResolver.h"

#include "AppDefaults.h"
#include "AppLanguage.h"

#include <QSet>

#include <mutex>

#include <nlohmann/json.hpp>

namespace {

const QString kResolverFallbackActive = QStringLiteral("ark_plan");
const QString kCloudId = QString::fromUtf16(kCloudProviderId);

std::mutex &migrationLock()
{
    // One lock for all resolvers in the process, because separate instances may work on the same
    // defaults; the language makes its first initialisation thread-safe.
    static std::mutex lock;
    return lock;
}

QString resolverProviderKey(const QString &id, const char *field)
{
    return QStringLiteral("provider.%1.%2").arg(id, QLatin1String(field));
}

// JSON kept in the user defaults: written as bytes; a hand-edited file may hold it as text.
QByteArray storedData(const AppDefaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    // An absent value or one of another type counts as empty, which the callers treat as nothing
    // stored.
    return {};
}

std::optional<QString> resolverOptionalString(const AppDefaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    // Tells an absent setting from one stored as empty text: the first gives nullopt, the second
    // an empty string. storedValue, in contrast, treats both as unset.
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

bool resolverKeyReadable(SecretStore::Status status)
{
    // A key that is not there is a definite answer; with any other status a key might exist that
    // could not be read, and the migration must not go on as if there were none.
    return status == SecretStore::Status::ok || status == SecretStore::Status::notFound;
}

} // namespace

ConfigResolver::ConfigResolver(AppDefaults &defaults, ServiceKeys &keys)
    : m_defaults(defaults), m_keys(keys)
{
}

// ---------------------------------------------------------------- the stored services

QString ConfigResolver::storedActive() const
{
    // Must come before the read, because the migration is what writes provider_active for older
    // settings.
    ensureMigrated();
    const QString id = m_defaults.string(QStringLiteral("provider_active"));
    // An id that no longer names a service, such as a user-added one since removed, falls back
    // like an empty one.
    if (!id.isEmpty() && providerById(id))
        return id;
    return kResolverFallbackActive;
}

QList<CustomProvider> ConfigResolver::loadCustoms() const
{
    const QByteArray data = storedData(m_defaults, QStringLiteral("provider_customs"));
    if (data.isEmpty())
        return {};
    // A list that cannot be decoded counts as no user-added services, so the built-in ones keep
    // working.
    return CustomProvider::listFromJson(data).value_or(QList<CustomProvider>());
}

std::optional<Provider> ConfigResolver::providerById(const QString &id) const
{
    // The catalogue is asked first, so a user-added service with the id of a built-in one never
    // replaces it.
    if (auto row = Provider::find(id))
        return row;
    for (const CustomProvider &custom : loadCustoms()) {
        if (custom.id == id)
            return customRow(custom);
    }
    return std::nullopt;
}

Provider ConfigResolver::customRow(const CustomProvider &custom)
{
    Provider row;
    row.id = custom.id;
    row.name = custom.name;
    // A user-added service has one name; it fills both fields because llmSettings picks one of
    // them by the current language.
    row.nameEn = custom.name;
    row.baseURL = custom.baseURL;
    row.listModels = true;
    row.search = SearchKind::none;
    return row;
}

QStringList ConfigResolver::serviceIds() const
{
    QStringList ids;
    for (const Provider &row : Provider::catalog())
        ids << row.id;
    for (const CustomProvider &custom : loadCustoms())
        ids << custom.id;
    return ids;
}

std::optional<QString> ConfigResolver::storedValue(const QString &field, const QString &id) const
{
    // The field is the last part of the settings key: "model" for the service "ark_plan" reads
    // "provider.ark_plan.model". Empty text means unset, so the callers go on to the catalogue's
    // value.
    const QString text = m_defaults.string(QStringLiteral("provider.%1.%2").arg(id, field));
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

std::optional<QString> ConfigResolver::knownServiceId(const QString &id) const
{
    if (providerById(id))
        return id;
    return std::nullopt;
}

// ---------------------------------------------------------------- configurations

LLMConfig ConfigResolver::llmConfig(const QString &id, const std::optional<QString> &model) const
{
    // The settings come before the key: llmSettings may run the migration, which can write the
    // very key that is read next.
    LLMConfig config = llmSettings(id, model);
    const KeyringRead key = m_keys.read(ServiceKeys::account(id));
    config.apiKey = key.text;
    // Reported as locked only when the read itself failed as unavailable; a key that was simply
    // not found is not blamed on the keyring.
    config.keyringLocked = key.status == SecretStore::Status::unavailable && m_keys.keyringLocked();
    return config;
}

LLMConfig ConfigResolver::llmSettings(const QString &id, const std::optional<QString> &model) const
{
    ensureMigrated();
    const auto row = providerById(id);
    // The model is the first non-empty one of the caller's, the stored one and the catalogue
    // default. If the caller passes an empty string and "m1" is stored, the result is "m1". The
    // address goes the same way without a caller's value. An unknown id is no error: only stored
    // values are filled in, and the name is left as constructed.
    LLMConfig config;
    if (model && !model->isEmpty())
        config.model = *model;
    else if (auto stored = storedValue(QStringLiteral("model"), id))
        config.model = *stored;
    else if (row)
        config.model = row->defaultModel;
    if (auto stored = storedValue(QStringLiteral("base"), id))
        config.baseURL = *stored;
    else if (row)
        config.baseURL = row->baseURL;
    if (row)
        config.providerName = currentLanguage() == u"en" ? row->nameEn : row->name;
    return config;
}

QCoro::Task<void> ConfigResolver::loadKeys() const
{
    // The two accounts of the older settings are loaded as well, because the migration that
    // llmConfig or visionConfig may start afterwards reads them.
    QStringList accounts{QStringLiteral("api_key"), QStringLiteral("vision_key")};
    for (const QString &id : serviceIds())
        accounts << ServiceKeys::account(id);
    QCoro::Task<void> loading = m_keys.loadAll(accounts);
    co_await loading;
}

// The parameters are taken by value, so they live in the coroutine across the wait even if the
// caller's strings are gone. The resolver itself is not copied and must outlive the task.
QCoro::Task<LLMConfig> ConfigResolver::loadConfig(QString id, std::optional<QString> model) const
{
    QCoro::Task<void> loading = loadKeys();
    co_await loading;
    co_return llmConfig(id, model);
}

QCoro::Task<LLMConfig> ConfigResolver::loadVisionConfig() const
{
    QCoro::Task<void> loading = loadKeys();
    co_await loading;
    co_return visionConfig();
}

// ---------------------------------------------------------------- capabilities and service choice

QMap<QString, Caps> ConfigResolver::caps(const QString &id) const
{
    QMap<QString, Caps> result;
    const QByteArray data = storedData(m_defaults, resolverProviderKey(id, "caps"));
    if (data.isEmpty())
        return result;
    // Parsing without exceptions: malformed text gives a discarded value, which is not an object
    // and so ends as an empty result on the next check.
    const auto json = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!json.is_object())
        return result;
    for (auto it = json.begin(); it != json.end(); ++it) {
        const auto entry = Caps::fromJson(it.value());
        if (!entry)
            return {}; // undecodable as a whole: nothing was probed
        result.insert(QString::fromStdString(it.key()), *entry);
    }
    return result;
}

void ConfigResolver::storeCaps(const QString &id, const QMap<QString, Caps> &map) const
{
    // Replaces everything stored for the service. To change one model's entry, a caller has to
    // read the map with caps, alter it and store it whole.
    nlohmann::json json = nlohmann::json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        json[it.key().toStdString()] = it.value().toJson();
    m_defaults.setValue(resolverProviderKey(id, "caps"), QByteArray::fromStdString(json.dump()));
}

std::optional<bool> ConfigResolver::visionCapability(const QString &id, const QString &model) const
{
    const auto probed = caps(id);
    // A probed answer wins over the catalogue. An entry without a vision value does not count as
    // an answer, so the catalogue is still asked; nullopt at the end means unknown, not unable.
    if (const auto it = probed.constFind(model); it != probed.constEnd() && it->vision)
        return it->vision;
    if (const auto row = providerById(id)) {
        for (const ProviderModel &listed : row->models) {
            if (listed.id == model)
                return listed.vision;
        }
    }
    return std::nullopt;
}

LLMConfig ConfigResolver::visionConfig() const
{
    ensureMigrated();
    // A fallback that names no known service is ignored, and the active service reads the images.
    // An absent or empty fallback model is fine, since llmSettings then takes the service's own.
    if (const auto fallback = resolverOptionalString(m_defaults, QStringLiteral("vision_fallback"));
        fallback && providerById(*fallback))
        return llmConfig(*fallback, resolverOptionalString(m_defaults, QStringLiteral("vision_fallback_model")));
    return llmConfig(storedActive());
}

std::optional<std::pair<Provider, LLMConfig>> ConfigResolver::searchProvider() const
{
    ensureMigrated();
    // The order is the preference: the active service searches if it can, and the fallback is
    // tried only after it. A service without a key is passed over.
    QStringList candidates{storedActive()};
    if (const auto fallback = resolverOptionalString(m_defaults, QStringLiteral("search_fallback")))
        candidates.append(*fallback);
    for (const QString &id : std::as_const(candidates)) {
        const auto row = Provider::find(id); // user-added services never search
        if (!row)
            continue;
        const LLMConfig config = llmConfig(id);
        if (config.apiKey.isEmpty())
            continue;
        switch (row->search) {
        case SearchKind::none:
            continue;
        // Here support depends on the model, so only a stored probe that says true for the
        // configured model counts; no entry, or one without a search value, moves on to the next
        // candidate. The kinds below need no probe.
        case SearchKind::probe: {
            const auto probed = caps(id);
            const auto it = probed.constFind(config.model);
            if (it != probed.constEnd() && it->search == true)
                return std::make_pair(*row, config);
            continue;
        }
        case SearchKind::arkResponses:
        case SearchKind::kimiTools:
        case SearchKind::zhipuSearch:
            return std::make_pair(*row, config);
        }
    }
    return std::nullopt;
}

QList<ScanRoute::Pick> ConfigResolver::scanCandidates() const
{
    ensureMigrated();
    QList<ScanRoute::Pick> candidates;
    std::optional<QString> fallback;
    if (const auto stored = resolverOptionalString(m_defaults, QStringLiteral("vision_fallback"))) {
        // The id is kept only if the service is known, so the cloud check at the end never sees a
        // stale one.
        if ((fallback = knownServiceId(*stored))) {
            candidates.append(
                {*fallback,
                 llmConfig(*fallback, resolverOptionalString(m_defaults, QStringLiteral("vision_fallback_model"))).model});
        }
    }
    const QString active = storedActive();
    candidates.append({active, llmConfig(active).model});

    QList<ScanRoute::Pick> kept;
    QSet<QString> keptIds;
    // The first pick of a service wins. If the fallback and the active service are the same, it is
    // kept once, with the fallback's model. An id is noted only when its pick is kept, so if the
    // fallback's model is known not to read images, the same service may still enter with its
    // active model.
    for (const ScanRoute::Pick &pick : std::as_const(candidates)) {
        if (pick.id == kCloudId || keptIds.contains(pick.id))
            continue;
        if (m_keys.read(ServiceKeys::account(pick.id)).text.isEmpty())
            continue;
        // Only a definite false drops a pick; a model whose capability is unknown compares unequal
        // to false and stays.
        if (visionCapability(pick.id, pick.model) == false)
            continue;
        kept.append(pick);
        keptIds.insert(pick.id);
    }
    // A document photo goes to no service the user did not choose: the account's cloud
    // service only when it answers the chat or reads the images.
    const bool cloudChosen = active == kCloudId || fallback == kCloudId;
    // The loop above skips the cloud service wherever it stood, so it comes last here, and with
    // its catalogue default instead of a stored model.
    if (cloudChosen && m_keys.hasKey(kCloudId)) {
        const auto row = Provider::find(kCloudId);
        kept.append({kCloudId, row ? row->defaultModel : QString()});
    }
    return kept;
}

// ---------------------------------------------------------------- migration

bool ConfigResolver::migrated() const
{
    return m_defaults.boolean(QStringLiteral("providers_migrated"));
}

void ConfigResolver::ensureMigrated() const
{
    if (!migrated())
        migrateProviders([this](const QString &account) { return m_keys.read(account); });
}

// Moves the older single-service settings into the per-service layout. Keys are read through
// `readKey` but written to m_keys. The lock is not recursive and the flag is set only at the end,
// so nothing called from here may reach ensureMigrated: storedActive or llmConfig, for example,
// would lock again on the same thread.
void ConfigResolver::migrateProviders(const KeyReader &readKey) const
{
    AppDefaults &d = m_defaults;
    if (d.boolean(QStringLiteral("providers_migrated")))
        return;
    std::lock_guard guard(migrationLock());
    // Checked again under the lock, because another thread may have finished the migration while
    // this one waited.
    if (d.boolean(QStringLiteral("providers_migrated")))
        return;

    // Every read comes before the first write, so a refused read leaves everything as it was.
    const KeyringRead mainKey = readKey(QStringLiteral("api_key"));
    const KeyringRead visionKey = readKey(QStringLiteral("vision_key"));
    if (!resolverKeyReadable(mainKey.status) || !resolverKeyReadable(visionKey.status))
        return;

    ProviderMigration::Old old;
    old.baseURL = resolverOptionalString(d, QStringLiteral("base_url"));
    old.model = resolverOptionalString(d, QStringLiteral("model"));
    old.hasKey = !mainKey.text.isEmpty();
    old.visionBase = resolverOptionalString(d, QStringLiteral("vision_base"));
    old.visionModel = resolverOptionalString(d, QStringLiteral("vision_model"));
    old.hasVisionKey = !visionKey.text.isEmpty();
    const ProviderMigration::Result result = ProviderMigration::run(old);

    // Whether each target account has no key yet, so that a key already there is never
    // overwritten. Several results may name the same target; it is read once.
    QMap<QString, bool> freeSlot;
    for (const auto &target : {result.mainKeyTo, result.visionKeyTo, result.copyMainKeyTo}) {
        if (!target || freeSlot.contains(*target))
            continue;
        const KeyringRead existing = readKey(ServiceKeys::account(*target));
        // Returning here leaves the flag unset and nothing written, so the next ensureMigrated
        // tries again.
        if (!resolverKeyReadable(existing.status))
            return;
        freeSlot.insert(*target, existing.text.isEmpty());
    }

    d.setValue(QStringLiteral("provider_active"), result.active);
    if (!result.customs.isEmpty())
        d.setValue(QStringLiteral("provider_customs"), CustomProvider::listToJson(result.customs));
    for (auto it = result.bases.cbegin(); it != result.bases.cend(); ++it)
        d.setValue(resolverProviderKey(it.key(), "base"), it.value());
    for (auto it = result.models.cbegin(); it != result.models.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const auto row = Provider::find(it.key());
        // A model equal to the catalogue default is not stored, so the service goes on following
        // that default when it changes.
        if (row && row->defaultModel == it.value())
            continue;
        d.setValue(resolverProviderKey(it.key(), "model"), it.value());
    }
    if (result.mainKeyTo) {
        // After a successful write the slot stays free only if the key was empty. If both keys go
        // to one service, a non-empty main key takes the slot and the vision key is not written
        // over it; with an empty main key the vision key still gets in.
        if (freeSlot.value(*result.mainKeyTo) && m_keys.write(ServiceKeys::account(*result.mainKeyTo), mainKey.text))
            freeSlot[*result.mainKeyTo] = mainKey.text.isEmpty();
        d.setValue(QStringLiteral("legacy_key_owner"), *result.mainKeyTo);
    }
    if (result.visionKeyTo) {
        if (freeSlot.value(*result.visionKeyTo)
            && m_keys.write(ServiceKeys::account(*result.visionKeyTo), visionKey.text))
            freeSlot[*result.visionKeyTo] = visionKey.text.isEmpty();
        d.setValue(QStringLiteral("legacy_vision_key_owner"), *result.visionKeyTo);
    }
    // Last of the key writes: the copy only fills a slot that neither key above has taken.
    if (result.copyMainKeyTo && freeSlot.value(*result.copyMainKeyTo))
        m_keys.write(ServiceKeys::account(*result.copyMainKeyTo), mainKey.text);
    if (result.visionFallback) {
        d.setValue(QStringLiteral("vision_fallback"), result.visionFallback->id);
        d.setValue(QStringLiteral("vision_fallback_model"), result.visionFallback->model);
    }
    const QVariant vision = d.value(QStringLiteral("vision"));
    // Compared as text, so a stored boolean and hand-written text such as " True " both work.
    // Anything else leaves the capability unknown.
    const QString visionText = vision.toString().trimmed().toLower();
    if ((visionText == u"true" || visionText == u"false") && result.models.contains(result.active)) {
        Caps entry;
        entry.vision = visionText == u"true";
        storeCaps(result.active, {{result.models.value(result.active), entry}});
    }
    // Set after all other values, because other threads test this flag without the lock and read
    // the new settings as soon as it is true.
    d.setValue(QStringLiteral("providers_migrated"), true);
    d.sync();
}
