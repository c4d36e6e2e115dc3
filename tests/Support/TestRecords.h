#pragma once

#include "Records.h"

#include <memory>
#include <optional>

// A document numbered E12345678, made now, that ends on `expiry` when it has one.
inline std::shared_ptr<Document> makeDocument(qint64 id, const QString &type, const QString &name,
                                              std::optional<Day> expiry)
{
    return std::make_shared<Document>(id, type, name, QStringLiteral("E12345678"), QString(), std::nullopt,
                                      expiry ? std::optional<qint64>(expiry->dayNumber()) : std::nullopt, QString(),
                                      std::nullopt, QDateTime::currentDateTime(), QDateTime::currentDateTime(),
                                      std::nullopt);
}

// An open reminder without notes, made now, first due on `day` and repeating by `rule`.
inline std::shared_ptr<Reminder> makeReminder(qint64 id, const QString &title, const Day &day, const QString &rule,
                                              std::optional<int> time = std::nullopt)
{
    return std::make_shared<Reminder>(id, title, QString(), day.dayNumber(), rule, false, time,
                                      QDateTime::currentDateTime());
}
