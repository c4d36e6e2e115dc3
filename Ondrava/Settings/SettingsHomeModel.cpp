/*
 * Computes the home page's texts and flags on demand from the settings, preferences, store and
 * hooks, so no cached summary can go stale. The constructor ties the sources' signals to refresh,
 * whose single signal makes QML read the bound properties again. Actions run the other way: they
 * write to the store or preferences, navigate, or call a hook and tell the user the outcome in a
 * toast.
 */
#include "SettingsHomeModel.h"

#include "AppLanguage.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "DataStore.h"
#include "MeScreenModel.h"
#include "Navigator.h"
#include "OwnerAuthenticator.h"
#include "ProfileEntry.h"
#include "Region.h"
#include "StoredRegion.h"

#include <QCoreApplication>
#include <QPointer>

namespace {

QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

const QString RegionKey = QString::fromLatin1(StoredRegion::Key);

} // namespace

SettingsHomeModel::SettingsHomeModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent)
{
    // Only the settings, preferences and store are watched here. Account and sync news arrives
    // from SettingsScreens, which connects its own changed signal to refresh.
    if (ServiceSettings *settings = m_deps.settings) {
        for (auto signal : {&ServiceSettings::hasApiKeyChanged, &ServiceSettings::activeProviderChanged,
                            &ServiceSettings::modelChanged, &ServiceSettings::customsChanged,
                            &ServiceSettings::providerRevisionChanged, &ServiceSettings::keyringLockedChanged})
            connect(settings, signal, this, &SettingsHomeModel::refresh);
    }
    if (UserPreferences *preferences = m_deps.preferences) {
        for (auto signal : {&UserPreferences::pushBriefingChanged, &UserPreferences::proactiveCareChanged})
            connect(preferences, signal, this, &SettingsHomeModel::refresh);
    }
    if (DataStore *store = m_deps.store) {
        connect(store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            // The region is kept as a profile entry, so saves that touch other types cannot change
            // this page and are ignored.
            if (models.contains(ProfileEntry::staticSchema().typeName))
                refresh();
        });
    }
}

bool SettingsHomeModel::modelKeyed() const
{
    return m_deps.settings && m_deps.settings->hasApiKey();
}

QString SettingsHomeModel::modelSubtitle() const
{
    // modelKeyed is true only when settings is set, so the dereference below depends on this check
    // coming first.
    if (!modelKeyed())
        return text("未配置");
    ServiceSettings &settings = *m_deps.settings;
    QString name;
    if (const auto provider = settings.provider(settings.activeProvider()))
        name = currentLanguage() == QLatin1String("en") ? provider->nameEn : provider->name;
    return name + QStringLiteral(" · ") + settings.model();
}

QString SettingsHomeModel::modelTrailing() const
{
    if (!modelKeyed())
        return text("去配置");
    // The key is there, but nothing can be sent with it until the keyring opens.
    return m_deps.settings->keyringLocked() ? text("钥匙串已锁定") : text("已连接");
}

// With both switches on, this gives "每日简报 · 主动关怀". With both off, or without preferences, only the
// due reminders are named.
QString SettingsHomeModel::pushSubtitle() const
{
    QStringList parts;
    if (m_deps.preferences && m_deps.preferences->pushBriefing())
        parts << text("每日简报");
    if (m_deps.preferences && m_deps.preferences->proactiveCare())
        parts << text("主动关怀");
    return parts.isEmpty() ? text("仅到期提醒") : parts.join(QStringLiteral(" · "));
}

QString SettingsHomeModel::accountSubtitle() const
{
    const std::optional<QString> email = m_deps.accountEmail ? m_deps.accountEmail() : std::nullopt;
    if (!email)
        return text("登录后多设备同步，并可使用云端模型");
    const bool enabled = m_deps.syncEnabled && m_deps.syncEnabled();
    const int others = m_deps.syncDeviceCount ? m_deps.syncDeviceCount() : 0;
    // The count leaves old records out while syncHasPeers includes them. A circle with nothing but
    // old records therefore has a peer and a count of 0, and the line speaks of 1 device; with 2
    // current others it speaks of 3.
    const bool anyPeer = m_deps.syncHasPeers ? m_deps.syncHasPeers() : others > 0;
    if (!enabled || !anyPeer)
        return *email;
    // This device counts too.
    return *email + QStringLiteral(" · ") + localizedCount(QStringLiteral("%n 台设备同步中"), others + 1);
}

// A failure is flagged only while sync is on; a missing hook counts as no alert.
bool SettingsHomeModel::accountAlert() const
{
    return m_deps.syncEnabled && m_deps.syncEnabled() && m_deps.syncFailed && m_deps.syncFailed();
}

// Any language other than "zh" is shown as English.
QString SettingsHomeModel::languageTrailing() const
{
    return currentLanguage() == QLatin1String("zh") ? QStringLiteral("中文") : QStringLiteral("English");
}

