/*
 * Turns the state of the engine, the account and the settings into the values the account screen
 * shows, and passes the user's actions back to them. The getters compute on each read, and
 * `changed` is what makes QML read them again. Without services they return empty or neutral
 * values, since the model exists before its services arrive. Starting sync again and turning it
 * off run as coroutines that can outlast the screen, so they watch through QPointers what may be
 * gone when they resume.
 */
#include "SyncSectionModel.h"

#include "AppDefaults.h"
#include "DeviceList.h"
#include "SyncAccount.h"
#include "SyncScreenEngine.h"
#include "SyncStatusText.h"

#include <QCoreApplication>
#include <QPointer>

#include <algorithm>

namespace {

const QString apiKeySetting = QStringLiteral("sync.apiKey");

} // namespace

SyncSectionModel::SyncSectionModel(QObject *parent) : SyncScreenModel(parent)
{
    // A mark reaches the rows in two steps: the taker picks it up from the board given in
    // `servicesSet`, and its change is copied into `m_highlight`, which `deviceRows` reads.
    connect(&m_joined, &JustJoinedTaker::highlightedChanged, this,
            [this] { setHighlight(m_joined.highlighted()); });
    m_joined.setList(QStringLiteral("devices"));
}

void SyncSectionModel::servicesSet()
{
    // Passing null when the services go keeps the taker from staying on the board of the former
    // ones.
    m_joined.setBoard(services() ? services()->justJoined() : nullptr);
}

QVariantList SyncSectionModel::rowsFor(const Inputs &in, const QDateTime &now)
{
    QVariantList rows;
    rows << QVariantMap{
        {QStringLiteral("key"), QStringLiteral("self")},
        {QStringLiteral("objectName"), QStringLiteral("device-self")},
        {QStringLiteral("isSelf"), true},
        {QStringLiteral("icon"), DeviceList::platformIcon(in.self.platform)},
        {QStringLiteral("name"), in.self.name.isEmpty() ? tr("这台设备") : in.self.name},
        {QStringLiteral("subtitle"), DeviceList::selfSubtitle(in.self)},
        {QStringLiteral("dim"), false},
        {QStringLiteral("badge"), tr("这台设备")},
        {QStringLiteral("hint"), QString()},
        {QStringLiteral("removing"), false},
        {QStringLiteral("removalDetail"), QVariant()},
        {QStringLiteral("canRemove"), false},
        {QStringLiteral("highlighted"), in.highlight == u"self"},
    };
    const QSet<QString> old = DeviceList::oldRecords(in.peers, in.self, in.formerIds);
    QList<SyncPeer> listed;
    // An old record under removal stays listed, so that its progress and error can still be seen.
    // With peers A (old), B (old, being removed) and C (current), the list shows this device, B
    // and C.
    for (const SyncPeer &peer : in.peers)
        if (!old.contains(peer.id) || in.removing.contains(peer.id))
            listed << peer;
    // Stable, so that devices seen at the same moment keep the engine's order and do not swap
    // places between refreshes.
    std::stable_sort(listed.begin(), listed.end(),
                     [](const SyncPeer &a, const SyncPeer &b) { return a.seen > b.seen; });
    for (const SyncPeer &peer : listed) {
        const bool removing = in.removing.contains(peer.id);
        // Stays an invalid QVariant, which QML sees as undefined, unless the removal is still
        // waiting and an attempt has failed.
        QVariant detail;
        if (removing && in.removalErrors.contains(peer.id))
            detail = tr("上次没成功：%1，会自动重试").arg(in.removalErrors.value(peer.id));
        rows << QVariantMap{
            {QStringLiteral("key"), peer.id},
            {QStringLiteral("objectName"), QStringLiteral("device-") + peer.id},
            {QStringLiteral("isSelf"), false},
            {QStringLiteral("icon"), DeviceList::platformIcon(peer.info.platform)},
            {QStringLiteral("name"), DeviceList::displayName(peer)},
            {QStringLiteral("subtitle"), DeviceList::peerSubtitle(peer, now)},
            {QStringLiteral("dim"), removing || DeviceList::isStale(peer.seen, now)},
            {QStringLiteral("badge"), peer.registered ? QString() : tr("未登记")},
            {QStringLiteral("hint"),
             peer.registered ? QString() : tr("这台设备的版本较旧，升级后才能出现在设备清单里。")},
            {QStringLiteral("removing"), removing},
            {QStringLiteral("removalDetail"), detail},
            {QStringLiteral("canRemove"), !removing && in.canRemove},
            {QStringLiteral("highlighted"), !in.highlight.isEmpty() && in.highlight == peer.id},
        };
    }
    return rows;
}

bool SyncSectionModel::enabled() const
{
    return engine() && engine()->isEnabled();
}

bool SyncSectionModel::syncing() const
{
    return engine() && SyncStatusText::isSyncing(*engine());
}

