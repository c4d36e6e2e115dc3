/*
 * Pins down how reply and failure texts, stored in Chinese, are shown for a language code. A bare
 * string is recognised by its wording, while a StoredMessage row goes by the kind that setFailure
 * recorded with the text. Under "zh" the stored text is expected back as it is; under "en" known
 * texts are translated and unknown ones pass through. The tests share no state and can run in any
 * order.
 */
#include "ReplyTexts.h"

#include "AppLanguage.h"

#include <gtest/gtest.h>

TEST(ReplyTexts, ChineseComesBackUnchanged)
{
    for (const QString &text : {kBackgroundInterruptedText, kRoundLimitText, QStringLiteral("出错了：x")}) {
        EXPECT_EQ(replyErrorText(text, QStringLiteral("zh")), text);
        EXPECT_EQ(localizedReplyText(text, QStringLiteral("zh")), text);
    }
}

TEST(ReplyTexts, FailureTextsInEnglish)
{
    const QString en = QStringLiteral("en");
    EXPECT_EQ(replyErrorText(kBackgroundInterruptedText, en), QStringLiteral("Reply was interrupted in the background — tap Retry."));
    // The prefix is translated even with no detail after it.
    EXPECT_EQ(replyErrorText(QStringLiteral("出错了："), en), QStringLiteral("Something went wrong: "));
    EXPECT_EQ(replyErrorText(QStringLiteral("出错了：磁盘满了"), en), QStringLiteral("Something went wrong: 磁盘满了"));
    // A key-failure ending with nothing before it is no provider's failure.
    const QString bare = QStringLiteral(" 的 API Key 无效或已过期，请检查「设置 → 模型」。");
    EXPECT_EQ(replyErrorText(bare, en), bare);
    // Legacy wording renders like the current auth message without a provider.
    EXPECT_EQ(replyErrorText(QStringLiteral("API Key 无效或已过期，请检查「模型」设置。"), en),
              replyErrorText(QStringLiteral("API Key 无效或已过期，请检查「设置 → 模型」。"), en));
    // Unrecognised wording is shown as stored, not replaced by a general failure message.
    EXPECT_EQ(replyErrorText(QStringLiteral("未知的错误"), en), QStringLiteral("未知的错误"));
}

TEST(ReplyTexts, AssistantMarkersInEnglish)
{
    const QString en = QStringLiteral("en");
    EXPECT_EQ(localizedReplyText(QStringLiteral("你好") + kStoppedMarker, en), QStringLiteral("你好\n\n(Stopped)"));
    // The round-limit text is translated only when it is the whole reply, as in the last check
    // below. With a marker after it, it counts as ordinary body text and stays Chinese.
    EXPECT_EQ(localizedReplyText(kRoundLimitText + kStoppedMarker, en), kRoundLimitText + QStringLiteral("\n\n(Stopped)"));
    // Only the marker at the very end is translated; an earlier one remains part of the body.
    EXPECT_EQ(localizedReplyText(QStringLiteral("a") + kInterruptedMarker + kStoppedMarker, en),
              QStringLiteral("a") + kInterruptedMarker + QStringLiteral("\n\n(Stopped)"));
    EXPECT_EQ(localizedReplyText(kRoundLimitText, en).left(10), QStringLiteral("This is ta"));
}

TEST(ReplyTexts, ARowWithAKindIsShownByItsKindNotByItsWording)
{
    const QString en = QStringLiteral("en");
    const QString service = QStringLiteral("测试服务");
    // Where the expected English comes from localizedMessage or the string overload, the case
    // checks that two paths agree; the literals pin exact wording.
    const struct
    {
        MessageErrorKind kind;
        QString stored;
        QString english;
    } cases[] = {
        {MessageErrorKind::auth, LLMError(LLMError::Kind::auth, {}, service).localizedMessage(QStringLiteral("zh")),
         LLMError(LLMError::Kind::auth, {}, service).localizedMessage(en)},
        {MessageErrorKind::badRequest, LLMError(LLMError::Kind::badRequest, QStringLiteral("model 不存在")).localizedMessage(QStringLiteral("zh")),
         LLMError(LLMError::Kind::badRequest, QStringLiteral("model 不存在")).localizedMessage(en)},
        // A wording this build never wrote: the kind still decides.
        {MessageErrorKind::server, QStringLiteral("服务器开小差了"), LLMError(LLMError::Kind::server, {}).localizedMessage(en)},
        {MessageErrorKind::timedOut, kTimedOutText, replyErrorText(kTimedOutText, en)},
        {MessageErrorKind::backgroundInterrupted, kBackgroundInterruptedText, replyErrorText(kBackgroundInterruptedText, en)},
        {MessageErrorKind::failure, kFailurePrefix + QStringLiteral("磁盘满了"), QStringLiteral("Something went wrong: 磁盘满了")},
        // The service's own words stay as they came.
        {MessageErrorKind::server, QStringLiteral("模型服务出错了：upstream model crashed: CUDA out of memory"),
         QStringLiteral("The model service reported an error: upstream model crashed: CUDA out of memory")},
        {MessageErrorKind::tooManyActions,
         LLMError::withCause(LLMError::Kind::server, LLMError::Cause::tooManyToolCalls, {}, {}).localizedMessage(QStringLiteral("zh")),
         QStringLiteral("The reply asked for too many actions at once, so none of them ran. Tap Retry to have it take them a "
                        "few at a time.")},
        {MessageErrorKind::stoppedUnanswered, kStoppedUnansweredText,
         QStringLiteral("The model service did not answer, so the reply was stopped. Tap Retry to ask again.")},
        {MessageErrorKind::other, QStringLiteral("某个新的错误"), QStringLiteral("某个新的错误")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        StoredMessage row;
        row.setFailure(c.kind, c.stored);
        // The kind picks the message, but the text can still supply detail: of the two server
        // cases, one yields the plain server message and the other keeps the words after the
        // colon.
        EXPECT_EQ(replyErrorText(row, en), c.english);
        // Chinese returns the stored wording itself, even "服务器开小差了", rather than a message rebuilt
        // from the kind.
        EXPECT_EQ(replyErrorText(row, QStringLiteral("zh")), c.stored);
    }
    // A row stored before kinds were kept is still read from its text.
    StoredMessage old;
    // Setting the text directly bypasses setFailure, so no kind is recorded and the wording has to
    // decide.
    old.error = QStringLiteral("API Key 无效或已过期，请检查「模型」设置。");
    EXPECT_EQ(replyErrorText(old, en), LLMError(LLMError::Kind::auth, {}).localizedMessage(en));
}
