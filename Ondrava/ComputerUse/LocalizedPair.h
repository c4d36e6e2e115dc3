#pragma once

#include <QString>
#include <QVariantList>

#include <optional>

// A message that ends or interrupts a session: Chinese for the model and the record, and the
// same in the interface language for the user (none for the model's own words).
struct MessagePair
{
    QString text;
    std::optional<QString> shown;
    friend bool operator==(const MessagePair &, const MessagePair &) = default;
};

// `format` looked up as a key in the Chinese and in the interface language's tables, its "%@" (a
// text) and "%lld" (an integer, plain ASCII digits, no grouping) filled in order.
MessagePair localizedPair(const QString &format, const QVariantList &args = {});
// `format` in the interface language, filled.
QString localizedFormat(const QString &format, const QVariantList &args = {});
// "0:07", "3:05", "75:00".
QString formatElapsed(double seconds);
