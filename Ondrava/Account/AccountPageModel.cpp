/*
 * Runs the account page's actions against a CloudAccount and keeps what the page shows of them. An
 * action checks its guard, raises its busy flag, clears its old result and starts a coroutine that
 * awaits the account; the result is stored only if the model still exists by then. The header
 * actions, the unlock, the sign-out and the sheet have separate busy flags, so one kind does not
 * hold up another, while password change and deletion share the sheet's flag and error. The usage
 * line has no flag and relies on a run number instead.
 */
#include "AccountPageModel.h"

#include "AccountErrors.h"
#include "CloudAccount.h"
#include "SignInFlow.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "ProviderCatalog.h"
#include "TextCut.h"

#include <QCoro/QCoroTask>

AccountPageModel::AccountPageModel(QObject *parent) : QObject(parent) {}

void AccountPageModel::setAccount(CloudAccount *account)
{
    // False means the same account was set again; going on would connect its signals a second
    // time.
    if (!repointAccount(m_account, account, this))
        return;
    if (m_account) {
        // The email changes on sign-in and on sign-out, so the usage line is fetched or emptied
        // with it.
        connect(m_account, &CloudAccount::emailChanged, this, &AccountPageModel::refreshUsage);
        connect(m_account, &CloudAccount::configuredChanged, this, &AccountPageModel::accountChanged);
    }
    emit accountChanged();
    refreshUsage();
}

QString AccountPageModel::serverAddress() const
{
    return appDefaults().string(QStringLiteral("cloud_base_url"));
}

QString AccountPageModel::setServerAddress(const QString &text)
{
    QString why;
    const auto base = CloudClient::baseFromSetting(text, &why);
    if (!base)
        return why;
    appDefaults().setValue(QStringLiteral("cloud_base_url"), base->toString());
    // The new client takes on the session of the present one; only the base address differs.
    if (m_account)
        m_account->setClient(CloudClient(base, m_account->client().session()));
    // setClient reports only a change between configured and not configured. A move from one
    // usable address to another reaches serverAddress through this signal alone.
    emit accountChanged();
    return QString();
}

QString AccountPageModel::usageText(qint64 requests, qint64 requestLimit, qint64 tokens, qint64 tokenLimit)
{
    // Each arg fills the lowest marker left, so the order counts: 3, 50, 1200, 9000 reads 3 / 50
    // requests and 1200 / 9000 tokens.
    return tr("今日已用：请求 %1 / %2，Token %3 / %4").arg(requests).arg(requestLimit).arg(tokens).arg(tokenLimit);
}

QString AccountPageModel::serviceName()
{
    const auto row = Provider::builtIn(QString::fromUtf16(kCloudProviderId));
    return row ? row->displayName(currentLanguage()) : QString();
}

int AccountPageModel::characterCount(const QString &text)
{
    // The leading :: picks the free function; without it this method would call itself without
    // end.
    return ::characterCount(text);
}

void AccountPageModel::refreshUsage()
{
    // Raised on every call, also when signed out, so that a late answer cannot overwrite a newer
    // state. If two calls get runs 1 and 2, the answer to run 1 finds 2 here and is dropped.
    const quint64 run = ++m_usageRun;
    if (!m_account || !m_account->signedIn()) {
        if (!m_usageLine.isEmpty()) {
            m_usageLine.clear();
            emit usageChanged();
        }
        return;
    }
    // The lambda captures nothing: its parameters are copied into the coroutine's frame, while
    // captures would go with the lambda object at the end of this statement. The other actions
    // here do the same.
    [](QPointer<AccountPageModel> self, QPointer<CloudAccount> account, quint64 run) -> QCoro::Task<void> {
        const std::optional<CloudUsage> usage = co_await account->usage();
        if (!self || self->m_usageRun != run)
            co_return;
        self->m_usageLine =
            usage ? usageText(usage->requests, usage->requestLimit, usage->tokens, usage->tokenLimit) : QString();
        emit self->usageChanged();
    }(this, m_account, run);
}

// Shared by leaveFamily and resolveConflict: one of them runs at a time, and a call made while
// busy is dropped, not queued.
void AccountPageModel::headerAction(std::function<QCoro::Task<void>(CloudAccount *)> action)
{
    if (!m_account || m_busy)
        return;
    m_busy = true;
    m_error.clear();
    emit stateChanged();
    [](QPointer<AccountPageModel> self, QPointer<CloudAccount> account,
       std::function<QCoro::Task<void>(CloudAccount *)> action) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            { auto awaited1 = action(account); co_await awaited1; }
        } catch (...) {
            // Kept for later, because the model may have gone during the wait and has to be
            // checked before its error is set.
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            self->m_error = accountErrorMessage(failure);
        self->m_busy = false;
        emit self->stateChanged();
    }(this, m_account, std::move(action));
}

void AccountPageModel::leaveFamily()
{
    headerAction([](CloudAccount *account) { return account->leaveFamilyAndJoin(); });
}

void AccountPageModel::resolveConflict(bool useAccount)
{
    headerAction([useAccount](CloudAccount *account) {
        return account->serialized([account, useAccount]() -> QCoro::Task<void> {
            { auto awaited2 = account->resolveConflict(useAccount); co_await awaited2; }
        });
    });
}

