#include "SystemPresenter.h"

#include <QRegularExpression>

#include "JSON.h"
#include "NativeTools.h"

#include <QUrl>

SystemPresenter::SystemPresenter(std::shared_ptr<AddressOpener> opener) : m_opener(std::move(opener)) {}

SystemPresenter &SystemPresenter::shared()
{
    static SystemPresenter presenter;
    return presenter;
}

QString SystemPresenter::smsAddress(const QString &to, const QString &body)
{
    // People write numbers with spaces and dashes; the address carries the digits only.
    QString compact = to;
    compact.remove(QRegularExpression(QStringLiteral("[\\s\\-()]")));
    const auto number = normalizedPhoneNumber(compact);
    if (!number)
        return {};
    // The number is validated to an optional "+" and digits, which an sms address carries as they are.
    return QStringLiteral("sms:") + *number + QStringLiteral("?body=") + urlQueryEncode(body);
}

QString SystemPresenter::mailAddress(const QString &to, const QString &subject, const QString &body)
{
    if (!isSingleMailAddress(to))
        return {};
    return QStringLiteral("mailto:") + urlQueryEncode(to) + QStringLiteral("?subject=") + urlQueryEncode(subject)
        + QStringLiteral("&body=") + urlQueryEncode(body);
}

bool SystemPresenter::openChecked(const QString &address)
{
    if (address.isEmpty() || !m_opener)
        return false;
    const QUrl url(address, QUrl::StrictMode);
    // Ask first: opening an address nobody handles still "succeeds" on this desktop.
    if (!url.isValid() || !m_opener->handlesScheme(url.scheme()))
        return false;
    return m_opener->open(url);
}

QString SystemPresenter::composeSMS(const QString &to, const QString &body)
{
    if (!openChecked(smsAddress(to, body)))
        throw ToolError(QStringLiteral("无法打开「信息」"));
    return QStringLiteral("已在「信息」中打开并填好内容，等待用户发送。");
}

QString SystemPresenter::composeEmail(const QString &to, const QString &subject, const QString &body)
{
    if (!openChecked(mailAddress(to, subject, body)))
        throw ToolError(QStringLiteral("无法打开邮件应用"));
    return QStringLiteral("已打开邮件应用并填好内容，等待用户发送。");
}
