#include "SyncKeyNoticesModel.h"

#include "SyncAccount.h"
#include "SyncScreenEngine.h"

#include <QCoreApplication>

bool SyncKeyNoticesModel::shown() const
{
    return engine() && engine()->cutOff();
}

bool SyncKeyNoticesModel::signedIn() const
{
    return services() && services()->account() && !services()->account()->email().isEmpty();
}

QString SyncKeyNoticesModel::text() const
{
    return signedIn() ? tr("同步密钥已更换，正在等你的其他设备完成更换，完成后这台设备会自动恢复同步。")
                      : tr("这台设备已被移出同步，请重新登录。");
}

QString SyncKeyNoticesModel::action() const
{
    return signedIn() ? tr("立即检查") : tr("重新登录");
}

QString SyncKeyNoticesModel::trustText() const
{
    return engine() ? engine()->trustNotice() : QString();
}

void SyncKeyNoticesModel::dismissTrust()
{
    if (engine())
        engine()->dismissTrustNotice();
}

void SyncKeyNoticesModel::checkNow()
{
    if (services() && services()->account())
        check(services()); // runs on when the notice goes away
}

QCoro::Task<void> SyncKeyNoticesModel::check(QPointer<SyncScreens> screens)
{
    SyncAccount *account = screens->account();
    std::exception_ptr failure;
    try {
        co_await account->retrySyncStart();
    } catch (...) {
        failure = std::current_exception();
    }
    if (!screens)
        co_return;
    if (failure)
        screens->toast(account->errorMessage(failure));
    else if (screens->engine() && screens->engine()->cutOff())
        screens->toast(tr("还在等其他设备完成更换。等了很久的话，在另一台设备的「同步详情」里点「重建同步圈」"));
    else
        screens->toast(tr("已恢复同步"));
}

bool SyncKeyNoticesModel::keysLost() const
{
    return engine() && engine()->keysLost();
}

QString SyncKeyNoticesModel::keysLostText() const
{
    return SyncEngine::keysLostText();
}

void SyncKeyNoticesModel::pairAgain()
{
    if (services() && engine())
        renew(services());
}

QCoro::Task<void> SyncKeyNoticesModel::renew(QPointer<SyncScreens> screens)
{
    auto pairing = screens->engine()->pairAgain();
    const bool renewed = co_await pairing;
    if (!screens)
        co_return;
    if (!renewed) {
        screens->toast(SyncEngine::keyringUnavailableText());
        co_return;
    }
    SyncAccount *account = screens->account();
    if (account && !account->email().isEmpty()) {
        // Signed in: the account lets the device in again as it would a new one.
        try {
            co_await account->retrySyncStart();
        } catch (...) {
        }
        if (!screens)
            co_return;
    }
    screens->toast(tr("这台设备换了新密钥。请在另一台设备上把它重新连接进同步（扫码或输入配对码）。"));
}
