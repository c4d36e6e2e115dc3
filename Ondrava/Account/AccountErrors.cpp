/*
 * Turns a caught exception back into one translated sentence by rethrowing it and sorting it by
 * type. A CloudError is looked up by its code, a CloudNetworkError has its own text, and whatever
 * is left drops through to the general text at the end.
 */
#include "AccountErrors.h"

#include "CloudClient.h"

#include <QCoreApplication>
#include <QHash>

QString accountErrorMessage(std::exception_ptr error)
{
    try {
        // std::rethrow_exception requires a non-null pointer, so a null one skips the throw and
        // ends at the general text.
        if (error)
            std::rethrow_exception(error);
    } catch (const CloudError &cloud) {
        static const QHash<QString, const char *> texts = {
            {QStringLiteral("bad_credentials"), QT_TRANSLATE_NOOP("Account", "邮箱或密码不对。")},
            {QStringLiteral("bad_code"), QT_TRANSLATE_NOOP("Account", "验证码不对或已过期。")},
            {QStringLiteral("bad_email"), QT_TRANSLATE_NOOP("Account", "请检查邮箱地址。")},
            {QStringLiteral("rate_limited"), QT_TRANSLATE_NOOP("Account", "尝试次数太多，请稍后再试。")},
            {QStringLiteral("mail_unavailable"), QT_TRANSLATE_NOOP("Account", "邮件发送失败，请稍后再试。")},
            {QStringLiteral("email_in_use"),
             QT_TRANSLATE_NOOP("Account", "这个邮箱已经用密码注册过，请用邮箱和密码登录。")},
            {QStringLiteral("bad_token"), QT_TRANSLATE_NOOP("Account", "登录没有完成，请再试一次。")},
            {QStringLiteral("oauth_cancelled"), QT_TRANSLATE_NOOP("Account", "登录没有完成，请再试一次。")},
        };
        // A code without a row falls out of the handler to the last return.
        if (const auto it = texts.constFind(cloud.code); it != texts.constEnd())
            return QCoreApplication::translate("Account", it.value());
    } catch (const CloudNetworkError &) {
        return QCoreApplication::translate("Account", "网络连接失败，请检查网络。");
    } catch (...) {
    }
    return QCoreApplication::translate("Account", "服务暂时不可用，请稍后再试。");
}
