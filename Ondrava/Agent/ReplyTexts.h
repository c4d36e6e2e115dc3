#pragma once

#include "LLMError.h"
#include "StoredMessage.h"

#include <QString>

// Fixed Chinese texts that the turn stores; they stay Chinese in storage and are rendered
// in the interface language only when shown.
inline const QString kRoundLimitText = QStringLiteral("这件事的步骤有点多，我先停在这里。你可以告诉我接下来要怎么做。");
inline const QString kBackgroundInterruptedText = QStringLiteral("回复在后台被中断，点重试继续。");
inline const QString kTimedOutText = QStringLiteral("请求超时：模型服务长时间没有回应，点重试再试一次。");
inline const QString kFailurePrefix = QStringLiteral("出错了：");
inline const QString kCutOffText = QStringLiteral("回复没有完成：程序在回复途中退出了，点重试继续。");
inline const QString kNotStoredPrefix = QStringLiteral("回复没能保存，其中的操作没有执行：");
inline const QString kStoppedUnansweredText = QStringLiteral("模型服务一直没有回应，回复已停止。点重试再问一次。");

MessageErrorKind messageErrorKind(LLMError::Kind kind);
// The stored kind of a failure, its cause first.
MessageErrorKind messageErrorKind(const LLMError &error);

// The failure text of a row of `kind` whose stored (Chinese) text is `text`, in `language`
// ("zh" or "en"); the stored text gives only what the wording names (service, reason).
QString replyErrorText(MessageErrorKind kind, const QString &text, const QString &language);
// A stored row's failure text in `language`: by its kind, or for a row stored without one,
// recognised from the text as earlier builds wrote it.
QString replyErrorText(const StoredMessage &message, const QString &language);
// A failure text stored without a kind, in `language`.
QString replyErrorText(const QString &text, const QString &language);
// A stored assistant text as shown in `language`.
QString localizedReplyText(const QString &text, const QString &language);
// How a cut-off reply ended, as shown after it in `language`: "（已停止）", "(Reply interrupted)";
// empty for a whole reply.
QString replyEndingText(ReplyEnding ending, const QString &language);
// A stored reply as one text in `language`: what it said, then how it ended.
QString shownReplyText(const StoredMessage &message, const QString &language);
