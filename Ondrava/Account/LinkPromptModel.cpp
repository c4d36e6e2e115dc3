/*
 * Drives the prompt for link requests from a CloudAccount and a timer. The timer asks the account
 * to refresh its requests, and the account's change signal makes the view read title, message and
 * list again. The state isn't stored here but worked out from the account on each read: requests
 * are listed until one is being answered, and from then on that one alone is shown. Picking,
 * allowing and denying act on the account.
 */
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
        // The one signal both updates the view and adjusts the polling pace, since a refresh may
        // start or end the exchange of digits.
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
    // Polling needs a known, non-empty method list without "password". While the list is empty
    // nothing is asked; methodsChanged then leads to restart(), which decides anew.
    return !methods.isEmpty() && !methods.contains(QStringLiteral("password"));
}

void LinkPromptModel::pace()
{
    const auto run = m_account ? m_account->linkRun() : std::nullopt;
    const bool exchanging = run && m_account->linkCheck(run->id).isEmpty();
    const int interval = exchanging ? exchangeMs : pollMs;
    // The timer is touched only when the pace really changes. Restarting it on every
    // linkAsksChanged would keep putting off the next tick.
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
    // The first tick comes only after a full interval, so one poll is made at once.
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
    return m_account && (m_account->linkRun() || !m_account->linkAsks().isEmpty());
}

bool LinkPromptModel::picking() const
{
    // Excludes a running answer, so showing() without picking() means that linkRun() is set;
    // message() relies on this.
    return m_account && !m_account->linkRun() && !m_account->linkAsks().isEmpty();
}

QVariantList LinkPromptModel::asks() const
{
    QVariantList out;
    if (!picking())
        return out;
    for (const CloudLinkAsk &ask : m_account->linkAsks())
        out << QVariantMap{{QStringLiteral("id"), ask.id},
                           {QStringLiteral("name"), CloudAccount::cleanDeviceName(ask.name)},
                           {QStringLiteral("platform"), ask.platform}};
    return out;
}

QString LinkPromptModel::title() const
{
    if (!showing())
        return tr("『%1』想加入你的同步").arg(QString());
    if (const auto run = m_account->linkRun())
        return tr("『%1』想加入你的同步").arg(CloudAccount::cleanDeviceName(run->name));
    // The larger of the two counts wins: with a reported count of 3 and one request listed, the
    // text speaks of 3 devices. A count of 1 here means exactly one is listed, so first() is
    // valid.
    const int count = std::max(m_account->linkAskCount(), int(m_account->linkAsks().size()));
    if (count == 1)
        return tr("『%1』想加入你的同步").arg(CloudAccount::cleanDeviceName(m_account->linkAsks().first().name));
    return tr("有 %n 台设备想加入你的同步", nullptr, count);
}

QString LinkPromptModel::message() const
{
    if (!showing())
        return QString();
    if (picking()) {
        // Several at once is what a service standing in for the owner would show: one is picked,
        // and only that one is answered.
        const int count = std::max(m_account->linkAskCount(), int(m_account->linkAsks().size()));
        if (count == 1)
            return tr("如果是你自己刚在另一台设备上登录，请点「是我」，然后核对两边显示的核对码。如果不是你，请拒绝。");
        return tr("同时有 %n 个加入请求，其中可能有人冒充。请只选你自己刚才登录的那台设备，其余的拒绝。", nullptr, count);
    }
    const QString code = m_account->linkCheck(m_account->linkRun()->id);
    // The digits exist only once both devices showed their hellos: until then nothing is allowed.
    if (code.isEmpty())
        return tr("正在和那台设备交换核对码…");
    QString text = tr("核对码 %1。请确认和那台设备上显示的一致。如果不是你自己在登录，请拒绝。").arg(code);
    // The digits and the run exist at this point, so only a missing or unavailable owner check can
    // make this true.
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
    const auto run = m_account ? m_account->linkRun() : std::nullopt;
    return owner() && owner()->isAvailable() && run && !m_account->linkCheck(run->id).isEmpty();
}

void LinkPromptModel::pick(const QString &id)
{
    if (!picking())
        return;
    const QList<CloudLinkAsk> listed = m_account->linkAsks();
    // The id comes from the view and may have left the list since it was drawn; then nothing
    // happens.
    const auto ask = std::find_if(listed.cbegin(), listed.cend(), [&](const CloudLinkAsk &a) { return a.id == id; });
    if (ask == listed.cend())
        return;
    // The lambda captures nothing and takes its values as parameters, because a coroutine's frame
    // keeps copies of parameters, while captures would die with the lambda at the first
    // suspension.
    [](QPointer<CloudAccount> account, CloudLinkAsk ask) -> QCoro::Task<void> {
        try {
            { auto taking = account->takeLinkAsk(ask); co_await taking; }
            // The other device shows its hello as soon as it sees this one's.
            if (account)
                { auto reading = account->refreshLinkAsks(); co_await reading; }
        } catch (...) {
            // The account may be destroyed during a wait, so the pointer is tested again after it.
            if (account)
                account->toasts().show(accountErrorMessage(std::current_exception()));
        }
    }(m_account, *ask);
}

void LinkPromptModel::allow()
{
    const auto run = m_account ? m_account->linkRun() : std::nullopt;
    if (!run || !owner())
        return;
    // Copied before the owner is asked: the answer comes through a callback, and what gets allowed
    // must be the request named in the question, even if the run has changed meanwhile.
    const CloudLinkAsk ask = *run;
    const QString name = CloudAccount::cleanDeviceName(ask.name);
    QPointer<CloudAccount> account = m_account;
    QPointer<LinkPromptModel> self(this);
    owner()->authenticateOwner(
        tr("允许『%1』加入同步").arg(name), m_account, [self, account, ask, name](bool authenticated) {
            // Both the model and the account may be gone when the callback runs, hence the guarded
            // pointers.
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
    if (!m_account)
        return;
    // While one request is being answered, only that one is refused and the other open ones stay.
    // With neither a run nor a listed request, the loop below does nothing.
    if (const auto run = m_account->linkRun()) {
        m_account->denyLink(*run);
        return;
    }
    for (const CloudLinkAsk &ask : m_account->linkAsks())
        m_account->denyLink(ask);
}
