/*
 * Carries the welcome flow from its first step to the end. The names and the introduction stay in
 * members as drafts until finish, which stores them, sets up the navigation and marks the user as
 * onboarded. A registration polls for the profile the account brings and then picks the next step,
 * while other sign-ins go straight through signedIn to finish. prefill copies names already known
 * into the drafts.
 */
#include "WelcomeScreenModel.h"

#include "AppLanguage.h"
#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "DataStore.h"
#include "Memory.h"
#include "Navigator.h"
#include "PlatformShims.h"
#include "ProviderCatalog.h"
#include "RecordNumbers.h"
#include "SelfIdentity.h"
#include "TextCut.h"

#include <QCoro/QCoroTimer>
#include <QPointer>
#include <QTimer>

namespace {

QString defaultName()
{
    return localizedText(QStringLiteral("岚朵"));
}

// The timer lives in the coroutine's frame, so it exists until its timeout resumes the wait.
QCoro::Task<void> timerSleep(std::chrono::milliseconds duration)
{
    QTimer timer;
    timer.setSingleShot(true);
    timer.start(duration);
    co_await timer;
}

} // namespace

WelcomeScreenModel::WelcomeScreenModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent), sleep(timerSleep), m_name(defaultName())
{
}

// Like the setters below, it signals only a real change; one changed signal serves them all.
void WelcomeScreenModel::setStep(int step)
{
    if (m_step == step)
        return;
    m_step = step;
    emit changed();
}

void WelcomeScreenModel::setUser(const QString &value)
{
    if (m_user == value)
        return;
    m_user = value;
    emit changed();
}

void WelcomeScreenModel::setIntro(const QString &value)
{
    if (m_intro == value)
        return;
    m_intro = value;
    emit changed();
}

void WelcomeScreenModel::setName(const QString &value)
{
    if (m_name == value)
        return;
    m_name = value;
    emit changed();
}

void WelcomeScreenModel::setChoosing(bool value)
{
    if (m_choosing == value)
        return;
    m_choosing = value;
    emit changed();
}

// Only a blank name falls back to the default. Any other is returned as typed, spaces included;
// finish does the trimming.
QString WelcomeScreenModel::greetingName() const
{
    return trimSpacesTabs(m_name).isEmpty() ? defaultName() : m_name;
}

bool WelcomeScreenModel::canContinue() const
{
    return !trimSpacesTabs(m_user).isEmpty();
}

QString WelcomeScreenModel::signedInLine() const
{
    const std::optional<QString> email = m_deps.accountEmail ? m_deps.accountEmail() : std::nullopt;
    if (!email)
        return {};
    // Without the displayEmail hook the address itself is shown.
    const QString shown = m_deps.displayEmail ? m_deps.displayEmail(*email) : *email;
    return localizedText(QStringLiteral("已登录：%1")).arg(shown);
}

QString WelcomeScreenModel::removalNotice() const
{
    const std::optional<QString> by = m_deps.syncRemovedBy ? m_deps.syncRemovedBy() : std::nullopt;
    if (!by)
        return {};
    if (m_deps.syncRemovalErased && m_deps.syncRemovalErased())
        return localizedText(QStringLiteral("这台设备已被『%1』移出同步，这里的数据也按它的要求清除了")).arg(*by);
    return localizedText(QStringLiteral("这台设备已被『%1』移出同步")).arg(*by);
}

QString WelcomeScreenModel::cloudNote() const
{
    const QString user = trimSpacesTabs(m_user);
    const bool signedIn = m_deps.accountEmail && m_deps.accountEmail();
    if (signedIn)
        return localizedText(QStringLiteral("%1，已开启多设备同步，可以直接使用官方模型。")).arg(user);
    return localizedText(QStringLiteral("%1，数据只保存在这台%2上。")).arg(user, PlatformText::device());
}

QString WelcomeScreenModel::deviceWord() const
{
    return PlatformText::device();
}

