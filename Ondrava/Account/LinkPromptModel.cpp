#include "LinkPromptModel.h"

#include "AccountErrors.h"
#include "CloudAccount.h"

#include "OwnerAuthenticator.h"

#include <QCoro/QCoroTask>

LinkPromptModel::LinkPromptModel(QObject *parent) : QObject(parent)
{
    m_timer.setInterval(pollMs);
    connect(&m_timer, &QTimer::timeout, this, &LinkPromptModel::poll);
}

void LinkPromptModel::setAccount(CloudAccount *account)
{
    if (!repointAccount(m_account, account, this))
        return;
    if (m_account) {
        connect(m_account, &CloudAccount::linkAsksChanged, this, &LinkPromptModel::askChanged);
        connect(m_account, &CloudAccount::linkAsksChanged, this, &LinkPromptModel::pace);
        connect(m_account, &CloudAccount::methodsChanged, this, &LinkPromptModel::restart);
    }
    emit accountChanged();
    emit askChanged();
    restart();
}

void LinkPromptModel::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    emit activeChanged();
    restart();
}

bool LinkPromptModel::polls() const
{
    if (!m_active || !m_account)
        return false;
    const QStringList methods = m_account->methods();
    return !methods.isEmpty() && !methods.contains(QStringLiteral("password"));
}

void LinkPromptModel::pace()
{
    const bool exchanging = showing() && m_account->linkCheck(m_account->linkAsks().first().id).isEmpty();
    const int interval = exchanging ? exchangeMs : pollMs;
    if (m_timer.interval() != interval) {
        m_timer.setInterval(interval);
        if (m_timer.isActive())
            m_timer.start();
    }
}

void LinkPromptModel::restart()
{
    m_timer.stop();
    if (!polls())
        return;
    poll();
    m_timer.start();
}

void LinkPromptModel::poll()
{
    if (polls())
        m_account->refreshLinkAsks();
}

bool LinkPromptModel::showing() const
{
    return m_account && !m_account->linkAsks().isEmpty();
}

QString LinkPromptModel::title() const
{
    const QString name = showing() ? CloudAccount::cleanDeviceName(m_account->linkAsks().first().name) : QString();
    return tr("『%1』想加入你的同步").arg(name);
}

QString LinkPromptModel::message() const
{
    if (!showing())
        return QString();
    const QString code = m_account->linkCheck(m_account->linkAsks().first().id);
    // The digits exist only once both devices showed their hellos: until then nothing is allowed.
    if (code.isEmpty())
        return tr("正在和那台设备交换核对码…");
    QString text = tr("核对码 %1。请确认和那台设备上显示的一致。如果不是你自己在登录，请拒绝。").arg(code);
    if (!canAllow())
        text += QLatin1Char('\n')
            + tr("这台电脑上没法验证你的身份（%1），所以不能允许加入。").arg(owner() ? owner()->errorString() : QString());
    return text;
}

OwnerAuthenticator *LinkPromptModel::owner() const
{
    return m_account ? m_account->ownerAuthenticator().get() : nullptr;
}

bool LinkPromptModel::canAllow() const
{
    return owner() && owner()->isAvailable() && showing()
        && !m_account->linkCheck(m_account->linkAsks().first().id).isEmpty();
}

void LinkPromptModel::allow()
{
    if (!showing() || !owner())
        return;
    const CloudLinkAsk ask = m_account->linkAsks().first();
    const QString name = CloudAccount::cleanDeviceName(ask.name);
    QPointer<CloudAccount> account = m_account;
    QPointer<LinkPromptModel> self(this);
    owner()->authenticateOwner(
        tr("允许『%1』加入同步").arg(name), m_account, [self, account, ask, name](bool authenticated) {
            if (!authenticated || !account) {
                // Nothing was sent: the same request is asked again.
                if (self)
                    emit self->askChanged();
                return;
            }
            [](QPointer<CloudAccount> account, CloudLinkAsk ask, QString name) -> QCoro::Task<void> {
                Toasts &toasts = account->toasts();
                try {
                    { auto awaited1 = account->allowLink(ask); co_await awaited1; }
                    toasts.show(tr("已允许『%1』加入").arg(name));
                } catch (...) {
                    toasts.show(accountErrorMessage(std::current_exception()));
                }
            }(account, ask, name);
        });
}

void LinkPromptModel::deny()
{
    if (showing())
        m_account->denyLink(m_account->linkAsks().first());
}
