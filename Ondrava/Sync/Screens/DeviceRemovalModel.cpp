#include "DeviceRemovalModel.h"

#include "DeviceList.h"
#include "SyncAccount.h"
#include "SyncScreenEngine.h"

#include <QCoreApplication>
#include <QPointer>

void DeviceRemovalModel::setDeviceId(const QString &id)
{
    if (m_target.id == id && !id.isEmpty())
        return;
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
    m_outdated = names;
    emit stateChanged();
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
    const QString reason = tr("移除『%1』").arg(name());
    services()->authenticate(reason, this, [self](bool confirmed) {
        if (!self)
            return;
        self->m_verifying = false;
        emit self->stateChanged();
        if (!confirmed)
            return;
        emit self->closeRequested();
        remove(self->services(), self->m_target.id, *self->m_wipe); // outlives the sheet
    });
}

QCoro::Task<void> DeviceRemovalModel::remove(QPointer<SyncScreens> screens, QString id, bool wipe)
{
    if (!screens || !screens->engine())
        co_return;
    SyncScreenEngine *engine = screens->engine();
    if (SyncAccount *account = screens->account())
        co_await account->revokeDevice(id);
    std::exception_ptr failure;
    try {
        co_await engine->removeDevice(id, wipe);
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure || !screens)
        co_return;
    if (engine->isTransientFailure(failure))
        screens->toast(tr("网络不通，稍后会自动完成移除"));
    else
        screens->toast(tr("移除失败：%1").arg(engine->errorMessage(failure)));
}
