#pragma once

#include "LunarCalendar.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// Texts the kit's fields build from numbers: lunar month and day names, birthdays, days.

// "Mar 8, 2025" for "en", "2025年3月8日" otherwise.
QString dayLongText(int year, int month, int day, const QString &language);
// The caption of a document photo: 正面/背面 for two-sided types with two photos.
QString photoLabel(const QString &typeKey, int position, int count);
// The first character as the user sees it (an emoji with its modifiers, a letter with its
// accents) of the text without spaces and tabs at its ends, upper-cased; empty for a blank text.
QString firstCharacter(const QString &text);

class KitText : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(QString language READ language CONSTANT)
    // Texts are looked up in the installed translations, which follow the interface language.

public:
    using QObject::QObject;

    QString language() const;
    Q_INVOKABLE QString birthday(int month, int day, bool lunar) const;
    Q_INVOKABLE QString dayLong(int year, int month, int day) const;
    Q_INVOKABLE QString lunarMonthTitle(int month) const;
    Q_INVOKABLE QString lunarDayTitle(int day) const;
    // Says that a lunar month had no such day in the lunar year given (a 30th of a 29-day
    // month); empty when it had, or when the year is null or outside the calendar.
    Q_INVOKABLE QString lunarDayMissing(const QVariant &year, int month, int day) const;
    Q_INVOKABLE QString photoCaption(const QString &typeKey, int position, int count) const;
    Q_INVOKABLE QString timeText(int minutes) const;
    Q_INVOKABLE QString firstCharacter(const QString &text) const { return ::firstCharacter(text); }
    // Key lookup of a kit text in the current language (for texts built outside qsTr).
    Q_INVOKABLE QString text(const QString &key) const;
    // A day field's value (DayValue) of three numbers; null when they name no date.
    Q_INVOKABLE QVariant day(int year, int month, int day) const;
    // The six weeks of a month sheet as days, weeks starting as in the calendar.
    Q_INVOKABLE QVariantList monthSheet(int year, int month) const;
    Q_INVOKABLE QStringList weekdaySymbols() const;
    // A typed day ("1962-08-15", "1962年8月15日", "明天"); null when the text names none.
    Q_INVOKABLE QVariant parseDay(const QString &text) const;
};
