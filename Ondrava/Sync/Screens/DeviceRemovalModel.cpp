/*
 * Collects the choices for removing a device and then carries the removal out. appeared() reads
 * from the engine who else is affected, choose() and setAdmittedChosen() record the user's
 * decisions, and confirm() asks the owner with a text built from them. After a yes the sheet is
 * told to close and remove() works through the devices one by one, without using the model any
 * more.
 */
#include "DeviceRemovalModel.h"

#include "DeviceList.h"
#include "SyncAccount.h"
#include "SyncScreenEngine.h"

#include <QCoreApplication>
#include <QPointer>

void DeviceRemovalModel::setDeviceId(const QString &id)
{
    // Setting the same id again keeps the loaded entry; an empty id always goes through.
    if (m_target.id == id && !id.isEmpty())
        return;
    // Starts from an entry holding just the id, so deviceId() is right even when the engine does
    // not list that device.
    m_target = SyncPeer{id, {}, {}, false};
    if (engine())
        for (const SyncPeer &peer : engine()->peers())
            if (peer.id == id)
                m_target = peer;
    emit targetChanged();
}

QString DeviceRemovalModel::name() const
{
    return DeviceList::displayName(m_target);
}

QString DeviceRemovalModel::outdatedLine() const
{
    // Unset means appeared() has not asked yet, empty means that no other device is outdated.
    // Neither has anything to tell.
    if (!m_outdated || m_outdated->isEmpty())
        return {};
    return tr("以下旧版本设备也会断开，升级后登录岚朵账号即可重新加入：%1").arg(m_outdated->join(QStringLiteral("、")));
}

QString DeviceRemovalModel::familyLine() const
{
    if (!services() || !services()->familyOn())
        return {};
    const QString family = services()->familyName();
    return tr("它也会被移出家庭『%1』。").arg(family.isEmpty() ? tr("家庭") : family);
}

void DeviceRemovalModel::appeared()
{
    if (!engine())
        return;
    QStringList names;
    for (const SyncPeer &peer : engine()->outdatedPeers())
        if (peer.id != m_target.id)
            names << DeviceList::displayName(peer);
    // Set even when the list is empty, because stage() waits for it to have a value before it can
    // reach "confirm".
    m_outdated = names;
    m_admitted = engine()->admittedBy(m_target.id);
    // m_kept holds the exceptions, so clearing it chooses all admitted devices again.
    m_kept.clear();
    emit stateChanged();
}

QVariantList DeviceRemovalModel::admitted() const
{
    QVariantList out;
    for (const SyncPeer &peer : m_admitted)
        out << QVariantMap{{QStringLiteral("id"), peer.id},
                           {QStringLiteral("name"), DeviceList::displayName(peer)},
                           {QStringLiteral("chosen"), !m_kept.contains(peer.id)}};
    return out;
}

void DeviceRemovalModel::setAdmittedChosen(const QString &id, bool chosen)
{
    // Returns when nothing would change: an id absent from m_kept is already chosen, so passing
    // true for it emits no signal.
    if (chosen == !m_kept.contains(id))
        return;
    if (chosen)
        m_kept.remove(id);
    else
        m_kept.insert(id);
    emit stateChanged();
}

QList<SyncPeer> DeviceRemovalModel::chosenAdmitted() const
{
    QList<SyncPeer> out;
    for (const SyncPeer &peer : m_admitted)
        if (!m_kept.contains(peer.id))
            out << peer;
    return out;
}

void DeviceRemovalModel::choose(bool wipe)
{
    m_wipe = wipe;
    emit stateChanged();
}

void DeviceRemovalModel::confirm()
{
    if (m_verifying || !m_wipe || !services())
        return;
    m_verifying = true;
    emit stateChanged();
    QPointer<DeviceRemovalModel> self(this);
    // Taken before the question and captured by the callback, so the number of devices the owner
    // reads is the number removed along with the target, even if a choice changes in the meantime.
    const QList<SyncPeer> along = chosenAdmitted();
    // The owner is told what they allow: an erase above all.
    QString reason;
    if (*m_wipe)
        reason = along.isEmpty()
            ? tr("移除『%1』并清除它上面的数据").arg(name())
            : tr("移除『%1』和它加进来的 %n 台设备，并清除『%1』上的数据", nullptr, int(along.size())).arg(name());
    else
        reason = along.isEmpty() ? tr("移除『%1』").arg(name())
                                 : tr("移除『%1』和它加进来的 %n 台设备", nullptr, int(along.size())).arg(name());
    services()->authenticate(reason, this, [self, along](bool confirmed) {
        if (!self)
            return;
        // Reset before the answer is looked at, so after a refusal confirm() can be called again.
        self->m_verifying = false;
        emit self->stateChanged();
        if (!confirmed)
            return;
        emit self->closeRequested();
        remove(self->services(), self->m_target.id, *self->m_wipe, along); // outlives the sheet
    });
}

// Static and with its parameters by value: the coroutine goes on after the caller has returned and
// the model may be gone, so it must not refer to either.
QCoro::Task<void> DeviceRemovalModel::remove(QPointer<SyncScreens> screens, QString id, bool wipe, QList<SyncPeer> along)
{
    QList<std::pair<QString, bool>> removals{{id, wipe}};
    for (const SyncPeer &peer : along)
        removals.append({peer.id, false});
    // Each is marked pending before it is tried, so one that fails goes on later in the engine;
    // the first failure is told once.
    std::optional<QString> told;
    for (const auto &[device, wiped] : removals) {
        // Checked again for each device, since the screens or the engine may disappear during an
        // await of the round before.
        if (!screens || !screens->engine())
            co_return;
        SyncScreenEngine *engine = screens->engine();
        // The account's revocation comes before the engine's removal; without an account that step
        // is left out.
        if (SyncAccount *account = screens->account())
            co_await account->revokeDevice(device);
        std::exception_ptr failure;
        try {
            co_await engine->removeDevice(device, wiped);
        } catch (...) {
            // Kept rather than passed on, so the loop still gets to the remaining devices.
            failure = std::current_exception();
        }
        // If the second and third of three removals fail, all three are tried and the toast gives
        // the second one's reason.
        if (!failure || !screens || told)
            continue;
        told = engine->isTransientFailure(failure) ? tr("网络不通，稍后会自动完成移除")
                                                   : tr("移除失败：%1").arg(engine->errorMessage(failure));
    }
    if (told && screens)
        screens->toast(*told);
}