QString SyncSectionModel::syncingDetail() const
{
    return engine() ? SyncStatusText::syncing(*engine()) : QString();
}

QString SyncSectionModel::statusText() const
{
    return engine() ? SyncStatusText::status(*engine(), services()->now()) : QString();
}

QString SyncSectionModel::pendingText() const
{
    const int count = engine() ? engine()->pendingCount() : 0;
    return count == 0 ? tr("无") : DeviceList::countText(count);
}

QVariant SyncSectionModel::startingDetail() const
{
    // A missing account and an account without an error look the same from here: both give an
    // invalid QVariant, not an empty text.
    const QString error = services() && services()->account() ? services()->account()->syncStartError() : QString();
    if (error.isEmpty())
        return {};
    return tr("上次没有成功：%1").arg(error);
}

QString SyncSectionModel::email() const
{
    return services() && services()->account() ? services()->account()->email() : QString();
}

QVariantList SyncSectionModel::deviceRows() const
{
    if (!engine())
        return {};
    // `Inputs` holds references to these four, so they are kept as locals that live until
    // `rowsFor` returns.
    const SyncDeviceInfo self = engine()->selfInfo();
    const QList<SyncPeer> peers = engine()->peers();
    const QSet<QString> removing = engine()->pendingRemovals();
    const QHash<QString, QString> errors = engine()->removalErrors();
    return rowsFor({self, peers, removing, errors, m_highlight, true, engine()->formerDeviceIds()}, services()->now());
}

bool SyncSectionModel::noOtherDevices() const
{
    if (!engine())
        return true;
    const QSet<QString> old = DeviceList::oldRecords(engine()->peers(), engine()->selfInfo(), engine()->formerDeviceIds());
    const QList<SyncPeer> peers = engine()->peers();
    // A peer that is only this device's own earlier entry does not count as another device. An
    // empty list gives true as well.
    return std::all_of(peers.cbegin(), peers.cend(), [&old](const SyncPeer &peer) { return old.contains(peer.id); });
}

QString SyncSectionModel::joinHint() const
{
    const QString account = email();
    return account.isEmpty() ? QString() : tr("在其他设备上登录 %1，就能加入同步。").arg(account);
}

void SyncSectionModel::setHighlight(const QString &value)
{
    // The check ends the round trip when QML writes back the value it has just read; without it
    // each write would raise `changed` again.
    if (m_highlight == value)
        return;
    m_highlight = value;
    emit changed();
}

bool SyncSectionModel::syncApiKey() const
{
    return services() && services()->defaults() && services()->defaults()->boolean(apiKeySetting);
}

void SyncSectionModel::setSyncApiKey(bool on)
{
    if (!services() || !services()->defaults() || syncApiKey() == on)
        return;
    services()->defaults()->setValue(apiKeySetting, on);
    if (engine()) {
        // Keys the other devices already put into the circle come to this device first.
        if (on)
            engine()->importSecrets();
        // In milliseconds, so half a second from now. Switching the option off schedules a pass
        // too, not only switching it on.
        engine()->scheduleSync(500);
    }
    // The base model listens to the engine and the account, not to the settings, so this change
    // has to be announced here.
    emit changed();
}

void SyncSectionModel::appeared()
{
    if (enabled())
        syncNow();
}

void SyncSectionModel::syncNow()
{
    if (engine())
        engine()->syncNow(); // runs on by itself
}

void SyncSectionModel::retry()
{
    // One attempt at a time: a QCoro task starts running at once, so `runRetry` has set the flag
    // before it first suspends, and a second click ends here.
    if (m_retrying || !services() || !services()->account())
        return;
    runRetry();
}

QCoro::Task<void> SyncSectionModel::runRetry()
{
    // The user can leave the screen during the await. Both pointers turn null by themselves when
    // their object is destroyed, and each is tested before it is used again.
    QPointer<SyncSectionModel> self(this);
    QPointer<SyncScreens> screens = services();
    SyncAccount *account = screens->account();
    m_retrying = true;
    emit changed();
    std::exception_ptr failure;
    try {
        co_await account->retrySyncStart();
    } catch (...) {
        // Held until after the handler, so that success and failure share the steps below. If the
        // flag were left set after a failure, `retry` would refuse from then on.
        failure = std::current_exception();
    }
    // Shown even if the section has closed meanwhile, as the toast needs the services and not this
    // model.
    if (failure && screens)
        screens->toast(account->errorMessage(failure));
    if (self) {
        m_retrying = false;
        emit changed();
    }
}

void SyncSectionModel::turnOff()
{
    if (engine())
        runTurnOff();
}

QCoro::Task<void> SyncSectionModel::runTurnOff()
{
    QPointer<SyncScreens> screens = services();
    co_await screens->engine()->turnOff(true);
    // The model may be gone by now. `tr` is static and `screens` is a local, so nothing here
    // touches a member.
    if (screens)
        screens->toast(tr("已关闭同步"));
}
