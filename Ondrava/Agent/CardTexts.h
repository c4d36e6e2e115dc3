#pragma once

#include "ChatCardFormat.h"

#include <QString>

#include <optional>

// Card titles, notes and the lines of cards opened from outside the chat, as shown in an
// interface language. They are stored in Chinese; English recognises the fixed shapes and
// leaves anything else as it is.

QString cardTitleText(const chatcard::ChatCard &card, const QString &language);
// "贷款试算 · 等额本金（首月）" → "Loan estimate · Equal principal (first month)".
QString loanEstimateTitle(const QString &title, const QString &language);
// Pieces joined with " · ": document types, birthdays, ages, free text.
QString cardNoteText(const QString &note, const QString &language);
// The badge of a card opened from "首页", "消息", "通知", "托盘", "日历" or elsewhere.
QString openedFromText(const QString &source, const QString &language);
// "今天到期", "3 天后到期", "已过期 2 天" in English; none for other texts.
std::optional<QString> expiryPhrase(const QString &phrase);
// The user's line of a card tapped elsewhere, without its "[用户从…点开] " marker.
QString localizedCardLine(const QString &line, const QString &language);
// The labels of the loan methods by their Chinese label ("等额本息" …); none for other texts.
std::optional<QString> loanMethodLabelText(const QString &chineseLabel, const QString &language);