// A signed-in account needs no key of its own. Without settings the answer is false, so the view
// asks for nothing.
bool WelcomeScreenModel::needsModelService() const
{
    const bool signedIn = m_deps.accountEmail && m_deps.accountEmail();
    return m_deps.settings && !m_deps.settings->hasApiKey() && !signedIn;
}

void WelcomeScreenModel::prefill(bool force)
{
    // An unforced call works once, so returning to the step does not fill the fields again;
    // sign-in forces it because new names may have arrived.
    if (!force && m_prefilled)
        return;
    m_prefilled = true;
    if (!m_deps.store || !m_deps.preferences)
        return;
    const auto [nickname, realName] = SelfIdentity::userName(*m_deps.store, *m_deps.preferences);
    const QString known = nickname.isEmpty() ? realName : nickname;
    // A name the user has already typed wins over the stored one.
    if (m_user.isEmpty())
        m_user = known;
    const QString assistant = m_deps.preferences->assistantName();
    // Default names are skipped, leaving the draft as it is; only a name chosen earlier replaces
    // it.
    if (!assistant.isEmpty() && !UserPreferences::defaultAssistantNames().contains(assistant))
        m_name = assistant;
    emit changed();
}

void WelcomeScreenModel::loadProfile()
{
    // Keeps a single polling loop running; runProfileLoad clears the flag at its end.
    if (m_loadingProfile)
        return;
    m_loadingProfile = true;
    emit changed();
    runProfileLoad();
}

// Asks for the account's profile on each call, then looks in the store. Either a nickname or a
// real name counts as arrived.
bool WelcomeScreenModel::profileArrived()
{
    if (m_deps.refreshIdentity)
        m_deps.refreshIdentity();
    if (!m_deps.store || !m_deps.preferences)
        return false;
    const auto [nickname, realName] = SelfIdentity::userName(*m_deps.store, *m_deps.preferences);
    return !nickname.isEmpty() || !realName.isEmpty();
}

QCoro::Task<void> WelcomeScreenModel::runProfileLoad()
{
    QPointer<WelcomeScreenModel> self(this);
    bool arrived = profileArrived();
    // Up to 24 waits of 0.25 s; from the 4th on a finished sync pass without a name ends it.
    for (int wait = 1; !arrived && wait <= 24; ++wait) {
        auto pause = sleep(std::chrono::milliseconds(250));
        co_await pause;
        if (!self)
            co_return;
        // The 24th wait brings the total to 6 s and ends without another poll: there is one before
        // the loop and at most 23 inside. prefill below still reads the stored names once more.
        if (wait == 24)
            break;
        arrived = profileArrived();
        // Waiting at least 4 times gives sync 1 s to get going. Without both hooks the loop runs
        // until a name arrives or the waits are used up.
        if (wait >= 4 && m_deps.syncBusy && !m_deps.syncBusy() && m_deps.syncHasSynced && m_deps.syncHasSynced())
            break;
    }
    prefill(true);
    m_loadingProfile = false;
    // A known name skips step 2. The member is set directly so that the step and the end of
    // loading reach the view in one signal.
    m_step = canContinue() ? 3 : 2;
    emit changed();
}

void WelcomeScreenModel::signedIn()
{
    m_leaving = true;
    emit changed();
    // The identity is refreshed before prefill, so names the account brings can fill the drafts
    // that finish then stores.
    if (m_deps.refreshIdentity)
        m_deps.refreshIdentity();
    prefill(true);
    finish(Destination::account);
}

void WelcomeScreenModel::handleSignedIn(const QString &mode)
{
    // Without the hook the sign-in counts as announced. False matters only for a registration,
    // which then has to choose how to sync before its profile is loaded.
    const bool announced = m_deps.announceSignIn ? m_deps.announceSignIn(mode) : true;
    if (mode == QLatin1String("register")) {
        if (announced)
            loadProfile();
        else
            setChoosing(true);
        return;
    }
    signedIn();
}

void WelcomeScreenModel::afterAccountSheet()
{
    setChoosing(false);
    if (m_deps.accountEmail && m_deps.accountEmail())
        loadProfile();
    else
        emit changed();
}

