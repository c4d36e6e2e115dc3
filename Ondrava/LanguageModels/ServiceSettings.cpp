/*
 * Keeps an in-memory mirror of the active service and of the stored choices, writes edits through
 * to the user defaults and the keyring, and signals the interface. The setters emit their change
 * signal only when the value differs, while refreshActive() runs the mirror's setters under
 * m_reloading so that values just read are not stored again. Operations such as saveProvider() and
 * addCustom() first call ensureMigrated() and reload(), because the members may still hold what
 * was stored before the migration. News from the keyring comes back through the queued
 * ServiceKeys::changed connection, which retries a pending migration and refreshes the mirror.
 */
#include "ServiceSettings.h"

#include "AppDefaults.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QGuiApplication>
#include <QPointer>
#include <QSet>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <algorithm>

namespace {

// removeCustom() switches to this service when the one it removes is active, so the active id does
// not go on naming a removed service.
const QString kFallbackActive = QStringLiteral("ark_plan");

// For example, "custom_2" and "base" give "provider.custom_2.base". Both places are filled in one
// arg() call, so a "%2" inside an id is not replaced in turn.
QString providerKey(const QString &id, const char *field)
{
    return QStringLiteral("provider.%1.%2").arg(id, QLatin1String(field));
}

// Tells an absent setting from one stored as empty text: absent gives none, while "" gives a set
// optional holding "".
std::optional<QString> optionalString(const AppDefaults &defaults, const QString &key)
{
    const QVariant value = defaults.value(key);
    if (!value.isValid())
        return std::nullopt;
    return value.toString();
}

} // namespace

// ---------------------------------------------------------------- construction

ServiceSettings::ServiceSettings(ConfigResolver &configs, QObject *parent)
    : QObject(parent), m_configs(configs), m_defaults(configs.defaults())
{
    // Keys arrive from the keyring after start and change when saved. Connected before
    // anything here asks for a key: a worker that answers before its asker awaits it signals
    // at once. Queued: a key saved by the migration itself must not start the migration
    // again inside it.
    connect(
        &keys(), &ServiceKeys::changed, this,
        [this] {
            // The migration may have met keys that were not read yet, so it is tried again when
            // keys become known. If it still cannot finish, reload() returns without touching the
            // members.
            if (!m_configs.migrated()) {
                migrateWithKnownKeys();
                reload();
            }
            refreshActive();
            // `changed` also follows events that leave the lock as it was, so the signal goes out
            // only when the mirrored state differs.
            if (keys().keyringLocked() != m_keyringLocked) {
                m_keyringLocked = keys().keyringLocked();
                emit keyringLockedChanged();
            }
        },
        Qt::QueuedConnection);
    // Runs before the members are loaded, so they pick up what the migration stored. They are then
    // assigned directly, since the setters would write the same values back; refreshActive() comes
    // after them because it needs the active id and the image fallback.
    migrateWithKnownKeys();
    m_activeProvider = m_configs.storedActive();
    m_customs = m_configs.loadCustoms();
    m_visionFallback = optionalString(m_defaults, QStringLiteral("vision_fallback"));
    m_visionFallbackModel = m_defaults.string(QStringLiteral("vision_fallback_model"));
    m_searchFallback = optionalString(m_defaults, QStringLiteral("search_fallback"));
    refreshActive();
    m_keyringLocked = keys().keyringLocked();
    watchActivation();
}

ServiceSettings::~ServiceSettings()
{
    // The observers use this object's members. QObject's own destructor would disconnect them only
    // after those members are gone.
    for (const auto &connection : std::as_const(m_migrationObservers))
        disconnect(connection);
}

void ServiceSettings::migrateWithKnownKeys()
{
    // On the GUI thread read() does not wait for the keyring: an account not known yet gives
    // `unavailable` and is fetched in the background. The `changed` that follows leads back here
    // while the migration is open.
    m_configs.migrateProviders([&keys = keys()](const QString &account) { return keys.read(account); });
}

// ---------------------------------------------------------------- mirror and service properties

void ServiceSettings::setHasApiKey(bool value)
{
    if (m_hasApiKey != value) {
        m_hasApiKey = value;
        emit hasApiKeyChanged();
    }
}

void ServiceSettings::bumpRevision()
{
    emit providerRevisionChanged();
}

void ServiceSettings::bumpProviderRevision()
{
    bumpRevision();
}

void ServiceSettings::setBaseURL(const QString &value)
{
    if (m_baseURL != value) {
        m_baseURL = value;
        emit baseURLChanged();
    }
    // During refreshActive() the address has just been read. Going on would store it again, drop
    // the service's probed capabilities in saveBase() and start another refresh.
    if (m_reloading)
        return;
    // Built-in services keep their address; only a user-added one is edited here.
    if (m_activeProvider.startsWith(u"custom_"))
        saveBase(m_activeProvider, value);
}

