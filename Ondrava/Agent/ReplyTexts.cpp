/*
 * Turns stored Chinese reply and failure texts into the interface language at display time. A
 * failure with a stored kind is reworded from that kind, and its text is searched only for the
 * variable part, such as a provider or a reason; a failure without a kind is recognised by
 * comparing its text with known wordings. Both routes return the stored text unchanged for a
 * language other than "en", and text that nothing recognises is shown as it is.
 */
#include "ReplyTexts.h"

#include "AppLanguage.h"
#include "LLMError.h"
#include "PlaceholderText.h"

#include <QHash>

namespace {

using Kind = LLMError::Kind;

// Earlier wordings of the same failures, still found in stored conversations.
const QHash<QString, Kind> &legacyErrorTable()
{
    // Matched by the whole string, so an entry must stay exactly as it was stored. Built once, on
    // the first call.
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

// Endings of key failures that begin with a provider's name. The leading space belongs to the
// ending, so what is left in front of it is the bare name.
const QString kKeyFailureEndings[] = {
    QStringLiteral(" 的 API Key 无效或已过期，请检查「我的 → 设置 → 模型」。"),
    QStringLiteral(" 的 API Key 无效或已过期，请检查「设置 → 模型」。"),
    QStringLiteral(" 的 API Key 无效或已过期，请检查「模型」设置。"),
    QStringLiteral(" 的 API Key 无效或已过期，请检查「模型设置」。"),
};

// Kinds whose Chinese wording can be compared as a whole. badRequest is absent because its text
// carries a variable reason; it is recognised by its prefix instead.
const Kind kRecognisedKinds[] = {Kind::noKey, Kind::noModel, Kind::auth, Kind::rateLimit,
                                 Kind::server, Kind::network, Kind::unsupportedImage};

const QString kBackgroundInterruptedEnglish = QStringLiteral("Reply was interrupted in the background — tap Retry.");
const QString kTimedOutEnglish =
    QStringLiteral("The request timed out: the model service stopped answering. Retry to try again.");
const QString kFailureEnglishPrefix = QStringLiteral("Something went wrong: ");
const QString kCutOffEnglish = QStringLiteral("The reply was cut off: the app quit while answering. Tap Retry to go on.");
const QString kNotStoredEnglish = QStringLiteral("The reply could not be saved, so its actions did not run.");
const QString kStoppedUnansweredEnglish =
    QStringLiteral("The model service did not answer, so the reply was stopped. Tap Retry to ask again.");

// What fills "%@" of the Chinese `key` in `text`; none when the text is not of that wording.
std::optional<QString> argumentOf(const char *key, const QString &text)
{
    // The stored text is compared with the present Chinese wording, so changing that wording stops
    // the argument from being found in rows already stored.
    const QString pattern = localizedText(QString::fromUtf8(key), QStringLiteral("zh"));
    const qsizetype at = pattern.indexOf(u"%@");
    if (at < 0)
        return std::nullopt;
    const QString before = pattern.left(at);
    const QString after = pattern.mid(at + 2);
    // The length test keeps the two halves from overlapping: with "ab" before and "ba" after,
    // "aba" passes both other tests yet has no room for an argument. For "请求被拒绝：%@" the text
    // "请求被拒绝：bad model" gives "bad model".
    if (text.size() < before.size() + after.size() || !text.startsWith(before) || !text.endsWith(after))
        return std::nullopt;
    return text.mid(before.size(), text.size() - before.size() - after.size());
}

std::optional<Kind> llmKind(MessageErrorKind kind)
{
    switch (kind) {
    case MessageErrorKind::noKey: return Kind::noKey;
    case MessageErrorKind::noModel: return Kind::noModel;
    case MessageErrorKind::auth: return Kind::auth;
    case MessageErrorKind::rateLimit: return Kind::rateLimit;
    case MessageErrorKind::badRequest: return Kind::badRequest;
    case MessageErrorKind::server: return Kind::server;
    case MessageErrorKind::network: return Kind::network;
    case MessageErrorKind::unsupportedImage: return Kind::unsupportedImage;
    // Kinds with no LLMError counterpart, such as timedOut or cutOff; replyErrorText words them in
    // its own switch.
    default: return std::nullopt;
    }
}

} // namespace

MessageErrorKind messageErrorKind(LLMError::Kind kind)
{
    // Without a default label a compiler can warn when a new Kind is not mapped; a value outside
    // the cases ends as `other`.
    switch (kind) {
    case Kind::noKey: return MessageErrorKind::noKey;
    case Kind::noModel: return MessageErrorKind::noModel;
    case Kind::auth: return MessageErrorKind::auth;
    case Kind::rateLimit: return MessageErrorKind::rateLimit;
    case Kind::badRequest: return MessageErrorKind::badRequest;
    case Kind::server: return MessageErrorKind::server;
    case Kind::network: return MessageErrorKind::network;
    case Kind::unsupportedImage: return MessageErrorKind::unsupportedImage;
    }
    return MessageErrorKind::other;
}

MessageErrorKind messageErrorKind(const LLMError &error)
{
    // The cause is looked at first because it is more specific: a web page in place of an answer
    // is stored as webPage, not as the broader error.kind. The two causes that only break out fall
    // back to the kind.
    switch (error.cause) {
    case LLMError::Cause::webPage: return MessageErrorKind::webPage;
    case LLMError::Cause::nothingListening: return MessageErrorKind::nothingListening;
    case LLMError::Cause::keyringLocked: return MessageErrorKind::keyringLocked;
    case LLMError::Cause::tooManyToolCalls: return MessageErrorKind::tooManyActions;
    case LLMError::Cause::searchUnanswered:
    case LLMError::Cause::none: break;
    }
    return messageErrorKind(error.kind);
}

QString replyErrorText(MessageErrorKind kind, const QString &text, const QString &language)
{
    if (language != u"en")
        return text;
    // Rebuilds the error from its cause and takes the address out of the stored text; the address
    // is empty when the text has another wording.
    const auto caused = [&](Kind llm, LLMError::Cause cause) {
        const QString address = argumentOf(LLMError::causeKey(cause), text).value_or(QString());
        return LLMError::withCause(llm, cause, QString(), QString(), address).localizedMessage(language);
    };
    // Kinds shared with LLMError are worded by LLMError itself, so they never reach the switch
    // below.
    if (const auto llm = llmKind(kind)) {
        QString provider;
        QString message;
        // A provider that cannot be found is left empty, whereas a refusal of unknown wording
        // passes its whole text on as the message, so the reason is not lost.
        if (*llm == Kind::auth)
            provider = argumentOf("%@ 的 API Key 无效或已过期，请检查「设置 → 模型」。", text).value_or(QString());
        else if (*llm == Kind::badRequest)
            message = argumentOf("请求被拒绝：%@", text).value_or(text);
        LLMError error(*llm, message, provider);
        if (*llm == Kind::server)
            error.serviceWords = argumentOf(LLMError::serviceWordsKey(), text).value_or(QString());
        return error.localizedMessage(language);
    }
    switch (kind) {
    case MessageErrorKind::timedOut: return kTimedOutEnglish;
    case MessageErrorKind::backgroundInterrupted: return kBackgroundInterruptedEnglish;
    case MessageErrorKind::webPage: return caused(Kind::server, LLMError::Cause::webPage);
    case MessageErrorKind::nothingListening: return caused(Kind::network, LLMError::Cause::nothingListening);
    case MessageErrorKind::keyringLocked: return caused(Kind::noKey, LLMError::Cause::keyringLocked);
    case MessageErrorKind::tooManyActions: return caused(Kind::server, LLMError::Cause::tooManyToolCalls);
    case MessageErrorKind::stoppedUnanswered: return kStoppedUnansweredEnglish;
    case MessageErrorKind::cutOff: return kCutOffEnglish;
    case MessageErrorKind::notStored: return kNotStoredEnglish;
    case MessageErrorKind::failure:
        // The Chinese prefix is swapped for the English one: "出错了：disk full" becomes "Something
        // went wrong: disk full". Text without the prefix is kept whole behind the English one.
        return kFailureEnglishPrefix + (text.startsWith(kFailurePrefix) ? text.mid(kFailurePrefix.size()) : text);
    default: return text;
    }
}

QString replyErrorText(const StoredMessage &message, const QString &language)
{
    // A row without an error text gives an empty string here; if it has a kind, English can still
    // be worded from the kind alone.
    const QString text = message.error.value_or(QString());
    if (const auto kind = message.failureKind())
        return replyErrorText(*kind, text, language);
    return replyErrorText(text, language);
}

// Tries exact old wordings first, then the wordings with a variable part, and finally gives the
// text back. The first match decides.
QString replyErrorText(const QString &text, const QString &language)
{
    if (language != u"en")
        return text;
    if (auto it = legacyErrorTable().constFind(text); it != legacyErrorTable().constEnd())
        return LLMError(*it, QString()).localizedMessage(language);
    for (const QString &ending : kKeyFailureEndings) {
        // The strict size test demands a provider's name before the ending: "Foo 的 API Key
        // 无效或已过期，请检查「设置 → 模型」。" yields "Foo".
        if (text.endsWith(ending) && text.size() > ending.size())
            return LLMError(Kind::auth, QString(), text.left(text.size() - ending.size())).localizedMessage(language);
    }
    for (Kind kind : kRecognisedKinds) {
        const LLMError error(kind, QString());
        // Compares with the Chinese text produced now. If that wording changes, the old one has to
        // go into legacyErrorTable() for stored rows to stay recognisable.
        if (error.localizedMessage(QStringLiteral("zh")) == text)
            return error.localizedMessage(language);
    }
    const QString refusedKey = QStringLiteral("请求被拒绝：%@");
    QString refusedPrefix = localizedText(refusedKey, QStringLiteral("zh"));
    refusedPrefix.replace(QStringLiteral("%@"), QString());
    // An empty prefix would match every text and turn each unknown failure into a refusal, hence
    // the first test. What follows the prefix is the reason and goes into the placeholder of the
    // target wording.
    if (!refusedPrefix.isEmpty() && text.startsWith(refusedPrefix))
        return fillPlaceholders(localizedText(refusedKey, language), {text.mid(refusedPrefix.size())});
    if (text == kBackgroundInterruptedText)
        return kBackgroundInterruptedEnglish;
    if (text == kTimedOutText)
        return kTimedOutEnglish;
    if (text.startsWith(kFailurePrefix))
        return kFailureEnglishPrefix + text.mid(kFailurePrefix.size());
    return text;
}

// Handles replies whose ending is part of the text itself. The round limit must be the whole text,
// while a marker counts only at the very end, so the same words inside a reply stay untouched.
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

// A language other than "en" gets the Chinese form. `other` gives an empty string just like
// `whole`, so shownReplyText adds nothing for either.
QString replyEndingText(ReplyEnding ending, const QString &language)
{
    const bool english = language == u"en";
    switch (ending) {
    case ReplyEnding::stopped: return english ? QStringLiteral("(Stopped)") : QStringLiteral("（已停止）");
    case ReplyEnding::interrupted: return english ? QStringLiteral("(Reply interrupted)") : QStringLiteral("（回复中断）");
    case ReplyEnding::whole:
    case ReplyEnding::other: break;
    }
    return QString();
}

QString shownReplyText(const StoredMessage &message, const QString &language)
{
    // An ending may sit inside the text or in the row's own field: the first is translated in
    // place, the second appended after a blank line, so "Hi" that was stopped reads "Hi", a blank
    // line, "(Stopped)".
    const QString text = localizedReplyText(message.replyText(), language);
    const QString ending = replyEndingText(message.replyEnding(), language);
    return ending.isEmpty() ? text : text + QStringLiteral("\n\n") + ending;
}