void WelcomeScreenModel::clearRemovalNotice()
{
    if (m_deps.clearSyncRemoval)
        m_deps.clearSyncRemoval();
    emit changed();
}

void WelcomeScreenModel::finishTo(const QString &destination)
{
    static const QHash<QString, Destination> names{{QStringLiteral("chat"), Destination::chat},
                                                   {QStringLiteral("profile"), Destination::profile},
                                                   {QStringLiteral("vault"), Destination::vault},
                                                   {QStringLiteral("account"), Destination::account},
                                                   {QStringLiteral("home"), Destination::home},
                                                   {QStringLiteral("model"), Destination::model}};
    // An unknown destination ends at home.
    finish(names.value(destination, Destination::home));
}

// Stores the drafts first, navigates next and sets the onboarded flag last. Without preferences or
// a store it does nothing, navigation included.
void WelcomeScreenModel::finish(Destination destination)
{
    if (!m_deps.preferences || !m_deps.store)
        return;
    UserPreferences &settings = *m_deps.preferences;
    DataStore &store = *m_deps.store;

    // Trimmed before the cut, so leading spaces do not use up the 8 characters.
    const QString name = leadingCharacters(trimSpacesTabs(m_name), 8);
    if (name.isEmpty())
        settings.setAssistantName(defaultName());
    else if (UserPreferences::defaultAssistantNames().contains(name))
        settings.setAssistantName(name);
    else
        SelfIdentity::setAssistantName(store, settings, name);
    settings.setAvatar(0);

    const QString user = trimSpacesTabs(m_user);
    // A blank draft leaves the stored nickname alone; a longer one is cut to 12 characters.
    if (!user.isEmpty())
        SelfIdentity::setNickname(store, settings, leadingCharacters(user, 12));

    const QString about = m_intro.trimmed();
    if (!about.isEmpty()) {
        const QString content = localizedText(QStringLiteral("关于我：%1")).arg(leadingCharacters(about, 80));
        // The comparison uses the final text, after the cut to 80 characters, so finishing twice
        // with the same introduction stores one memory.
        const auto same = store.first<Memory>(Memory::q(Memory::f_content) == content);
        if (!same) {
            const QDateTime now = QDateTime::currentDateTimeUtc();
            store.context().insert(std::make_shared<Memory>(nextRecordNumber<Memory>(), content, QStringLiteral("fact"),
                                                            4, QStringLiteral("manual"), now, now));
            store.save();
        }
    }

    ServiceSettings *services = m_deps.settings;
    // The cloud provider is chosen only for a signed-in user whose active provider has no key; a
    // provider with a key is kept.
    if (services && m_deps.accountEmail && m_deps.accountEmail() && services->keys().keyMissing(services->activeProvider()))
        services->setActiveProvider(QString::fromUtf16(kCloudProviderId));

    store.seedDefaultCards(false);
    store.save();

    if (Navigator *nav = m_deps.navigator) {
        switch (destination) {
        case Destination::chat:
            // The chat opens once the sheet has gone, not under it; finishing again still
            // opens it once.
            disconnect(m_chatAfterSheet);
            // The navigator is the context object too, so the pending chat does not depend on this
            // model still existing.
            m_chatAfterSheet = connect(nav, &Navigator::welcomeClosed, nav, [nav] { nav->openChat(); },
                                       Qt::SingleShotConnection);
            break;
        case Destination::profile:
            nav->switchTab(AppTab::me);
            nav->go(Route::make(Route::Case::profile));
            break;
        case Destination::vault:
            nav->switchTab(AppTab::home);
            nav->go(Route::make(Route::Case::vault));
            break;
        case Destination::account:
            nav->switchTab(AppTab::me);
            nav->go(Route::make(Route::Case::account));
            break;
        case Destination::model:
            nav->switchTab(AppTab::me);
            nav->go(Route::make(Route::Case::model));
            break;
        case Destination::home:
            break;
        }
    }
    // Set last, so that whatever reacts to the flag finds the data saved and the route or chat
    // connection in place.
    settings.setOnboarded(true);
}