void ServiceSettings::setModel(const QString &value)
{
    if (m_model != value) {
        m_model = value;
        emit modelChanged();
    }
    if (m_reloading)
        return;
    // Stored even when the mirror already held this value. The stored text is trimmed, while
    // m_model keeps it as given until the next refresh.
    storeModel(m_activeProvider, value);
    bumpRevision();
    emit providersChanged();
}

void ServiceSettings::setVisionSupported(std::optional<bool> value)
{
    if (m_visionSupported != value) {
        m_visionSupported = value;
        emit visionSupportedChanged();
    }
    if (m_reloading)
        return;
    // The answer belongs to whichever service reads images: the fallback with its own model when
    // one is set, otherwise the active service with the active model.
    const QString target = m_visionFallback.value_or(m_activeProvider);
    const QString targetModel = m_visionFallback ? m_visionFallbackModel : m_model;
    updateCaps(target, targetModel, value, std::nullopt, QDateTime::currentDateTimeUtc());
}

QVariant ServiceSettings::visionSupportedValue() const
{
    return m_visionSupported ? QVariant(*m_visionSupported) : QVariant();
}

void ServiceSettings::setVisionSupportedValue(const QVariant &value)
{
    // A null from QML can arrive as a valid variant, which isValid() alone would let through as
    // false, turning "not probed" into "not supported".
    setVisionSupported(value.isValid() && !value.isNull() ? std::optional<bool>(value.toBool()) : std::nullopt);
}

void ServiceSettings::setActiveProvider(const QString &id)
{
    if (m_activeProvider != id) {
        m_activeProvider = id;
        emit activeProviderChanged();
    }
    // Stored even when the id is unchanged, so the value reload() gets from storedActive() is
    // written out too.
    m_defaults.setValue(QStringLiteral("provider_active"), id);
    refreshActive();
    emit providersChanged();
}

void ServiceSettings::setCustoms(const QList<CustomProvider> &value)
{
    if (m_customs != value) {
        m_customs = value;
        emit customsChanged();
    }
    m_defaults.setValue(QStringLiteral("provider_customs"), CustomProvider::listToJson(value));
}

void ServiceSettings::setVisionFallback(const std::optional<QString> &id)
{
    if (m_visionFallback != id) {
        m_visionFallback = id;
        emit visionFallbackChanged();
    }
    // No fallback is kept as a missing setting; an empty string would be read back as a fallback
    // with an empty id.
    if (id)
        m_defaults.setValue(QStringLiteral("vision_fallback"), *id);
    else
        m_defaults.remove(QStringLiteral("vision_fallback"));
    refreshActive();
}

void ServiceSettings::setVisionFallbackModel(const QString &model)
{
    if (m_visionFallbackModel != model) {
        m_visionFallbackModel = model;
        emit visionFallbackModelChanged();
    }
    m_defaults.setValue(QStringLiteral("vision_fallback_model"), model);
    refreshActive();
}

void ServiceSettings::setSearchFallback(const std::optional<QString> &id)
{
    if (m_searchFallback != id) {
        m_searchFallback = id;
        emit searchFallbackChanged();
    }
    if (id)
        m_defaults.setValue(QStringLiteral("search_fallback"), *id);
    else
        m_defaults.remove(QStringLiteral("search_fallback"));
    // The search fallback has no part in the mirror, so listeners are told but refreshActive() is
    // not needed.
    emit providersChanged();
}

void ServiceSettings::refreshActive()
{
    m_reloading = true;
    const LLMConfig config = m_configs.llmSettings(m_activeProvider);
    setBaseURL(config.baseURL);
    setModel(config.model);
    // The keyring may not have answered yet; `changed` then follows and runs this refresh again.
    setHasApiKey(keys().hasKey(m_activeProvider));
    // With active "custom_1" using model "a" and no fallback, the entry "a" of "custom_1" is
    // looked up. With fallback "custom_2" and fallback model "b", it is the entry "b" of
    // "custom_2". A model without an entry shows as none, not as false.
    const QString target = m_visionFallback.value_or(m_activeProvider);
    const QString targetModel = m_visionFallback ? m_visionFallbackModel : config.model;
    const auto probed = m_configs.caps(target);
    const auto entry = probed.constFind(targetModel);
    setVisionSupported(entry != probed.constEnd() ? entry->vision : std::nullopt);
    m_reloading = false;
}

void ServiceSettings::storeModel(const QString &id, const QString &model)
{
    m_configs.ensureMigrated();
    // "  a " is stored as "a"; blank text removes the setting, so no empty model name is ever
    // stored here.
    const QString trimmed = model.trimmed();
    if (trimmed.isEmpty())
        m_defaults.remove(providerKey(id, "model"));
    else
        m_defaults.setValue(providerKey(id, "model"), trimmed);
}

