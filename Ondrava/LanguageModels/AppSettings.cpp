/*
 * Keeps the assistant's settings: general preferences, the choice of model services, their keys,
 * and what each model was found able to do. Static functions work straight on the stored defaults
 * and the keyring, while an instance mirrors the active service in properties for the views.
 * Setters write the store, and refreshActive() reads the effective values back into the mirror.
 * Service operations first call ensureMigrated() and often reload(), because settings of the older
 * layout can be converted only once the keyring can be read. Locks guard the migration and the
 * list of pending key deletions.
 */
#include "AppSettings.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "PlatformShims.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QLocale>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>
#include <cmath>
#include <limits>
#include <mutex>

namespace {

const QString kFallbackActive = QStringLiteral("ark_plan");
const QString kCloudId = QString::fromUtf16(kCloudProviderId);

// Guards the list under key_deletions_pending. readPendingSet() and storePendingSet() take no lock
// themselves, so a caller must hold this one across both or lose a change made in between.
std::mutex &pendingLock()
{
    static std::mutex lock;
    return lock;
}

// Lets one thread migrate at a time. The mutex is not recursive: code running under it must not
// reach ensureMigrated() before the migrated mark is set, or it would wait for itself.
std::mutex &migrationLock()
{
    static std::mutex lock;
    return lock;
}

// The id "ark_plan" gives "provider.ark_plan.key". clearAllKeys() recognises accounts by this
// prefix and suffix, so the two must change together.
QString keyAccount(const QString &id)
{
    return QStringLiteral("provider.%1.key").arg(id);
}

// The id "ark_plan" with the field "caps" gives "provider.ark_plan.caps". storedValue() builds the
// same shape itself, so a change of pattern must reach both.
QString providerKey(const QString &id, const char *field)
{
    return QStringLiteral("provider.%1.%2").arg(id, QLatin1String(field));
}

// JSON kept in the user defaults: written as bytes; a hand-edited file may hold it as text.
QByteArray storedData(const QString &key)
{
    const QVariant value = AppSettings::sharedDefaults().value(key);
    if (value.typeId() == QMetaType::QByteArray)
        return value.toByteArray();
    if (value.typeId() == QMetaType::QString)
        return value.toString().toUtf8();
    // A value of some other type counts as no data, just like a missing key.
    return {};
}

// Tells an absent setting from one stored as an empty string: the first gives nullopt, the second
// an empty text.
std::optional<QString> optionalString(const QString &key)
{
    const QVariant value = AppSettings::sharedDefaults().value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

// A missing item still counts as an answer: the keyring was asked and holds none. With another
// status nothing is known about the key, so migration and export stop there.
bool isKeyReadable(SecretStore::Status status)
{
    return status == SecretStore::Status::ok || status == SecretStore::Status::notFound;
}

// Gives a user-added service the shape of a catalogue row, so that lookups treat both alike. Its
// one name serves both languages, and it never takes part in search.
Provider customRow(const CustomProvider &custom)
{
    Provider row;
    row.id = custom.id;
    row.name = custom.name;
    row.nameEn = custom.name;
    row.baseURL = custom.baseURL;
    row.listModels = true;
    row.search = SearchKind::none;
    return row;
}

QString textOf(const char *text)
{
    return QString::fromUtf8(text);
}

void storePendingSet(const QSet<QString> &set)
{
    QStringList list(set.begin(), set.end());
    // A QSet has no fixed order; sorting makes equal sets store as equal lists.
    std::sort(list.begin(), list.end());
    if (list.isEmpty())
        AppSettings::sharedDefaults().remove(QStringLiteral("key_deletions_pending"));
    else
        AppSettings::sharedDefaults().setValue(QStringLiteral("key_deletions_pending"), list);
}

QSet<QString> readPendingSet()
{
    const QStringList list = AppSettings::sharedDefaults().stringList(QStringLiteral("key_deletions_pending"));
    return QSet<QString>(list.begin(), list.end());
}

} // namespace

// ---------------------------------------------------------------- keyring

KeyringRead keyringRead(const QString &account)
{
    return ServiceKeys::shared().read(account);
}

// ---------------------------------------------------------------- statics

AppDefaults &AppSettings::sharedDefaults()
{
    // Tests point the process-wide defaults at a throwaway file of their own.
    return appDefaults();
}

QString AppSettings::keyringService()
{
    return ServiceKeys::shared().service();
}

// Two names lead to 岚朵 and one to Velmor. The keys also count as default names below, so a pair
// added here extends both collections.
const QMap<QString, QString> &AppSettings::legacyAssistantNames()
{
    static const QMap<QString, QString> names = {
        {QStringLiteral("栖语"), QStringLiteral("岚朵")},
        {QStringLiteral("岚禾"), QStringLiteral("岚朵")},
        {QStringLiteral("Ondrava"), QStringLiteral("Velmor")},
    };
    return names;
}

const QSet<QString> &AppSettings::defaultAssistantNames()
{
    static const QSet<QString> names = [] {
        // Starts with the two current names and adds the three keys of the map above, five names
        // in total.
        QSet<QString> set{QStringLiteral("岚朵"), QStringLiteral("Velmor")};
        for (auto it = legacyAssistantNames().constBegin(); it != legacyAssistantNames().constEnd(); ++it)
            set.insert(it.key());
        return set;
    }();
    return names;
}

const QList<PersonalityPreset> &AppSettings::personalityPresets()
{
    // The macro only marks the texts for translation and leaves them in the source language, so
    // they can be compared as written and translated later for the language asked for.
    static const QList<PersonalityPreset> presets = {
        {QT_TRANSLATE_NOOP("Ondrava", "温和"), QT_TRANSLATE_NOOP("Ondrava", "温和、耐心、善于倾听，说话简洁自然，像一位老朋友。")},
        {QT_TRANSLATE_NOOP("Ondrava", "干练"), QT_TRANSLATE_NOOP("Ondrava", "干练、直接、重效率，先给结论再给理由，少寒暄。")},
        {QT_TRANSLATE_NOOP("Ondrava", "幽默"), QT_TRANSLATE_NOOP("Ondrava", "轻松幽默但有分寸，在合适的时候开个小玩笑，关键事务依然严谨。")},
    };
    return presets;
}

// Returns a number from 1, not 0, or nullopt for wording that is no preset. The source text of 干练
// gives 2, and so does its English translation, so a personality saved under either language is
// recognised. Surrounding spaces are ignored.
std::optional<int> AppSettings::presetIndex(const QString &text)
{
    const QString trimmed = text.trimmed();
    const auto &presets = personalityPresets();
    for (int i = 0; i < presets.size(); ++i) {
        if (trimmed == textOf(presets[i].text))
            return i + 1;
    }
    for (int i = 0; i < presets.size(); ++i) {
        if (trimmed == localizedText(textOf(presets[i].text), QStringLiteral("en")))
            return i + 1;
    }
    return std::nullopt;
}

QString AppSettings::presetText(const QString &text, const QString &language)
{
    const auto index = presetIndex(text);
    // Wording of the user's own is returned unchanged; only a preset follows the language.
    if (!index)
        return text;
    return localizedText(textOf(personalityPresets()[*index - 1].text), language);
}

// ---------------------------------------------------------------- construction

AppSettings::AppSettings(QObject *parent)
    : QObject(parent)
{
    // Keys arrive from the keyring after start and change when saved. Connected before
    // anything here asks for a key: a worker that answers before its asker awaits it signals
    // at once. Queued: a key saved by the migration itself must not start the migration
    // again inside it.
    connect(
        &ServiceKeys::shared(), &ServiceKeys::changed, this,
        [this] {
            // An unreadable keyring can have put the migration off at start, so a change of keys
            // is a chance to finish it and load what it wrote.
            if (!sharedDefaults().boolean(QStringLiteral("providers_migrated"))) {
                migrateProviders(keyringRead);
                reload();
            }
            refreshActive();
        },
        Qt::QueuedConnection);
    // Migration runs first because the reads below use settings it may write. The members are
    // assigned directly, not through their setters, so loading neither writes the store nor emits
    // signals; refreshActive() then fills the mirrored values.
    migrateProviders(keyringRead);
    m_activeProvider = storedActive();
    m_customs = loadCustoms();
    m_visionFallback = optionalString(QStringLiteral("vision_fallback"));
    m_visionFallbackModel = sharedDefaults().string(QStringLiteral("vision_fallback_model"));
    m_searchFallback = optionalString(QStringLiteral("search_fallback"));
    loadGeneral();
    refreshActive();
    watchActivation();
}

AppSettings::~AppSettings()
{
    for (const auto &connection : std::as_const(m_migrationObservers))
        disconnect(connection);
}

void AppSettings::loadGeneral()
{
    AppDefaults &d = sharedDefaults();
    // contains() separates a name never set from one deliberately left empty. The default is not
    // written here, so it keeps following the system language until a name is set.
    m_assistantName = d.contains(QStringLiteral("assistant_name"))
        ? d.string(QStringLiteral("assistant_name"))
        : localizedText(QStringLiteral("岚朵"), interfaceLanguageFor(QLocale::system().uiLanguages()));
    m_userName = d.string(QStringLiteral("user_name"));
    m_personality = d.contains(QStringLiteral("personality")) ? d.string(QStringLiteral("personality"))
                                                              : textOf(personalityPresets().first().text);
    // Clamped before the cast: a stored -3 becomes 0, and a number too large for an int becomes
    // the largest int instead of overflowing.
    m_avatar = int(std::clamp<qint64>(d.integer(QStringLiteral("avatar")), 0, std::numeric_limits<int>::max()));
    bool ok = false;
    const double budget = d.value(QStringLiteral("monthly_budget")).toDouble(&ok);
    // A missing, non-numeric or infinite budget reads as 0.
    m_monthlyBudget = ok && std::isfinite(budget) ? budget : 0;
    m_vaultLock = d.boolean(QStringLiteral("vault_lock"));
    m_autoSpeak = d.boolean(QStringLiteral("auto_speak"));

    m_policies.clear();
    const QVariant stored = d.value(QStringLiteral("policies"));
    // The map is taken whole or not at all. A single value that is not text leaves m_policies
    // empty, and policy() then answers with the default for the risk.
    if (stored.typeId() == QMetaType::QVariantMap) {
        const QVariantMap map = stored.toMap();
        const bool allText = std::all_of(map.cbegin(), map.cend(),
                                         [](const QVariant &v) { return v.typeId() == QMetaType::QString; });
        if (allText) {
            for (auto it = map.cbegin(); it != map.cend(); ++it)
                m_policies.insert(it.key(), it.value().toString());
        }
    }

    m_onboarded = d.boolean(QStringLiteral("onboarded"));
    m_pushBriefing = d.boolean(QStringLiteral("push_briefing"), true);
    m_proactiveCare = d.boolean(QStringLiteral("proactive_care"), true);
    m_aiConsent = d.boolean(QStringLiteral("ai_consent"));
    const QString appearance = d.string(QStringLiteral("appearance"));
    // Anything but "light" and "dark", a missing value included, means "system".
    m_appearance = (appearance == u"light" || appearance == u"dark") ? appearance : QStringLiteral("system");
    m_usageStats = d.boolean(QStringLiteral("usage_stats"), true);
}

// ---------------------------------------------------------------- general write-backs

#define ONDRAVA_WRITE_BACK(member, signal, key, stored) \
    sharedDefaults().setValue(QStringLiteral(key), stored); \
    if (member != value) { \
        member = value; \
        emit signal(); \
    }

// The macro writes the store even when the member already holds the value, so a default that was
// only loaded becomes a stored setting once it is set. The signal is emitted only on a real
// change.
void AppSettings::setAssistantName(const QString &value) { ONDRAVA_WRITE_BACK(m_assistantName, assistantNameChanged, "assistant_name", value) }
void AppSettings::setUserName(const QString &value) { ONDRAVA_WRITE_BACK(m_userName, userNameChanged, "user_name", value) }
void AppSettings::setPersonality(const QString &value) { ONDRAVA_WRITE_BACK(m_personality, personalityChanged, "personality", value) }
void AppSettings::setAvatar(int value) { ONDRAVA_WRITE_BACK(m_avatar, avatarChanged, "avatar", value) }
void AppSettings::setVaultLock(bool value) { ONDRAVA_WRITE_BACK(m_vaultLock, vaultLockChanged, "vault_lock", value) }
void AppSettings::setAutoSpeak(bool value) { ONDRAVA_WRITE_BACK(m_autoSpeak, autoSpeakChanged, "auto_speak", value) }
void AppSettings::setOnboarded(bool value) { ONDRAVA_WRITE_BACK(m_onboarded, onboardedChanged, "onboarded", value) }
void AppSettings::setPushBriefing(bool value) { ONDRAVA_WRITE_BACK(m_pushBriefing, pushBriefingChanged, "push_briefing", value) }
void AppSettings::setProactiveCare(bool value) { ONDRAVA_WRITE_BACK(m_proactiveCare, proactiveCareChanged, "proactive_care", value) }
void AppSettings::setUsageStats(bool value) { ONDRAVA_WRITE_BACK(m_usageStats, usageStatsChanged, "usage_stats", value) }
void AppSettings::setAppearance(const QString &value) { ONDRAVA_WRITE_BACK(m_appearance, appearanceChanged, "appearance", value) }

void AppSettings::setMonthlyBudget(double value)
{
    if (!std::isfinite(value))
        return; // never store what cannot be read back
    ONDRAVA_WRITE_BACK(m_monthlyBudget, monthlyBudgetChanged, "monthly_budget", value)
}

void AppSettings::setAiConsent(bool value)
{
    // The consent is stored before the callback runs, so a listener that reads the defaults finds
    // the new value. The callback runs even if the value stayed the same.
    ONDRAVA_WRITE_BACK(m_aiConsent, aiConsentChanged, "ai_consent", value)
    providersChanged();
}

void AppSettings::setPolicies(const QMap<QString, QString> &value)
{
    // Converted to a QVariantMap of strings because loadGeneral() accepts no other type.
    QVariantMap stored;
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        stored.insert(it.key(), it.value());
    ONDRAVA_WRITE_BACK(m_policies, policiesChanged, "policies", stored)
}

#undef ONDRAVA_WRITE_BACK

QVariantMap AppSettings::policiesValue() const
{
    QVariantMap map;
    for (auto it = m_policies.cbegin(); it != m_policies.cend(); ++it)
        map.insert(it.key(), it.value());
    return map;
}

void AppSettings::setPoliciesValue(const QVariantMap &value)
{
    QMap<QString, QString> map;
    // Values from QML are turned into text here, which keeps the rule that stored policies are
    // strings.
    for (auto it = value.cbegin(); it != value.cend(); ++it)
        map.insert(it.key(), it.value().toString());
    setPolicies(map);
}

Policy AppSettings::policy(const QString &toolName, Risk risk) const
{
    // The user's choice for the tool wins over its risk. A stored text that names no known policy
    // is passed over, and the default applies.
    if (const auto it = m_policies.constFind(toolName); it != m_policies.constEnd()) {
        if (const auto chosen = policyFromRawValue(*it))
            return *chosen;
    }
    return defaultPolicy(risk);
}

// ---------------------------------------------------------------- mirror and service properties

void AppSettings::setHasApiKey(bool value)
{
    if (m_hasApiKey != value) {
        m_hasApiKey = value;
        emit hasApiKeyChanged();
    }
}

void AppSettings::bumpRevision()
{
    // Much of the service state is read through static functions that have no change signal.
    // Bindings can depend on this counter to be evaluated again.
    ++m_providerRevision;
    emit providerRevisionChanged();
}

void AppSettings::bumpProviderRevision()
{
    bumpRevision();
}

void AppSettings::providersChanged()
{
    if (onProvidersChanged)
        onProvidersChanged();
}

void AppSettings::setBaseURL(const QString &value)
{
    if (m_baseURL != value) {
        m_baseURL = value;
        emit baseURLChanged();
    }
    // refreshActive() also uses this setter to mirror the stored address, and then it must stop
    // here. Saving would lead through saveBase() back to refreshActive().
    if (m_reloading)
        return;
    // Built-in services keep their address; only a user-added one is edited here.
    if (m_activeProvider.startsWith(u"custom_"))
        saveBase(m_activeProvider, value);
}

void AppSettings::setModel(const QString &value)
{
    if (m_model != value) {
        m_model = value;
        emit modelChanged();
    }
    // As in setBaseURL(), a value mirrored by refreshActive() is not saved. Otherwise a mere
    // catalogue default would be stored as if the user had chosen it.
    if (m_reloading)
        return;
    storeModel(m_activeProvider, value);
    bumpRevision();
    providersChanged();
}

void AppSettings::setVisionSupported(std::optional<bool> value)
{
    if (m_visionSupported != value) {
        m_visionSupported = value;
        emit visionSupportedChanged();
    }
    if (m_reloading)
        return;
    // The result belongs to the model that reads the images: the fallback service with its own
    // model if one is set, else the active service with the mirrored model.
    const QString target = m_visionFallback.value_or(m_activeProvider);
    const QString targetModel = m_visionFallback ? m_visionFallbackModel : m_model;
    updateCaps(target, targetModel, value, std::nullopt, QDateTime::currentDateTimeUtc());
}

QVariant AppSettings::visionSupportedValue() const
{
    return m_visionSupported ? QVariant(*m_visionSupported) : QVariant();
}

void AppSettings::setVisionSupportedValue(const QVariant &value)
{
    // Null and undefined from QML both mean that the capability is not known.
    setVisionSupported(value.isValid() && !value.isNull() ? std::optional<bool>(value.toBool()) : std::nullopt);
}

void AppSettings::setActiveProvider(const QString &id)
{
    if (m_activeProvider != id) {
        m_activeProvider = id;
        emit activeProviderChanged();
    }
    // The id is stored before the callback runs, because static readers such as storedActive()
    // look in the defaults and not at the member.
    sharedDefaults().setValue(QStringLiteral("provider_active"), id);
    refreshActive();
    providersChanged();
}

void AppSettings::setCustoms(const QList<CustomProvider> &value)
{
    if (m_customs != value) {
        m_customs = value;
        emit customsChanged();
    }
    // providerById() and the other static functions read this stored list, not m_customs, so both
    // must be kept equal.
    sharedDefaults().setValue(QStringLiteral("provider_customs"), CustomProvider::listToJson(value));
}

void AppSettings::setVisionFallback(const std::optional<QString> &id)
{
    if (m_visionFallback != id) {
        m_visionFallback = id;
        emit visionFallbackChanged();
    }
    // No fallback is stored as an absent key, which optionalString() reads back as nullopt.
    if (id)
        sharedDefaults().setValue(QStringLiteral("vision_fallback"), *id);
    else
        sharedDefaults().remove(QStringLiteral("vision_fallback"));
    refreshActive();
}

void AppSettings::setVisionFallbackText(const QString &id)
{
    // The text form has no null, so an empty string stands for no fallback.
    setVisionFallback(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void AppSettings::setVisionFallbackModel(const QString &model)
{
    if (m_visionFallbackModel != model) {
        m_visionFallbackModel = model;
        emit visionFallbackModelChanged();
    }
    sharedDefaults().setValue(QStringLiteral("vision_fallback_model"), model);
    // Probe results are kept per model, so another fallback model can change the mirrored vision
    // support.
    refreshActive();
}

void AppSettings::setSearchFallback(const std::optional<QString> &id)
{
    if (m_searchFallback != id) {
        m_searchFallback = id;
        emit searchFallbackChanged();
    }
    if (id)
        sharedDefaults().setValue(QStringLiteral("search_fallback"), *id);
    else
        sharedDefaults().remove(QStringLiteral("search_fallback"));
    // The search fallback feeds none of the mirrored properties, so the callback is enough and no
    // refresh is needed.
    providersChanged();
}

void AppSettings::setSearchFallbackText(const QString &id)
{
    setSearchFallback(id.isEmpty() ? std::nullopt : std::optional<QString>(id));
}

void AppSettings::refreshActive()
{
    // While this is set, the setters below update their member and emit, but save nothing. Without
    // it each refresh would write the values just read and start another refresh.
    m_reloading = true;
    const LLMConfig config = llmSettings(m_activeProvider);
    setBaseURL(config.baseURL);
    setModel(config.model);
    setHasApiKey(hasKey(m_activeProvider));
    // Follows the same choice as setVisionSupported(). With a fallback "a" and its model "m", the
    // entry "m" in the capabilities of "a" counts, not that of the active service.
    const QString target = m_visionFallback.value_or(m_activeProvider);
    const QString targetModel = m_visionFallback ? m_visionFallbackModel : config.model;
    const auto probed = caps(target);
    const auto entry = probed.constFind(targetModel);
    // A model without an entry has not been probed and gives nullopt, which is different from
    // false.
    setVisionSupported(entry != probed.constEnd() ? entry->vision : std::nullopt);
    m_reloading = false;
}

// ---------------------------------------------------------------- static service settings

QString AppSettings::storedActive()
{
    // Before the migration the active id may not be stored yet, so the conversion gets its chance
    // first.
    ensureMigrated();
    const QString id = sharedDefaults().string(QStringLiteral("provider_active"));
    // A stored id can outlive its service. If "custom_2" is stored but no longer listed, the
    // fallback service answers instead.
    if (!id.isEmpty() && providerById(id))
        return id;
    return kFallbackActive;
}

QList<CustomProvider> AppSettings::loadCustoms()
{
    const QByteArray data = storedData(QStringLiteral("provider_customs"));
    if (data.isEmpty())
        return {};
    // A list that cannot be decoded reads as empty.
    return CustomProvider::listFromJson(data).value_or(QList<CustomProvider>());
}

std::optional<Provider> AppSettings::providerById(const QString &id)
{
    // The catalogue is searched first, then the stored list of user-added services. Reading the
    // store instead of m_customs lets this work without an instance.
    if (auto row = Provider::find(id))
        return row;
    for (const CustomProvider &custom : loadCustoms()) {
        if (custom.id == id)
            return customRow(custom);
    }
    return std::nullopt;
}

LLMConfig AppSettings::llmConfig(const QString &id, const std::optional<QString> &model)
{
    LLMConfig config = llmSettings(id, model);
    // The key is added only here; code that needs just the model or address calls llmSettings()
    // and leaves the keyring alone.
    config.apiKey = keyringRead(keyAccount(id)).text;
    return config;
}

LLMConfig AppSettings::llmSettings(const QString &id, const std::optional<QString> &model)
{
    ensureMigrated();
    const auto row = providerById(id);
    LLMConfig config;
    // The first source that has a model wins: the argument, the stored choice, then the catalogue
    // default. An empty argument counts as none, so a caller may pass an unset fallback model. For
    // an unknown id with nothing stored, the model stays empty.
    if (model && !model->isEmpty())
        config.model = *model;
    else if (auto stored = storedValue(QStringLiteral("model"), id))
        config.model = *stored;
    else if (row)
        config.model = row->defaultModel;
    // A stored address goes before that of the row. For user-added services saveBase() writes
    // both, so they agree.
    if (auto stored = storedValue(QStringLiteral("base"), id))
        config.baseURL = *stored;
    else if (row)
        config.baseURL = row->baseURL;
    if (row)
        config.providerName = currentLanguage() == u"en" ? row->nameEn : row->name;
    return config;
}

std::optional<QString> AppSettings::storedValue(const QString &field, const QString &id)
{
    const QString text = sharedDefaults().string(QStringLiteral("provider.%1.%2").arg(id, field));
    // Empty text counts as unset, so the caller goes on to its default.
    if (text.isEmpty())
        return std::nullopt;
    return text;
}

void AppSettings::storeModel(const QString &id, const QString &model)
{
    ensureMigrated();
    const QString trimmed = model.trimmed();
    // A blank model removes the setting, and the catalogue default applies again.
    if (trimmed.isEmpty())
        sharedDefaults().remove(providerKey(id, "model"));
    else
        sharedDefaults().setValue(providerKey(id, "model"), trimmed);
}

// This and keyMissing() are not opposites. When the status is neither ok nor notFound both return
// false: the key's state is unknown, and it should not be reported as missing.
bool AppSettings::hasKey(const QString &id)
{
    return ServiceKeys::shared().presence(keyAccount(id)) == SecretStore::Status::ok;
}

bool AppSettings::keyMissing(const QString &id)
{
    return ServiceKeys::shared().presence(keyAccount(id)) == SecretStore::Status::notFound;
}

bool AppSettings::storeKey(const QString &keyText, const QString &account)
{
    // Replacing in place rather than delete-then-add: a refused write keeps the old key.
    return ServiceKeys::shared().write(account, keyText);
}

QStringList AppSettings::keyringAccounts()
{
    // When the accounts cannot be listed the result is empty, so an empty list does not prove that
    // no key is stored.
    return ServiceKeys::shared().accounts().value_or(QStringList());
}

// Plans the keyring writes without doing them, so that writeKeys() can run on another thread. The
// service's own account comes first, and the later steps rely on that. Saving a key plans one
// write; removing one also clears the older items this service owns. If legacy_key_owner is
// "ark_plan", removing that key plans provider.ark_plan.key and then api_key, both with an empty
// text.
AppSettings::KeyWrites AppSettings::keyWrites(const QString &id, const QString &trimmedKey)
{
    KeyWrites writes{{keyAccount(id), trimmedKey}};
    if (!trimmedKey.isEmpty())
        return writes;
    AppDefaults &d = sharedDefaults();
    if (d.contains(QStringLiteral("legacy_key_owner")) && d.string(QStringLiteral("legacy_key_owner")) == id)
        writes.append({QStringLiteral("api_key"), QString()});
    if (d.contains(QStringLiteral("legacy_vision_key_owner"))
        && d.string(QStringLiteral("legacy_vision_key_owner")) == id)
        writes.append({QStringLiteral("vision_key"), QString()});
    return writes;
}

// Result i belongs to write i, but the list may be shorter than the plan: if the first write is
// refused it holds a single false. Touches only the keyring, which lets saveProviderKey() run it
// on a worker.
QList<bool> AppSettings::writeKeys(const KeyWrites &writes)
{
    QList<bool> accepted;
    for (const auto &[account, text] : writes) {
        accepted << storeKey(text, account);
        // A refused removal is not passed on: the key is still there.
        if (!accepted.first())
            break;
    }
    return accepted;
}

void AppSettings::forgetLegacyOwners(const KeyWrites &writes, const QList<bool> &accepted)
{
    // Starts at 1 because entry 0 is the service's own account, which has no owner setting. The
    // second bound covers a list that was cut short.
    for (qsizetype i = 1; i < writes.size() && i < accepted.size(); ++i) {
        if (!accepted.at(i))
            continue;
        // The older item is gone: it no longer needs an owner.
        if (writes.at(i).first == u"api_key")
            sharedDefaults().remove(QStringLiteral("legacy_key_owner"));
        else if (writes.at(i).first == u"vision_key")
            sharedDefaults().remove(QStringLiteral("legacy_vision_key_owner"));
    }
}

// Does the bookkeeping after the keyring has answered. If the first write was refused, nothing in
// the defaults changes.
bool AppSettings::keyWritten(const QString &id, const QString &trimmedKey, bool fromSync, const KeyWrites &writes,
                             const QList<bool> &accepted)
{
    if (accepted.isEmpty() || !accepted.first())
        return false;
    forgetLegacyOwners(writes, accepted);
    // A new key cancels a removal still waiting under this id, and a removal made here is noted as
    // pending. A removal that came from sync is not noted, so it is not reported back as a local
    // one.
    if (!trimmedKey.isEmpty()) {
        std::lock_guard guard(pendingLock());
        QSet<QString> pending = readPendingSet();
        pending.remove(id);
        storePendingSet(pending);
    } else if (!fromSync) {
        std::lock_guard guard(pendingLock());
        QSet<QString> pending = readPendingSet();
        pending.insert(id);
        storePendingSet(pending);
    }
    // A key changed here drops the service's probe results, while one that came from sync keeps
    // them.
    if (!fromSync)
        sharedDefaults().remove(providerKey(id, "caps"));
    return true;
}

bool AppSettings::saveKey(const QString &id, const QString &keyText, bool fromSync)
{
    const QString trimmed = keyText.trimmed();
    // The same three steps as in saveProviderKey(), but the caller's thread waits for the keyring.
    const KeyWrites writes = keyWrites(id, trimmed);
    return keyWritten(id, trimmed, fromSync, writes, writeKeys(writes));
}

// The strings are taken by value because the coroutine still uses them after it was suspended,
// when a caller's reference could be gone.
QCoro::Task<bool> AppSettings::saveProviderKey(QString id, QString keyText, bool fromSync, QThreadPool *writer)
{
    ensureMigrated();
    reload();
    const QString trimmed = keyText.trimmed();
    const KeyWrites writes = keyWrites(id, trimmed);
    // Only the keyring writes leave this thread. The worker gets its own copy of the plan and does
    // not touch the object; the defaults are read before the wait and written after it.
    QFuture<QList<bool>> writing = QtConcurrent::run(writer ? writer : QThreadPool::globalInstance(),
                                                     [writes] { return writeKeys(writes); });
    const QList<bool> accepted = co_await writing;
    const bool saved = keyWritten(id, trimmed, fromSync, writes, accepted);
    bumpRevision();
    // Checked after the wait, so a service chosen while the key was being written is taken into
    // account.
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
    providersChanged();
    co_return saved;
}

bool AppSettings::deleteKey(const QString &id)
{
    // Removes the items as saveKey() does with an empty key, but notes no pending deletion and
    // leaves the probe results to the caller.
    const KeyWrites writes = keyWrites(id, QString());
    const QList<bool> accepted = writeKeys(writes);
    if (accepted.isEmpty() || !accepted.first())
        return false;
    forgetLegacyOwners(writes, accepted);
    return true;
}

std::optional<QString> AppSettings::exportKey(const QString &id)
{
    // Nullopt means that the key could not be determined, either because the migration is still
    // due or because the keyring did not answer. A missing key is not such a case: its read is
    // returned, so a caller can tell it from a failure.
    if (!sharedDefaults().boolean(QStringLiteral("providers_migrated")))
        return std::nullopt;
    const KeyringRead read = keyringRead(keyAccount(id));
    if (!isKeyReadable(read.status))
        return std::nullopt;
    return read.text;
}

QSet<QString> AppSettings::pendingKeyDeletions()
{
    std::lock_guard guard(pendingLock());
    return readPendingSet();
}

void AppSettings::clearPendingDeletion(const QString &id)
{
    // The lock spans reading and writing. Otherwise an id that keyWritten() adds at the same
    // moment could be overwritten.
    std::lock_guard guard(pendingLock());
    QSet<QString> pending = readPendingSet();
    pending.remove(id);
    storePendingSet(pending);
}

bool AppSettings::clearAllKeys()
{
    // Collects accounts from three sources, since none is enough alone. The listing finds keys of
    // services no longer known, while the catalogue and the user's list still name accounts when
    // the listing fails. The set drops duplicates.
    QSet<QString> accounts;
    for (const Provider &row : Provider::catalog())
        accounts.insert(keyAccount(row.id));
    for (const CustomProvider &custom : loadCustoms())
        accounts.insert(keyAccount(custom.id));
    for (const QString &account : keyringAccounts()) {
        if (account.startsWith(u"provider.") && account.endsWith(u".key"))
            accounts.insert(account);
    }
    accounts.insert(QStringLiteral("api_key"));
    accounts.insert(QStringLiteral("vision_key"));
    bool all = true;
    // storeKey() stands left of the && so that it runs for every account. The other way round, the
    // first refusal would skip the remaining removals.
    for (const QString &account : std::as_const(accounts))
        all = storeKey(QString(), account) && all;
    // The owners tie the older items to a service; keep them while those items may remain.
    if (all) {
        sharedDefaults().remove(QStringLiteral("legacy_key_owner"));
        sharedDefaults().remove(QStringLiteral("legacy_vision_key_owner"));
    }
    return all;
}

// ---------------------------------------------------------------- capabilities and service choice

QMap<QString, Caps> AppSettings::caps(const QString &id)
{
    QMap<QString, Caps> result;
    const QByteArray data = storedData(providerKey(id, "caps"));
    if (data.isEmpty())
        return result;
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object and so gives an empty map below.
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

namespace {
// Replaces the service's whole map, so a caller that changes one model must start from caps(). The
// JSON is stored as bytes, the form storedData() expects first.
void storeCaps(const QString &id, const QMap<QString, Caps> &map)
{
    nlohmann::json json = nlohmann::json::object();
    for (auto it = map.cbegin(); it != map.cend(); ++it)
        json[it.key().toStdString()] = it.value().toJson();
    AppSettings::sharedDefaults().setValue(providerKey(id, "caps"), QByteArray::fromStdString(json.dump()));
}
} // namespace

void AppSettings::updateCaps(const QString &id, const QString &model, std::optional<bool> vision,
                             std::optional<bool> search, const QDateTime &time)
{
    ensureMigrated();
    reload();
    // Read after the migration, which may itself have stored an entry for this service.
    QMap<QString, Caps> map = caps(id);
    Caps entry = map.value(model);
    // An absent argument leaves the stored field alone. With vision already true, a call that
    // brings only search = true ends with both set.
    if (vision)
        entry.vision = vision;
    if (search) {
        entry.search = search;
        // The time is kept in seconds with fractions: 1500 ms become 1.5.
        entry.searchAt = double(time.toMSecsSinceEpoch()) / 1000.0;
    }
    map.insert(model, entry);
    storeCaps(id, map);
    bumpRevision();
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
}

std::optional<bool> AppSettings::visionCapability(const QString &id, const QString &model)
{
    const auto probed = caps(id);
    // A probe result goes before the catalogue's claim. An entry that recorded only a search
    // result has no vision value and falls through to the catalogue; if that does not list the
    // model either, the answer is nullopt for unknown.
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

LLMConfig AppSettings::visionConfig()
{
    ensureMigrated();
    // The fallback counts only while its service exists; after that the active service reads the
    // images. An empty fallback model lets llmSettings() choose the stored or default one.
    if (const auto fallback = optionalString(QStringLiteral("vision_fallback")); fallback && providerById(*fallback))
        return llmConfig(*fallback, optionalString(QStringLiteral("vision_fallback_model")));
    return llmConfig(storedActive());
}

QCoro::Task<void> AppSettings::loadKeys()
{
    // The two older items are loaded too, because a migration that is still due needs them.
    QStringList accounts{QStringLiteral("api_key"), QStringLiteral("vision_key")};
    for (const Provider &row : Provider::catalog())
        accounts << keyAccount(row.id);
    for (const CustomProvider &custom : loadCustoms())
        accounts << keyAccount(custom.id);
    QCoro::Task<void> loading = ServiceKeys::shared().loadAll(accounts);
    co_await loading;
}

QCoro::Task<LLMConfig> AppSettings::loadConfig(QString id, std::optional<QString> model)
{
    // The keys are awaited first because llmConfig() reads the key on the spot and cannot wait for
    // it.
    QCoro::Task<void> loading = loadKeys();
    co_await loading;
    co_return llmConfig(id, model);
}

QCoro::Task<LLMConfig> AppSettings::loadVisionConfig()
{
    QCoro::Task<void> loading = loadKeys();
    co_await loading;
    co_return visionConfig();
}

std::optional<std::pair<Provider, LLMConfig>> AppSettings::searchProvider()
{
    ensureMigrated();
    // The active service is tried before the fallback, and the first with a key and a usable
    // search wins.
    QStringList candidates{storedActive()};
    if (const auto fallback = optionalString(QStringLiteral("search_fallback")))
        candidates.append(*fallback);
    for (const QString &id : std::as_const(candidates)) {
        const auto row = Provider::find(id); // user-added services never search
        if (!row)
            continue;
        const LLMConfig config = llmConfig(id);
        if (config.apiKey.isEmpty())
            continue;
        // A continue inside the switch goes on to the next candidate of the loop around it.
        switch (row->search) {
        case SearchKind::none:
            continue;
        case SearchKind::probe: {
            const auto probed = caps(id);
            const auto it = probed.constFind(config.model);
            // Here only a recorded success counts. A model that was not probed, or whose probe
            // failed, is passed over just like one without search.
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

std::optional<QString> AppSettings::knownServiceId(const QString &id)
{
    if (providerById(id))
        return id;
    return std::nullopt;
}

QList<ScanRoute::Pick> AppSettings::scanCandidates()
{
    ensureMigrated();
    QList<ScanRoute::Pick> candidates;
    std::optional<QString> fallback;
    if (const auto stored = optionalString(QStringLiteral("vision_fallback"))) {
        // The assignment is the test: a fallback whose service no longer exists leaves this empty
        // and adds no candidate.
        if ((fallback = knownServiceId(*stored))) {
            candidates.append({*fallback,
                               llmConfig(*fallback, optionalString(QStringLiteral("vision_fallback_model"))).model});
        }
    }
    const QString active = storedActive();
    // Comes after the fallback, so the service chosen for images is asked first.
    candidates.append({active, llmConfig(active).model});

    QList<ScanRoute::Pick> kept;
    QSet<QString> keptIds;
    for (const ScanRoute::Pick &pick : std::as_const(candidates)) {
        // The cloud service is held back for the end. If the fallback and the active service are
        // the same, the first pick stays, so the fallback's model is the one used.
        if (pick.id == kCloudId || keptIds.contains(pick.id))
            continue;
        if (keyringRead(keyAccount(pick.id)).text.isEmpty())
            continue;
        // Only a known false excludes a model. Nullopt differs from false, so a model nobody has
        // probed stays a candidate.
        if (visionCapability(pick.id, pick.model) == false)
            continue;
        kept.append(pick);
        keptIds.insert(pick.id);
    }
    // A document photo goes to no service the user did not choose: the account's cloud
    // service only when it answers the chat or reads the images.
    const bool cloudChosen = active == kCloudId || fallback == kCloudId;
    if (cloudChosen && hasKey(kCloudId)) {
        const auto row = Provider::find(kCloudId);
        // Uses the catalogue's default model, whatever model was chosen for the cloud service
        // elsewhere.
        kept.append({kCloudId, row ? row->defaultModel : QString()});
    }
    return kept;
}

// ---------------------------------------------------------------- migration

void AppSettings::ensureMigrated()
{
    // A migration stopped by an unreadable keyring leaves the mark unset, so each later call tries
    // again. Once it is set, this costs one lookup.
    if (!sharedDefaults().boolean(QStringLiteral("providers_migrated")))
        migrateProviders(keyringRead);
}

// Turns the older single-service settings into settings per service, once. It reads the keyring,
// lets ProviderMigration::run() decide where things go, checks the target accounts, and only then
// writes. Keys are read through the function passed in, but written through storeKey().
void AppSettings::migrateProviders(const KeyReader &readKey)
{
    AppDefaults &d = sharedDefaults();
    if (d.boolean(QStringLiteral("providers_migrated")))
        return;
    std::lock_guard guard(migrationLock());
    // Asked again under the lock, because another thread may have finished the migration while
    // this one waited.
    if (d.boolean(QStringLiteral("providers_migrated")))
        return;

    // Every read comes before the first write, so a refused read leaves everything as it was.
    const KeyringRead mainKey = readKey(QStringLiteral("api_key"));
    const KeyringRead visionKey = readKey(QStringLiteral("vision_key"));
    if (!isKeyReadable(mainKey.status) || !isKeyReadable(visionKey.status))
        return;

    ProviderMigration::Old old;
    old.baseURL = optionalString(QStringLiteral("base_url"));
    old.model = optionalString(QStringLiteral("model"));
    old.hasKey = !mainKey.text.isEmpty();
    old.visionBase = optionalString(QStringLiteral("vision_base"));
    old.visionModel = optionalString(QStringLiteral("vision_model"));
    old.hasVisionKey = !visionKey.text.isEmpty();
    const ProviderMigration::Result result = ProviderMigration::run(old);

    // Records for each target account whether it is still empty, so that a key already saved there
    // is not overwritten. A service named as target more than once is read once.
    QMap<QString, bool> freeSlot;
    for (const auto &target : {result.mainKeyTo, result.visionKeyTo, result.copyMainKeyTo}) {
        if (!target || freeSlot.contains(*target))
            continue;
        const KeyringRead existing = readKey(keyAccount(*target));
        // The last point at which the migration can give up; from here on it writes.
        if (!isKeyReadable(existing.status))
            return;
        freeSlot.insert(*target, existing.text.isEmpty());
    }

    d.setValue(QStringLiteral("provider_active"), result.active);
    if (!result.customs.isEmpty())
        d.setValue(QStringLiteral("provider_customs"), CustomProvider::listToJson(result.customs));
    for (auto it = result.bases.cbegin(); it != result.bases.cend(); ++it)
        d.setValue(providerKey(it.key(), "base"), it.value());
    for (auto it = result.models.cbegin(); it != result.models.cend(); ++it) {
        if (it.value().isEmpty())
            continue;
        const auto row = Provider::find(it.key());
        // A model equal to the default is not stored, so the user goes on following the catalogue
        // when its default changes.
        if (row && row->defaultModel == it.value())
            continue;
        d.setValue(providerKey(it.key(), "model"), it.value());
    }
    if (result.mainKeyTo) {
        // A stored key takes the slot. If the main key and its copy have the same target, the
        // first write makes the slot false and the copy is skipped. An empty key leaves the slot
        // free for the next one.
        if (freeSlot.value(*result.mainKeyTo) && storeKey(mainKey.text, keyAccount(*result.mainKeyTo)))
            freeSlot[*result.mainKeyTo] = mainKey.text.isEmpty();
        // The older item stays in the keyring, so its owner is noted even if the copy was not
        // made. keyWrites() uses this to clear that item when the service's key is removed.
        d.setValue(QStringLiteral("legacy_key_owner"), *result.mainKeyTo);
    }
    if (result.visionKeyTo) {
        if (freeSlot.value(*result.visionKeyTo) && storeKey(visionKey.text, keyAccount(*result.visionKeyTo)))
            freeSlot[*result.visionKeyTo] = visionKey.text.isEmpty();
        d.setValue(QStringLiteral("legacy_vision_key_owner"), *result.visionKeyTo);
    }
    if (result.copyMainKeyTo && freeSlot.value(*result.copyMainKeyTo))
        storeKey(mainKey.text, keyAccount(*result.copyMainKeyTo));
    if (result.visionFallback) {
        d.setValue(QStringLiteral("vision_fallback"), result.visionFallback->id);
        d.setValue(QStringLiteral("vision_fallback_model"), result.visionFallback->model);
    }
    const QVariant vision = d.value(QStringLiteral("vision"));
    const QString visionText = vision.toString().trimmed().toLower();
    // Only the words true and false count, whatever their case; a missing or different value
    // stores no capability.
    if ((visionText == u"true" || visionText == u"false") && result.models.contains(result.active)) {
        Caps entry;
        entry.vision = visionText == u"true";
        storeCaps(result.active, {{result.models.value(result.active), entry}});
    }
    // The mark comes after the other writes, so a run that was cut short is repeated. The repeat
    // finds the keys already copied and leaves them as they are.
    d.setValue(QStringLiteral("providers_migrated"), true);
    d.sync();
}

void AppSettings::watchActivation()
{
    // Watching is needed only if the migration in the constructor could not finish.
    if (sharedDefaults().boolean(QStringLiteral("providers_migrated")))
        return;
    m_migratedLoaded = false;
    // Without a GUI application there is no activation to observe; the keyring's change signal can
    // still start the migration.
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    m_migrationObservers.append(
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // Each return to the foreground is another try. reload() ends the watching once the
            // migration has succeeded, and does nothing before that.
            if (!sharedDefaults().boolean(QStringLiteral("providers_migrated")))
                migrateProviders(keyringRead);
            reload();
        }));
}

void AppSettings::reload()
{
    if (!sharedDefaults().boolean(QStringLiteral("providers_migrated")))
        return;
    // With no observer left and the values loaded there is nothing to catch up on, so operations
    // can call this first at little cost.
    if (m_migrationObservers.isEmpty() && m_migratedLoaded)
        return;
    // Set before the setters below run, and the observers are cleared too, so a reload() reached
    // from their signals or the callback returns at once.
    m_migratedLoaded = true;
    for (const auto &connection : std::as_const(m_migrationObservers))
        disconnect(connection);
    m_migrationObservers.clear();
    setCustoms(loadCustoms());
    // Set before the fallback itself, so that the refresh started by the new fallback already
    // looks up the right model.
    setVisionFallbackModel(sharedDefaults().string(QStringLiteral("vision_fallback_model")));
    setVisionFallback(optionalString(QStringLiteral("vision_fallback")));
    setSearchFallback(optionalString(QStringLiteral("search_fallback")));
    setActiveProvider(storedActive());
    refreshActive();
}

// ---------------------------------------------------------------- instance service operations

QList<Provider> AppSettings::allProviders() const
{
    // Lists the instance's own m_customs after the catalogue, whereas the static providerById()
    // reads the stored list.
    QList<Provider> rows = Provider::catalog();
    for (const CustomProvider &custom : m_customs)
        rows.append(customRow(custom));
    return rows;
}

std::optional<Provider> AppSettings::provider(const QString &id) const
{
    for (const Provider &row : allProviders()) {
        if (row.id == id)
            return row;
    }
    return std::nullopt;
}

ProviderState AppSettings::llmConfigFor(const QString &id) const
{
    const LLMConfig config = llmSettings(id);
    // Reports only whether a key is present, so the key's text does not get into the state shown
    // to views.
    return {hasKey(id), config.model, config.baseURL, caps(id)};
}

bool AppSettings::saveProvider(const QString &id, const QString &keyText, bool fromSync)
{
    ensureMigrated();
    reload();
    // Blocks on the keyring; saveProviderKey() is the variant that does not. The refresh and the
    // callback follow even if the write was refused.
    const bool saved = saveKey(id, keyText, fromSync);
    bumpRevision();
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
    providersChanged();
    return saved;
}

void AppSettings::saveModel(const QString &id, const QString &model)
{
    storeModel(id, model);
    bumpRevision();
    // The vision fallback needs no check here, because its model is kept in vision_fallback_model
    // and not in the setting written above.
    if (id == m_activeProvider)
        refreshActive();
    providersChanged();
}

void AppSettings::saveBase(const QString &id, const QString &baseURL)
{
    ensureMigrated();
    reload();
    const QString trimmed = baseURL.trimmed();
    if (trimmed.isEmpty())
        sharedDefaults().remove(providerKey(id, "base"));
    else
        sharedDefaults().setValue(providerKey(id, "base"), trimmed);
    // A user-added service has its address in two places, the setting above and its list entry,
    // and both must change together. For a catalogue service only the setting exists.
    QList<CustomProvider> list = m_customs;
    bool isCustom = false;
    for (CustomProvider &custom : list) {
        if (custom.id == id) {
            custom.baseURL = trimmed;
            isCustom = true;
        }
    }
    if (isCustom)
        setCustoms(list);
    // The probe results were gained at the former address, so they are dropped.
    sharedDefaults().remove(providerKey(id, "caps"));
    bumpRevision();
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
}

QString AppSettings::addCustom(const QString &name, const QString &baseURL)
{
    ensureMigrated();
    reload();
    // Ids are gathered from the member and from the store, so one that is known to only one of
    // them is not given out twice.
    QSet<QString> used;
    for (const CustomProvider &custom : m_customs)
        used.insert(custom.id);
    for (const CustomProvider &custom : loadCustoms())
        used.insert(custom.id);
    QString id;
    // Takes the lowest free number: with custom_1 and custom_3 in use, the new id is custom_2. The
    // number of a removed service is thus given out again, which is why removeCustom() must clear
    // what was stored under it.
    for (int n = 1;; ++n) {
        id = QStringLiteral("custom_%1").arg(n);
        if (!used.contains(id))
            break;
    }
    const QString trimmedName = name.trimmed();
    const QString trimmedBase = baseURL.trimmed();
    QList<CustomProvider> list = m_customs;
    // A blank name is replaced by the id, so the service still has something to show.
    list.append({id, trimmedName.isEmpty() ? id : trimmedName, trimmedBase});
    setCustoms(list);
    if (!trimmedBase.isEmpty())
        sharedDefaults().setValue(providerKey(id, "base"), trimmedBase);
    return id;
}

bool AppSettings::renameCustom(const QString &id, const QString &name)
{
    ensureMigrated();
    reload();
    // Only user-added services carry this prefix; catalogue rows keep their names.
    if (!id.startsWith(u"custom_"))
        return false;
    QList<CustomProvider> list = m_customs;
    auto it = std::find_if(list.begin(), list.end(), [&](const CustomProvider &c) { return c.id == id; });
    if (it == list.end())
        return false;
    const QString trimmed = name.trimmed();
    it->name = trimmed.isEmpty() ? id : trimmed;
    setCustoms(list);
    bumpRevision();
    return true;
}

void AppSettings::removeCustom(const QString &id)
{
    if (!id.startsWith(u"custom_"))
        return;
    ensureMigrated();
    reload();
    QList<CustomProvider> list = m_customs;
    list.removeIf([&](const CustomProvider &c) { return c.id == id; });
    setCustoms(list);
    // These settings and the key would otherwise pass to the next service that gets the same id
    // from addCustom().
    sharedDefaults().remove(providerKey(id, "model"));
    sharedDefaults().remove(providerKey(id, "base"));
    sharedDefaults().remove(providerKey(id, "caps"));
    deleteKey(id);
    // Each choice that named the service is reset. Otherwise the member would still hold the
    // removed id, while storedActive() already answers with the fallback.
    if (m_activeProvider == id)
        setActiveProvider(kFallbackActive);
    if (m_visionFallback == id)
        setVisionFallback(std::nullopt);
    if (m_searchFallback == id)
        setSearchFallback(std::nullopt);
    bumpRevision();
}