void AccountPageModel::unlock(const QString &password)
{
    if (!m_account || m_unlockBusy || password.isEmpty())
        return;
    m_unlockBusy = true;
    m_unlockError.clear();
    emit stateChanged();
    [](QPointer<AccountPageModel> self, QPointer<CloudAccount> account, QString password) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            { auto awaited3 = account->unlockSync(password); co_await awaited3; }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            self->m_unlockError = accountErrorMessage(failure);
        self->m_unlockBusy = false;
        emit self->stateChanged();
    }(this, m_account, password);
}

void AccountPageModel::signOut(bool keepData, bool force)
{
    if (!m_account || m_leaving)
        return;
    m_leaving = true;
    // A retry, for instance with force, starts with the earlier question closed; it opens again
    // only if this attempt ends in LeaveNotSent too.
    m_leaveNotSent = QVariant();
    emit stateChanged();
    [](QPointer<AccountPageModel> self, QPointer<CloudAccount> account, bool keep, bool force) -> QCoro::Task<void> {
        Toasts &toasts = account->toasts();
        bool notSent = false;
        bool done = false;
        try {
            { auto awaited4 = account->signOut(keep, force); co_await awaited4; }
            done = true;
        } catch (const CloudAccount::LeaveNotSent &) {
            notSent = true;
        } catch (...) {
        }
        // Shown before the model is checked, so the user is told of the sign-out even when the
        // page has closed meanwhile.
        if (done)
            toasts.show(keep ? tr("已退出登录，本机数据已保留") : tr("已退出登录，并已清除本机数据"));
        if (!self)
            co_return;
        // A QVariant holding false is not null, so the question counts as open for either keep
        // choice.
        if (notSent)
            self->m_leaveNotSent = keep;
        self->m_leaving = false;
        emit self->stateChanged();
    }(this, m_account, keepData, force);
}

void AccountPageModel::forgetLeaveQuestion()
{
    if (m_leaveNotSent.isNull())
        return;
    m_leaveNotSent = QVariant();
    emit stateChanged();
}

void AccountPageModel::clearSheet()
{
    // Clears the message only; a sheet action still running keeps sheetBusy raised until it ends.
    m_sheetError.clear();
    emit stateChanged();
}

void AccountPageModel::changePassword(const QString &oldPassword, const QString &newPassword)
{
    // Refused without a message: a new password of 7 characters stops here, one of 8 goes on.
    if (!m_account || m_sheetBusy || oldPassword.isEmpty() || characterCount(newPassword) < 8)
        return;
    m_sheetBusy = true;
    m_sheetError.clear();
    emit stateChanged();
    [](QPointer<AccountPageModel> self, QPointer<CloudAccount> account, QString oldPassword,
       QString newPassword) -> QCoro::Task<void> {
        Toasts &toasts = account->toasts();
        std::exception_ptr failure;
        try {
            { auto awaited5 = account->changePassword(oldPassword, newPassword); co_await awaited5; }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure) {
            self->m_sheetError = accountErrorMessage(failure);
        } else {
            toasts.show(tr("密码已修改"));
            // Sent while sheetBusy is still true; the flag falls right after, so a handler of
            // sheetDone must not expect it to be down.
            emit self->sheetDone();
        }
        self->m_sheetBusy = false;
        emit self->stateChanged();
    }(this, m_account, oldPassword, newPassword);
}

void AccountPageModel::deleteAccount(const QString &password)
{
    if (!m_account || m_sheetBusy)
        return;
    // An account whose methods are unknown counts as a password account here, so it needs a
    // password too.
    const bool needs = m_account->passwordAccount();
    if (needs && password.isEmpty())
        return;
    m_sheetBusy = true;
    m_sheetError.clear();
    emit stateChanged();
    [](QPointer<AccountPageModel> self, QPointer<CloudAccount> account, QString password) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            // Decided when the task runs, from the methods the account has then.
            std::optional<QString> given;
            // An account without a password passes no value at all, even if some text was handed
            // in.
            if (account->passwordAccount())
                given = password;
            { auto awaited6 = account->deleteAccount(given); co_await awaited6; }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        if (failure)
            self->m_sheetError = accountErrorMessage(failure);
        else
            emit self->sheetDone();
        self->m_sheetBusy = false;
        emit self->stateChanged();
    }(this, m_account, password);
}

bool AccountPageModel::announceSignIn(const QString &mode)
{
    Toasts &toasts = m_account ? m_account->toasts() : Toasts::none();
    // The sign-in itself succeeded, but a conflict or a family block still needs the user's
    // choice, so the result is false and the mode no longer matters.
    if (m_account && (m_account->conflict() || m_account->familyBlock())) {
        toasts.show(tr("已登录，请选择这台设备怎么同步"));
        return false;
    }
    if (mode == QLatin1String("register"))
        toasts.show(tr("注册成功，已登录"));
    else if (mode == QLatin1String("reset"))
        toasts.show(tr("密码已重置，已登录"));
    else
        toasts.show(tr("登录成功"));
    return true;
}