void ServiceSettings::updateCaps(const QString &id, const QString &model, std::optional<bool> vision,
                                 std::optional<bool> search, const QDateTime &time)
{
    m_configs.ensureMigrated();
    reload();
    // The whole map of the service is read, changed for one model and written back, so the entries
    // of its other models survive.
    QMap<QString, Caps> map = m_configs.caps(id);
    // Found, not map.value(model): the copy of its empty default read as uninitialised to the
    // optimised build.
    Caps entry;
    if (const auto found = map.constFind(model); found != map.constEnd())
        entry = *found;
    // None means this was not probed now, so the earlier answer stays. The same holds for
    // `search`, the only one of the two that records a time.
    if (vision)
        entry.vision = vision;
    if (search) {
        entry.search = search;
        // Seconds with the milliseconds as a fraction: 1500 ms becomes 1.5.
        entry.searchAt = double(time.toMSecsSinceEpoch()) / 1000.0;
    }
    map.insert(model, entry);
    m_configs.storeCaps(id, map);
    bumpRevision();
    // The mirror depends on the capabilities of these two services at most, so changes to another
    // one need no refresh.
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
}

// ---------------------------------------------------------------- migration

void ServiceSettings::watchActivation()
{
    if (m_configs.migrated())
        return;
    // Lets reload() do its one load after the migration even when no observer is connected, as in
    // a program without a QGuiApplication.
    m_migratedLoaded = false;
    auto *app = qobject_cast<QGuiApplication *>(QCoreApplication::instance());
    if (!app)
        return;
    m_migrationObservers.append(
        connect(app, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
            if (state != Qt::ApplicationActive)
                return;
            // Tried at each activation until the migration is done; reload() then removes this
            // connection.
            if (!m_configs.migrated())
                migrateWithKnownKeys();
            reload();
        }));
}

void ServiceSettings::reload()
{
    if (!m_configs.migrated())
        return;
    // The load is done once: afterwards there are no observers and the flag is set, so the
    // operations can call reload() every time at little cost.
    if (m_migrationObservers.isEmpty() && m_migratedLoaded)
        return;
    // The flag is set and the observers are cleared before the setters run, so a slot that calls
    // reload() in answer to their signals returns at once.
    m_migratedLoaded = true;
    for (const auto &connection : std::as_const(m_migrationObservers))
        disconnect(connection);
    m_migrationObservers.clear();
    setCustoms(m_configs.loadCustoms());
    // Set before the fallback itself: each setter refreshes the mirror, and the other order would
    // look up the new service with the old model.
    setVisionFallbackModel(m_defaults.string(QStringLiteral("vision_fallback_model")));
    setVisionFallback(optionalString(m_defaults, QStringLiteral("vision_fallback")));
    setSearchFallback(optionalString(m_defaults, QStringLiteral("search_fallback")));
    setActiveProvider(m_configs.storedActive());
    refreshActive();
}

// ---------------------------------------------------------------- service operations

QList<Provider> ServiceSettings::allProviders() const
{
    QList<Provider> rows = Provider::catalog();
    for (const CustomProvider &custom : m_customs)
        rows.append(ConfigResolver::customRow(custom));
    return rows;
}

std::optional<Provider> ServiceSettings::provider(const QString &id) const
{
    // Catalog rows come first, so a built-in service wins over a user-added one with the same id.
    for (const Provider &row : allProviders()) {
        if (row.id == id)
            return row;
    }
    return std::nullopt;
}

ProviderState ServiceSettings::llmConfigFor(const QString &id) const
{
    const LLMConfig config = m_configs.llmSettings(id);
    return {keys().hasKey(id), config.model, config.baseURL, m_configs.caps(id)};
}

bool ServiceSettings::saveProvider(const QString &id, const QString &keyText, bool fromSync)
{
    m_configs.ensureMigrated();
    reload();
    // Writes to the keyring in place, so the caller waits while an unlock prompt is open. The
    // signals below go out whether or not the key was accepted.
    const bool saved = keys().saveKey(id, keyText, fromSync);
    bumpRevision();
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
    emit providersChanged();
    return saved;
}

