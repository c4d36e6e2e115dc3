#pragma once

#include "Day.h"

#include <QString>
#include <QStringList>

// The texts of the month calendar in the interface language: "en" gives the English forms,
// any other language the Chinese ones. English texts come from the English table, keyed by
// the Chinese texts; a missing entry leaves the Chinese text.

// 2025年3月 / March 2025
QString monthTitle(qint64 year, int month);
// 一 … 日 / Mon … Sun, Monday first.
QStringList weekdaySymbols();
// 农历闰四月十五 / the English form of "农历闰%lld月%lld日".
QString lunarDateText(int month, int day, bool leap);
// The lunar date of a day, in Chinese followed by " · " and the solar term of that day.
QString lunarLine(const Day &day);
// A US federal holiday's name as `Holidays::usNames` gives it, in the interface language.
QString holidayDisplayName(const QString &name);
