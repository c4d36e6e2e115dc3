#include "ReplyTexts.h"

#include "AppLanguage.h"
#include "LLMError.h"

#include <QHash>

namespace {

using Kind = LLMError::Kind;

// Earlier wordings of the same failures, still found in stored conversations.
const QHash<QString, Kind> &legacyErrorTable()
{
    static const QHash<QString, Kind> table = {
        {QStringLiteral("还没有配置 API Key，请到「我的 → 设置 → 模型」填写。"), Kind::noKey},
        {QStringLiteral("还没有选择模型，请到「我的 → 设置 → 模型」选择。"), Kind::noModel},
        {QStringLiteral("API Key 无效或已过期，请检查「我的 → 设置 → 模型」。"), Kind::auth},
        {QStringLiteral("还没有配置 API Key，请到「设置 → 模型」填写。"), Kind::noKey},
        {QStringLiteral("还没有选择模型，请到「设置 → 模型」选择。"), Kind::noModel},
        {QStringLiteral("API Key 无效或已过期，请检查「设置 → 模型」。"), Kind::auth},
        {QStringLiteral("还没有配置 API Key，请到「我的 → 模型设置」填写。"), Kind::noKey},
        {QStringLiteral("API Key 无效或已过期，请检查「模型设置」。"), Kind::auth},
        {QStringLiteral("还没有选择模型，请到「我的 → 模型设置」选择。"), Kind::noModel},
        {QStringLiteral("还没有配置 API Key，请到「我的 → 模型」填写。"), Kind::noKey},
        {QStringLiteral("还没有选择模型，请到「我的 → 模型」选择。"), Kind::noModel},
        {QStringLiteral("API Key 无效或已过期，请检查「模型」设置。"), Kind::auth},
    };
    return table;
}

const QString kKeyFailureEndings[] = {
    QStringLiteral(" 的 API Key 无效或已过期，请检查「我的 → 设置 → 模型」。"),
    QStringLiteral(" 的 API Key 无效或已过期，请检查「设置 → 模型」。"),
    QStringLiteral(" 的 API Key 无效或已过期，请检查「模型」设置。"),
    QStringLiteral(" 的 API Key 无效或已过期，请检查「模型设置」。"),
};

const Kind kRecognisedKinds[] = {Kind::noKey, Kind::noModel, Kind::auth, Kind::rateLimit,
                                 Kind::server, Kind::network, Kind::unsupportedImage};

} // namespace

QString replyErrorText(const QString &text, const QString &language)
{
    if (language != u"en")
        return text;
    if (auto it = legacyErrorTable().constFind(text); it != legacyErrorTable().constEnd())
        return LLMError(*it, QString()).localizedMessage(language);
    for (const QString &ending : kKeyFailureEndings) {
        if (text.endsWith(ending) && text.size() > ending.size())
            return LLMError(Kind::auth, QString(), text.left(text.size() - ending.size())).localizedMessage(language);
    }
    for (Kind kind : kRecognisedKinds) {
        const LLMError error(kind, QString());
        if (error.localizedMessage(QStringLiteral("zh")) == text)
            return error.localizedMessage(language);
    }
    const QString refusedKey = QStringLiteral("请求被拒绝：%@");
    QString refusedPrefix = localizedText(refusedKey, QStringLiteral("zh"));
    refusedPrefix.replace(QStringLiteral("%@"), QString());
    if (!refusedPrefix.isEmpty() && text.startsWith(refusedPrefix)) {
        QString out = localizedText(refusedKey, language);
        out.replace(QStringLiteral("%@"), text.mid(refusedPrefix.size()));
        return out;
    }
    if (text == kBackgroundInterruptedText)
        return QStringLiteral("Reply was interrupted in the background — tap Retry.");
    if (text == kTimedOutText)
        return QStringLiteral("The request timed out: the model service stopped answering. Retry to try again.");
    if (text.startsWith(kFailurePrefix))
        return QStringLiteral("Something went wrong: ") + text.mid(kFailurePrefix.size());
    return text;
}

QString localizedReplyText(const QString &text, const QString &language)
{
    if (language != u"en")
        return text;
    if (text == kRoundLimitText)
        return QStringLiteral("This is taking a lot of steps, so I'll stop here. Tell me what you'd like to do next.");
    if (text.endsWith(kStoppedMarker))
        return text.left(text.size() - kStoppedMarker.size()) + QStringLiteral("\n\n(Stopped)");
    if (text.endsWith(kInterruptedMarker))
        return text.left(text.size() - kInterruptedMarker.size()) + QStringLiteral("\n\n(Reply interrupted)");
    return text;
}
