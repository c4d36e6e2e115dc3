/*
 * Keeps the user's names, birthday and assistant name as keyed profile entries, holds the settings
 * copy of nickname and assistant name in step, and swaps number-like tokens in text for
 * placeholders. A profile map is parsed into a SelfBirthday, and profileBirthdayFields turns one
 * back into the three stored strings. Writes to the store go through storeProfileValue, which
 * trims the value, then inserts, updates or removes the entry and saves. The two setters change
 * both places, because refresh lets a non-empty profile value overwrite the settings.
 */
#include "SelfIdentity.h"

#include "UserPreferences.h"
#include "DataStore.h"
#include "HorizontalSpace.h"
#include "LunarCalendar.h"
#include "PersonDays.h"
#include "ProfileEntry.h"
#include "TextCut.h"

#include <QCoreApplication>
#include <QDate>
#include <QRegularExpression>

namespace {

// Values are stored under these exact strings, so changing one leaves the values already stored
// under it unread.
const QString nicknameKey = QStringLiteral("self_nickname");
const QString realNameKey = QStringLiteral("self_real_name");
const QString assistantKey = QStringLiteral("assistant_name");
const QString birthdayKey = QStringLiteral("self_birthday");
const QString lunarKey = QStringLiteral("self_birthday_lunar");
const QString yearKey = QStringLiteral("birth_year");

QString trimSpacesAndLines(const QString &text)
{
    return trimmedBy(text, [](QChar c) { return isHorizontalSpace(c) || c.isSpace(); });
}

// Takes a whole decimal number; empty text, stray characters and a value beyond 64 bits give
// nullopt, so callers need no separate check for a missing value.
std::optional<qint64> readInteger(const QString &text)
{
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

// The first match in store order counts, so every read and write made through here works on the
// same entry.
std::shared_ptr<ProfileEntry> firstEntry(DataStore &store, const QString &key)
{
    for (const auto &entry : store.all<ProfileEntry>())
        if (entry->key() == key)
            return entry;
    return nullptr;
}

// Limited to ASCII on purpose of the masking: QChar's own letter test also accepts Chinese
// characters, which would glue the words around a number to its token.
bool isAsciiAlnum(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

} // namespace

namespace SelfIdentity {

std::optional<ParsedBirthday> parseBirthday(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    // "--03-05" loses its marker and must leave two pieces, while "1990-03-05" must leave three;
    // any other count is rejected.
    QString rest = trimmedHorizontalSpace(*text);
    const bool noYear = rest.startsWith(QLatin1String("--"));
    if (noYear)
        rest = rest.mid(2);
    const QStringList pieces = rest.split(u'-', Qt::SkipEmptyParts);
    if (pieces.size() != (noYear ? 2 : 3))
        return std::nullopt;
    // Counting from the end finds month and day at the same places with or without a year in
    // front.
    const auto month = readInteger(pieces.at(pieces.size() - 2));
    const auto day = readInteger(pieces.last());
    // Whether the date is lunar is not known here, so the day is held to 1 to 31 and not to the
    // length of its month: a 30th of the second month passes. The range check also makes the
    // narrowing to int below lossless.
    if (!month || !day || *month < 1 || *month > 12 || *day < 1 || *day > 31)
        return std::nullopt;
    ParsedBirthday out{std::nullopt, int(*month), int(*day)};
    if (!noYear) {
        out.year = readInteger(pieces.first());
        if (!out.year)
            return std::nullopt;
    }
    return out;
}

std::optional<SelfBirthday> selfBirthday(const QHash<QString, QString> &profile)
{
    const bool lunar = profile.value(lunarKey) == QLatin1String("1");
    const auto stored = profile.contains(birthdayKey) ? std::optional<QString>(profile.value(birthdayKey)) : std::nullopt;
    if (const auto parsed = parseBirthday(stored))
        return SelfBirthday{parsed->year, parsed->month, parsed->day, lunar};
    // Reached when the birthday is missing or does not parse. A year alone has no lunar date to
    // convert, so the flag is dropped here.
    if (const auto year = readInteger(trimmedHorizontalSpace(profile.value(yearKey))))
        return SelfBirthday{*year, std::nullopt, std::nullopt, false};
    return std::nullopt;
}

QString birthdayValue(const SelfBirthday &birthday)
{
    if (!birthday.hasMonthDay())
        return {};
    // Month and day are padded to two digits and the year to four, so 5 March 1990 becomes
    // "1990-03-05" and, without a year, "--03-05"; parseBirthday reads both back.
    const QString monthDay = QString::asprintf("%02d-%02d", *birthday.month, *birthday.day);
    if (birthday.year)
        return QString::asprintf("%04lld-", static_cast<long long>(*birthday.year)) + monthDay;
    return QStringLiteral("--") + monthDay;
}

QHash<QString, QString> profileBirthdayFields(const SelfBirthday &birthday)
{
    QHash<QString, QString> out;
    out.insert(birthdayKey, birthdayValue(birthday));
    // The lunar flag is stored only along with a month and day, since a bare year is kept as
    // Gregorian.
    const bool lunar = birthday.lunar && birthday.hasMonthDay();
    out.insert(lunarKey, lunar ? QStringLiteral("1") : QString());
    QString year;
    if (birthday.year) {
        // Lunar 1990-12-10 is 25 January 1991, so birth_year becomes 1991 while self_birthday
        // keeps "1990-12-10". If the conversion finds no date, the lunar year itself is written.
        qint64 gregorian = *birthday.year;
        // A lunar date late in its year falls in the next Gregorian year; a 30th the month lacks
        // that year is taken on the month's last day, whose year it shares.
        if (lunar)
            if (const auto solar = lunarToSolarOrLastDay(*birthday.year, *birthday.month, *birthday.day))
                gregorian = solar->year;
        year = QString::number(gregorian);
    }
    out.insert(yearKey, year);
    return out;
}

std::optional<QString> birthdayText(const SelfBirthday &birthday, const QString &language)
{
    const bool english = language == QLatin1String("en");
    if (!birthday.hasMonthDay()) {
        if (!birthday.year)
            return std::nullopt;
        return english ? QString::number(*birthday.year) : QStringLiteral("%1 年").arg(*birthday.year);
    }
    // The leading :: calls the global function of the same name, which words month and day; the
    // year is added here.
    QString text = ::birthdayText(*birthday.month, *birthday.day, birthday.lunar, language);
    if (birthday.year)
        text += english ? QStringLiteral(" (%1)").arg(*birthday.year) : QStringLiteral("（%1 年）").arg(*birthday.year);
    return text;
}

std::optional<Day> nextBirthday(const Day &from, const SelfBirthday &birthday)
{
    if (!birthday.hasMonthDay())
        return std::nullopt;
    return ::nextBirthday(from, *birthday.month, *birthday.day, birthday.lunar);
}

QPair<QString, QString> userName(DataStore &store, UserPreferences &settings)
{
    QString nickname, realName;
    bool haveNickname = false, haveRealName = false;
    // Both names are picked up in one pass. The flags, not the text, mark a name as found, so a
    // blank first entry still hides later ones with its key.
    for (const auto &entry : store.all<ProfileEntry>()) {
        if (!haveNickname && entry->key() == nicknameKey) {
            nickname = trimSpacesAndLines(entry->value());
            haveNickname = true;
        } else if (!haveRealName && entry->key() == realNameKey) {
            realName = trimSpacesAndLines(entry->value());
            haveRealName = true;
        }
    }
    // Only the nickname has a second source; a missing real name stays empty.
    if (nickname.isEmpty())
        nickname = trimmedHorizontalSpace(settings.userName());
    return {nickname, realName};
}

void storeProfileValue(DataStore &store, const QString &key, const QString &value)
{
    const QString text = trimSpacesAndLines(value);
    const auto entry = firstEntry(store, key);
    if (text.isEmpty()) {
        if (entry)
            store.context().remove(entry);
    } else if (entry) {
        // An equal value leaves the entry alone, so its update time moves only when the text
        // really changes.
        if (entry->value() != text) {
            entry->setValue(text);
            entry->setUpdatedAt(QDateTime::currentDateTimeUtc());
        }
    } else {
        store.context().insert(std::make_shared<ProfileEntry>(key, text));
    }
    // A failed save keeps the change pending; the store retries.
    store.save();
}

void setNickname(DataStore &store, UserPreferences &settings, const QString &name)
{
    // Both sides take the name, blank or not. Were a blank one to clear the profile alone, refresh
    // would fill it again from the old settings name.
    storeProfileValue(store, nicknameKey, name);
    settings.setUserName(trimmedHorizontalSpace(name));
}

void setAssistantName(DataStore &store, UserPreferences &settings, const QString &name)
{
    QString text = trimmedHorizontalSpace(name);
    // A blank name turns into the translated default before either place is written, so both
    // receive the same text.
    if (text.isEmpty())
        text = QCoreApplication::translate("SelfIdentity", "岚朵");
    settings.setAssistantName(text);
    storeProfileValue(store, assistantKey, text);
}

void refresh(DataStore &store, UserPreferences &settings)
{
    const auto nicknameEntry = firstEntry(store, nicknameKey);
    const QString profileNickname = nicknameEntry ? trimmedHorizontalSpace(nicknameEntry->value()) : QString();
    const QString settingsName = trimmedHorizontalSpace(settings.userName());
    if (profileNickname.isEmpty()) {
        if (!settingsName.isEmpty())
            storeProfileValue(store, nicknameKey, settingsName);
    } else if (profileNickname != settingsName) {
        settings.setUserName(profileNickname);
    }

    const auto assistantEntry = firstEntry(store, assistantKey);
    const QString profileAssistant = assistantEntry ? trimmedHorizontalSpace(assistantEntry->value()) : QString();
    const QString settingsAssistant = trimmedHorizontalSpace(settings.assistantName());
    if (profileAssistant.isEmpty()) {
        // A built-in name is not the user's choice and never enters the profile.
        if (!settingsAssistant.isEmpty() && !UserPreferences::defaultAssistantNames().contains(settingsAssistant))
            storeProfileValue(store, assistantKey, settingsAssistant);
    } else if (profileAssistant != settingsAssistant) {
        settings.setAssistantName(profileAssistant);
    }
}

bool isDateLike(const QString &token)
{
    // Matches year-month, year-month-day and month-year, such as 2024-03, 2024-3-5 and 03-2024,
    // with years 1900 to 2099. Only the shape counts here; month and day are not checked.
    static const QRegularExpression dated(
        QStringLiteral("^(?:(19|20)\\d{2}-\\d{1,2}(-\\d{1,2})?|\\d{1,2}-(19|20)\\d{2})$"));
    if (dated.match(token).hasMatch())
        return true;
    if (token.size() != 8)
        return false;
    for (QChar c : token)
        if (c < u'0' || c > u'9')
            return false;
    // Eight bare digits must form a real calendar day: 20240315 is a date, while 20241340 has
    // month 13 and is not.
    const int year = token.left(4).toInt();
    return year >= 1900 && year <= 2100 && QDate(year, token.mid(4, 2).toInt(), token.mid(6, 2).toInt()).isValid();
}

Masked maskNumbers(const QString &text)
{
    // One pass over maximal runs of [A-Za-z0-9-]: the token of a run spans from its first
    // to its last letter or digit, when that is at least six characters. This is what the
    // token pattern matches, without a regular expression's backtracking.
    Masked out;
    // Maps a token back to its placeholder, so a number that occurs twice gets the same one both
    // times.
    QHash<QString, QString> byToken;
    out.text.reserve(text.size());
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n) {
        const QChar c = text.at(i);
        if (!isAsciiAlnum(c) && c != u'-') {
            out.text.append(c);
            ++i;
            continue;
        }
        qsizetype end = i;
        while (end < n && (isAsciiAlnum(text.at(end)) || text.at(end) == u'-'))
            ++end;
        qsizetype first = i;
        while (first < end && !isAsciiAlnum(text.at(first)))
            ++first;
        qsizetype last = end - 1;
        while (last >= first && !isAsciiAlnum(text.at(last)))
            --last;
        // A run of hyphens alone has no first letter or digit. It and any shorter token are copied
        // unchanged, hyphens included.
        if (first >= end || last - first + 1 < 6) {
            out.text.append(QStringView(text).mid(i, end - i));
            i = end;
            continue;
        }
        out.text.append(QStringView(text).mid(i, first - i));
        const QString token = text.mid(first, last - first + 1);
        int digits = 0;
        for (QChar d : token)
            digits += d.isDigit() ? 1 : 0;
        // Four digits are needed to mask: "abc123" has three and stays, "A12345" has five and is
        // replaced.
        if (digits <= 3 || isDateLike(token)) {
            out.text.append(token);
        } else if (const auto known = byToken.constFind(token); known != byToken.cend()) {
            out.text.append(*known);
        } else {
            // Numbers follow the count of distinct tokens so far, starting at 1.
            const QString placeholder = QStringLiteral("[号码%1]").arg(out.placeholders.size() + 1);
            out.placeholders.insert(placeholder, token);
            byToken.insert(token, placeholder);
            out.text.append(placeholder);
        }
        // Hyphens outside the token go back around it: "-A12345-" becomes "-[号码1]-".
        out.text.append(QStringView(text).mid(last + 1, end - last - 1));
        i = end;
    }
    return out;
}

} // namespace SelfIdentity