QCoro::Task<bool> ServiceSettings::saveProviderKey(QString id, QString keyText, bool fromSync, QThreadPool *writer)
{
    // The coroutine does not keep this object alive, so after the wait only this pointer tells
    // whether it still exists. The texts are taken by value because the caller's may be gone by
    // then.
    QPointer<ServiceSettings> self(this);
    m_configs.ensureMigrated();
    reload();
    const QString trimmed = keyText.trimmed();
    ServiceKeys *serviceKeys = &keys();
    // Only the keyring writes go to the worker. Working them out and applying the settings that
    // follow stay on the calling side, before and after the wait.
    const ServiceKeys::KeyWrites writes = serviceKeys->keyWrites(id, trimmed);
    QFuture<QList<bool>> writing = QtConcurrent::run(writer ? writer : QThreadPool::globalInstance(),
                                                     [serviceKeys, writes] { return serviceKeys->writeKeys(writes); });
    const QList<bool> accepted = co_await writing;
    // Settings let go while the keyring answered (the program or a test closing): what the
    // keyring took stays taken, and nothing of this object may be touched any more.
    if (!self)
        co_return !accepted.isEmpty() && accepted.first();
    // The answers match `writes` by position and stop after a refusal of the first, so the list
    // given here must be the one the worker wrote.
    const bool saved = serviceKeys->keyWritten(id, trimmed, fromSync, writes, accepted);
    bumpRevision();
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
    emit providersChanged();
    co_return saved;
}

void ServiceSettings::saveModel(const QString &id, const QString &model)
{
    storeModel(id, model);
    bumpRevision();
    // The image fallback uses its own model setting, so a model saved for that service does not
    // change the mirror.
    if (id == m_activeProvider)
        refreshActive();
    emit providersChanged();
}

void ServiceSettings::saveBase(const QString &id, const QString &baseURL)
{
    m_configs.ensureMigrated();
    reload();
    const QString trimmed = baseURL.trimmed();
    if (trimmed.isEmpty())
        m_defaults.remove(providerKey(id, "base"));
    else
        m_defaults.setValue(providerKey(id, "base"), trimmed);
    // Edited as a copy, because setCustoms() compares with m_customs and would not signal a change
    // already made in place. A user-added service's address is kept both here and in its own
    // "base" setting.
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
    // The capabilities were probed at the earlier address, so they are dropped for all models of
    // the service, before the refresh below reads them.
    m_defaults.remove(providerKey(id, "caps"));
    bumpRevision();
    if (id == m_activeProvider || (m_visionFallback && id == *m_visionFallback))
        refreshActive();
}

QString ServiceSettings::addCustom(const QString &name, const QString &baseURL)
{
    m_configs.ensureMigrated();
    reload();
    QSet<QString> used;
    for (const CustomProvider &custom : m_customs)
        used.insert(custom.id);
    // The stored list is checked as well as the mirror, so an id found in only one of them is not
    // given out twice.
    for (const CustomProvider &custom : m_configs.loadCustoms())
        used.insert(custom.id);
    QString id;
    // Takes the lowest free number: with custom_1 and custom_3 in use, the new id is custom_2. Ids
    // of removed services are therefore used again.
    for (int n = 1;; ++n) {
        id = QStringLiteral("custom_%1").arg(n);
        if (!used.contains(id))
            break;
    }
    const QString trimmedName = name.trimmed();
    const QString trimmedBase = baseURL.trimmed();
    QList<CustomProvider> list = m_customs;
    list.append({id, trimmedName.isEmpty() ? id : trimmedName, trimmedBase});
    setCustoms(list);
    if (!trimmedBase.isEmpty())
        m_defaults.setValue(providerKey(id, "base"), trimmedBase);
    return id;
}

bool ServiceSettings::renameCustom(const QString &id, const QString &name)
{
    m_configs.ensureMigrated();
    reload();
    if (!id.startsWith(u"custom_"))
        return false;
    QList<CustomProvider> list = m_customs;
    auto it = std::find_if(list.begin(), list.end(), [&](const CustomProvider &c) { return c.id == id; });
    if (it == list.end())
        return false;
    const QString trimmed = name.trimmed();
    // A blank name falls back to the id, as in addCustom(), so the service still has something to
    // show.
    it->name = trimmed.isEmpty() ? id : trimmed;
    setCustoms(list);
    bumpRevision();
    return true;
}

void ServiceSettings::removeCustom(const QString &id)
{
    if (!id.startsWith(u"custom_"))
        return;
    m_configs.ensureMigrated();
    reload();
    QList<CustomProvider> list = m_customs;
    list.removeIf([&](const CustomProvider &c) { return c.id == id; });
    setCustoms(list);
    // The id may be given to a new service later, which would otherwise inherit these settings.
    m_defaults.remove(providerKey(id, "model"));
    m_defaults.remove(providerKey(id, "base"));
    m_defaults.remove(providerKey(id, "caps"));
    keys().deleteKey(id);
    // Choices that name the removed service are moved off it. An unset fallback does not equal any
    // id, so it is left alone.
    if (m_activeProvider == id)
        setActiveProvider(kFallbackActive);
    if (m_visionFallback == id)
        setVisionFallback(std::nullopt);
    if (m_searchFallback == id)
        setSearchFallback(std::nullopt);
    bumpRevision();
}
