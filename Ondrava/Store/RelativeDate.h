#pragma once

#include <QDateTime>
#include <QString>

// `date` said relative to `now` the way the interface language says it ("5分钟前", "昨天",
// "3 hours ago"): ICU's relative formatter, long units, named forms where the language has one.
QString relativeDateText(const QDateTime &date, const QDateTime &now, const QString &language);

// "Mar 2, 3:04 PM" / "3月2日 15:04": a moment in the user's time zone, the year left out.
QString monthDayTimeText(const QDateTime &time, const QString &language);
