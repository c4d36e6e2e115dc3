#pragma once

#include <QString>

#include <optional>

// The stored plain-text form of a question sent with a selection: one ordinary user message,
// which the quick-ask conversation takes apart again to show the selection on its own.
namespace QuickAskPrompt {

struct Parts
{
    QString question;
    QString label; // exactly as in the message
    QString selection;
    std::optional<QString> appName;
};

// Trimmed and cut to 6000 characters with a marker.
QString clip(const QString &selection, const QString &language);
// "en" gives the English form, every other code the Chinese one.
QString compose(const QString &question, const std::optional<QString> &selection,
                const std::optional<QString> &appName, const QString &language);
std::optional<Parts> parse(const QString &message);

} // namespace QuickAskPrompt
