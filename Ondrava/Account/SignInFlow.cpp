/*
 * Drives a sign-in form as a small state machine: lookUp asks the service about the address, and
 * go enters the step that follows, which for a code step also sends the code. submit then picks
 * the account call from step and purpose and reports success through signedIn. Requests run as
 * detached coroutines holding a QPointer to the form, so one that outlives it ends quietly. Apart
 * from the account, state is announced by the one signal changed.
 */
#include "SignInFlow.h"

#include "AccountErrors.h"
#include "CloudAccount.h"

#include "TextCut.h"

#include <QDateTime>

#include <QCoro/QCoroTask>

SignInFlow::SignInFlow(QObject *parent) : QObject(parent)
{
    m_countdown.setInterval(1000);
    connect(&m_countdown, &QTimer::timeout, this, &SignInFlow::tick);
}

void SignInFlow::setAccount(CloudAccount *account)
{
    if (m_account == account)
        return;
    m_account = account;
    emit accountChanged();
}

void SignInFlow::setEmail(const QString &value)
{
    if (m_email == value)
        return;
    m_email = value;
    emit changed();
}

void SignInFlow::setPassword(const QString &value)
{
    if (m_password == value)
        return;
    m_password = value;
    emit changed();
}

// "12 34-567" becomes "123456": other characters are skipped and digits after the sixth are
// dropped.
void SignInFlow::setCode(const QString &value)
{
    QString digits;
    for (const QChar c : value)
        if (c.isDigit() && digits.size() < 6)
            digits.append(c);
    // When the filter altered the text, changed goes out even if m_code stays the same. Typing "x"
    // after "123" leaves "123", and the field must be told to read it again.
    if (m_code == digits && value == digits)
        return;
    m_code = digits;
    emit changed();
}

// Rounds up, except that less than a full second counts as none: 1500 ms gives 2, 1000 gives 1 and
// 999 gives 0. The initial m_resendAt of 0 lies in the past and so gives 0.
int SignInFlow::secondsLeft() const
{
    const qint64 left = m_resendAt - QDateTime::currentMSecsSinceEpoch();
    return left < 1000 ? 0 : int((left + 999) / 1000);
}

bool SignInFlow::emailLooksValid() const
{
    return m_email.contains(QLatin1Char('@')) && m_email.contains(QLatin1Char('.'));
}

bool SignInFlow::canSubmit() const
{
    if (m_busy)
        return false;
    if (m_step == QLatin1String("password"))
        return !m_password.isEmpty();
    if (m_step != QLatin1String("code"))
        return false;
    if (m_code.size() != 6)
        return false;
    // The eight characters are asked for only where a code sets a new password, on registration or
    // reset. An existing password just has to be non-empty.
    return m_purpose == QLatin1String("login") || characterCount(m_password) >= 8;
}

QString SignInFlow::normalizedEmail() const
{
    return CloudAccount::normalizedEmail(m_email);
}

QString SignInFlow::addressLabel() const
{
    return CloudAccount::displayEmail(normalizedEmail());
}

QString SignInFlow::codeLine() const
{
    if (m_sending)
        return tr("正在发送验证码…");
    return tr("验证码已发送到 %1，10 分钟内有效。").arg(normalizedEmail());
}

QString SignInFlow::resendLabel() const
{
    if (m_sending)
        return tr("正在发送…");
    const int left = secondsLeft();
    return left == 0 ? tr("重新发送") : tr("%1 秒后重发").arg(left);
}

// No remaining time is stored; each tick makes the view read secondsLeft again. The tick that
// finds 0 still emits, which turns the label back to sending again.
void SignInFlow::tick()
{
    if (secondsLeft() == 0)
        m_countdown.stop();
    emit changed();
}

// The one place where the step changes. Code, password and error are emptied so that nothing typed
// for one step reaches the next, while the address stays. Step and purpose are set before
// sendCode, which reads both.
void SignInFlow::go(const QString &step, const QString &purpose)
{
    m_error.clear();
    m_code.clear();
    m_password.clear();
    m_step = step;
    m_purpose = purpose;
    emit changed();
    if (step == QLatin1String("code"))
        sendCode();
}

