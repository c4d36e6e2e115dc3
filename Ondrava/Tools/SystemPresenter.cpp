#include "SystemPresenter.h"

#include "JSON.h"
#include "NativeTools.h"

#include <QRegularExpression>
#include <QUrl>

namespace {
// Longer than any text message or mail a person writes; keeps a runaway argument out of an address.
constexpr int kMaxBodyLength = 20000;
} // namespace

SystemPresenter::SystemPresenter(std::shared_ptr<AddressOpener> opener) : m_opener(std::move(opener)) {}

QString SystemPresenter::smsAddress(const QString &to, const QString &body)
{
    // People write numbers with spaces and dashes; the address carries the digits only.
    QString compact = to;
    compact.remove(QRegularExpression(QStringLiteral("[\\s\\-()]")));
    const auto number = normalizedPhoneNumber(compact);
    if (!number || body.size() > kMaxBodyLength)
        return {};
    // RFC 5724: the body is a query of the address, so handlers keep it apart from the number,
    // which is validated to an optional "+" and digits.
    return QStringLiteral("sms:") + *number + QStringLiteral("?body=") + urlQueryEncode(body);
}

QString SystemPresenter::mailAddress(const QString &to, const QString &subject, const QString &body)
{
    if (!isSingleMailAddress(to) || body.size() > kMaxBodyLength)
        return {};
    // A recipient keeps only the characters no mail handler reads as a separator.
    const QString recipient = QString::fromLatin1(QUrl::toPercentEncoding(to, "!$'()*@"));
    return QStringLiteral("mailto:") + recipient + QStringLiteral("?subject=") + urlQueryEncode(subject)
        + QStringLiteral("&body=") + urlQueryEncode(body);
}

QString SystemPresenter::callAddress(const QString &number)
{
    const auto checked = normalizedPhoneNumber(number);
    return checked ? QStringLiteral("tel://") + *checked : QString();
}

QStringList SystemPresenter::mapAddresses(const QString &query)
{
    // "&" and "=" in a place name must not start a new parameter, so they are encoded too.
    const QString encoded = urlQueryEncode(query);
    return {QStringLiteral("iosamap://poi?sourceApplication=ondrava&name=") + encoded,
            QStringLiteral("maps://?q=") + encoded};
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

QString SystemPresenter::placeCall(const QString &number)
{
    if (!openChecked(callAddress(number)))
        throw ToolError(QStringLiteral("这台设备不能打电话"));
    return QStringLiteral("已发起拨号，等待用户确认。");
}

QString SystemPresenter::openMap(const QString &query)
{
    const QStringList addresses = mapAddresses(query);
    if (openChecked(addresses.at(0)))
        return QStringLiteral("已在高德地图中搜索。");
    if (openChecked(addresses.at(1)))
        return QStringLiteral("已在地图中搜索。");
    throw ToolError(QStringLiteral("无法打开地图"));
}