QVariantList SettingsHomeModel::regionOptions() const
{
    const QString language = currentLanguage();
    QVariantList options{QVariantMap{{QStringLiteral("value"), QString()},
                                     {QStringLiteral("label"), Region::label(language)}}};
    for (const Region region : Region::allCases())
        options << QVariantMap{{QStringLiteral("value"), region.rawValue()},
                               {QStringLiteral("label"), Region::name(region, language)}};
    return options;
}

QString SettingsHomeModel::region() const
{
    if (!m_deps.store)
        return {};
    const auto entry = m_deps.store->first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == RegionKey);
    const QString value = entry ? entry->value() : QString();
    // A stored value that names no known region reads as automatic, so the menu always has a
    // matching entry.
    return Region::fromRawValue(value) ? value : QString();
}

// The automatic choice matches the first option through its empty value. The return after the loop
// is only a fallback for a tag the options do not list.
QString SettingsHomeModel::regionLabel() const
{
    const QString tag = region();
    for (const QVariant &option : regionOptions()) {
        const QVariantMap map = option.toMap();
        if (map.value(QStringLiteral("value")).toString() == tag)
            return map.value(QStringLiteral("label")).toString();
    }
    return Region::label(currentLanguage());
}

QString SettingsHomeModel::version() const
{
    return appVersion();
}

QString SettingsHomeModel::aboutLine() const
{
    return text("岚朵 %1").arg(appVersion());
}

QString SettingsHomeModel::dataLine() const
{
    return m_deps.syncEnabled && m_deps.syncEnabled() ? text("数据保存在本机，设备间加密同步")
                                                    : text("所有数据仅保存在本机");
}

QString SettingsHomeModel::askCommand() const
{
    return QStringLiteral("ondrava ask \"%1\"").arg(text("明天天气怎么样"));
}

void SettingsHomeModel::open(const QString &route)
{
    if (m_deps.navigator)
        m_deps.navigator->goTo(route);
}

// The refresh comes last because region() reads the store again when the view asks for it. Without
// a store the choice is dropped.
void SettingsHomeModel::selectRegion(const QString &tag)
{
    if (!m_deps.store)
        return;
    // An empty tag is kept as an entry: "automatic" is a choice too.
    m_deps.store->setProfile(RegionKey, tag);
    m_deps.store->save();
    refresh();
}

void SettingsHomeModel::checkForUpdates()
{
    // One check at a time: the flag stays set until runCheck ends, and calls made meanwhile do
    // nothing.
    if (m_checking)
        return;
    m_checking = true;
    emit checkingChanged();
    runCheck();
}

// QCoro tasks start running at once, so with no hook set the flag goes on and off within the same
// call.
QCoro::Task<void> SettingsHomeModel::runCheck()
{
    QPointer<SettingsHomeModel> self(this);
    if (m_deps.checkForUpdates) {
        auto check = m_deps.checkForUpdates();
        co_await check;
    }
    // The page may have been closed during the check; its members must not be touched then.
    if (!self)
        co_return;
    m_checking = false;
    emit checkingChanged();
}

void SettingsHomeModel::openLanguageSettings()
{
    // True means the desktop opened its page. Otherwise the toast explains where the language is
    // changed.
    if (m_deps.openLanguageSettings && m_deps.openLanguageSettings())
        return;
    m_deps.toasts->show(text("岚朵跟随系统语言：在桌面的「区域与语言」设置里更改后，重新打开岚朵"));
}

void SettingsHomeModel::copyAskCommand()
{
    if (m_deps.copyText)
        m_deps.copyText(askCommand());
    m_deps.toasts->show(text("已复制，可在终端或快捷键里使用"));
}

void SettingsHomeModel::setVaultLock(bool on)
{
    UserPreferences *settings = m_deps.preferences;
    // Asking for the state already in force ends here, so the owner is not prompted for nothing.
    if (!settings || on == settings->vaultLock())
        return;
    if (on) {
        settings->setVaultLock(true);
        return;
    }
    OwnerAuthenticator *authenticator = m_deps.owner.get();
    // The lock stays on when nobody can confirm the owner. The authenticator's own reason is shown
    // if it has one, else the general text.
    if (!authenticator || !authenticator->isAvailable()) {
        const QString reason = authenticator ? authenticator->errorString() : QString();
        m_deps.toasts->show(reason.isEmpty() ? text("这台电脑没有可用的身份验证服务，档案库保持上锁") : reason);
        return;
    }
    // The answer may come after the preferences are gone, so the callback holds a guarded pointer.
    // A refusal changes nothing and the lock stays on.
    QPointer<UserPreferences> guarded(settings);
    authenticator->authenticateOwner(text("关闭档案库的身份验证"), this, [guarded](bool authenticated) {
        if (authenticated && guarded)
            guarded->setVaultLock(false);
    });
}