void SignInFlow::toCode(const QString &purpose)
{
    go(QStringLiteral("code"), purpose);
}

void SignInFlow::toPassword()
{
    go(QStringLiteral("password"));
}

void SignInFlow::changeEmail()
{
    go(QStringLiteral("email"));
}

void SignInFlow::lookUp()
{
    if (!m_account || m_busy || !emailLooksValid())
        return;
    m_busy = true;
    m_error.clear();
    emit changed();
    [](QPointer<SignInFlow> self, CloudClient client, QString email) -> QCoro::Task<void> {
        std::optional<CloudLookup> found;
        std::exception_ptr failure;
        try {
            { auto awaited1 = client.lookup(email); found = co_await awaited1; }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        self->m_busy = false;
        // An unknown address leads to registration, one with a password to the password step, and
        // one without a password to a login code.
        if (found) {
            self->m_hasPassword = found->password;
            if (!found->exists)
                self->go(QStringLiteral("code"), QStringLiteral("register"));
            else if (found->password)
                self->go(QStringLiteral("password"));
            else
                self->go(QStringLiteral("code"), QStringLiteral("login"));
        } else {
            self->m_error = accountErrorMessage(failure);
        }
        emit self->changed();
    }(this, m_account->client(), normalizedEmail());
}

void SignInFlow::sendCode()
{
    if (!m_account || m_step != QLatin1String("code"))
        return;
    m_sending = true;
    m_error.clear();
    emit changed();
    [](QPointer<SignInFlow> self, CloudClient client, QString email, QString purpose) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            { auto awaited2 = client.sendCode(email, purpose); co_await awaited2; }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        self->m_sending = false;
        if (failure) {
            self->m_error = accountErrorMessage(failure);
            if (self->m_account)
                self->m_account->toasts().show(tr("验证码发送失败：%1").arg(self->m_error));
        } else {
            // The 60 seconds start only once the code has gone out, so a failed send adds no wait.
            self->m_resendAt = QDateTime::currentMSecsSinceEpoch() + 60000;
            self->m_countdown.start();
        }
        emit self->changed();
    }(this, m_account->client(), normalizedEmail(), m_purpose);
}

void SignInFlow::submit()
{
    if (!m_account || !canSubmit())
        return;
    const QString step = m_step;
    const QString purpose = m_purpose;
    m_busy = true;
    m_error.clear();
    emit changed();
    // The values are copied into the coroutine's frame, so edits made in the form during the
    // request change neither what is sent nor the mode reported.
    [](QPointer<SignInFlow> self, QPointer<CloudAccount> account, QString step, QString purpose, QString email,
       QString password, QString code) -> QCoro::Task<void> {
        std::exception_ptr failure;
        try {
            if (step == QLatin1String("password"))
                { auto awaited3 = account->signIn(email, password, false); co_await awaited3; }
            else if (purpose == QLatin1String("register"))
                { auto awaited4 = account->registerAccount(email, password, code, false); co_await awaited4; }
            else if (purpose == QLatin1String("reset"))
                { auto awaited5 = account->resetPassword(email, password, code, false); co_await awaited5; }
            else
                { auto awaited6 = account->signInWithCode(email, code, false); co_await awaited6; }
        } catch (...) {
            failure = std::current_exception();
        }
        if (!self)
            co_return;
        self->m_busy = false;
        // Only a code step can report "register" or "reset"; a password step reports "login".
        const QString mode = step == QLatin1String("code") && purpose != QLatin1String("login") ? purpose
                                                                                                 : QStringLiteral("login");
        // An account call can fail after the session is already in place. Being signed in
        // outweighs the failure, so the form reports success instead of an error.
        if (failure && !(account && account->signedIn()))
            self->m_error = accountErrorMessage(failure);
        emit self->changed();
        // Emitted last, so nothing touches the form after a handler that may close it.
        if (!failure || (account && account->signedIn()))
            emit self->signedIn(mode);
    }(this, m_account, step, purpose, m_email, m_password, m_code);
}
