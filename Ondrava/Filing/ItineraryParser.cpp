/*
 * Turns the text of tickets and bookings into trip segments, and words those segments for display.
 * parse decides once for the whole text whether to look for trains or flights, then walks the
 * lines; each new number gets a window of four lines, in which segment looks for the date, time
 * and route. A hotel stay is read from the whole text and comes last. The shared state is constant
 * word lists and patterns compiled on first use, so calls do not affect each other.
 */
#include "ItineraryParser.h"

#include "AppLanguage.h"
#include "DocumentExtractor.h"
#include "IcuPattern.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QSet>

#include <algorithm>

namespace {

QString parserTripText(const char *text)
{
    return QCoreApplication::translate("ItineraryParser", text);
}

const QStringList kParserItineraryWords = {"航班", "行程单", "电子客票", "登机", "车次", "检票",
                                     "入住", "离店", "酒店预订", "Check-in", "Flight"};
const QStringList kTrainContextWords = {"车次", "12306", "检票"};
const QStringList kRouteNoise = {"出发", "到达", "始发", "终到", "航班", "车次"};
// dateAfter tries labels in this order, so a date after "入住日期" wins over one after a bare "入住"
// standing earlier in the text.
const QStringList kCheckInLabels = {"入住日期", "入住", "Check-in"};
const QStringList kCheckOutLabels = {"离店日期", "离店", "退房", "Check-out"};

// Word boundaries by Unicode's rules: "G123次" and "CA1234航班" still hold a number.
const IcuPattern &flightNumber()
{
    // Two characters, at least one of them a letter, then three or four digits: "CA1234", "3U888".
    // "G1234" fits too, as "G1" and "234", which is why parse also asks for flight wording.
    static const IcuPattern pattern(QStringLiteral("\\b((?:[A-Z]{2}|[A-Z]\\d|\\d[A-Z])\\d{3,4})\\b"), true);
    return pattern;
}

const IcuPattern &trainNumber()
{
    // The optional "次" becomes part of group 0, which parse uses, so parse strips it again.
    static const IcuPattern pattern(QStringLiteral("\\b([GDCZTKYL]\\d{1,4})\\b(?:次)?"), true);
    return pattern;
}

const IcuPattern &fullDate()
{
    static const IcuPattern pattern(QStringLiteral("\\d{4}\\s*[.\\-/年]\\s*\\d{1,2}\\s*[.\\-/月]\\s*\\d{1,2}日?"));
    return pattern;
}

const IcuPattern &timeOfDay()
{
    static const IcuPattern pattern(QStringLiteral("(\\d{1,2}):(\\d{2})"));
    return pattern;
}

const IcuPattern &route()
{
    // Both places are runs of two to eight Han characters, so a neighbouring label can be caught
    // with the name: "出发北京→上海" gives "出发北京", which withoutNoise cuts to "北京".
    static const IcuPattern pattern(
        QStringLiteral("([\\p{Han}]{2,8})\\s*(?:→|->|—|-|至|到)\\s*([\\p{Han}]{2,8})"));
    return pattern;
}

const IcuPattern &hotelName()
{
    // A colon or space ends the name, which keeps labels out: "酒店名称：如家酒店" gives "如家酒店".
    static const IcuPattern pattern(
        QStringLiteral("([\\p{Han}A-Za-z0-9（）()·]{2,30}(?:酒店|宾馆|民宿|Hotel|HOTEL|Inn))"));
    return pattern;
}

QString withoutNoise(QString place)
{
    for (const QString &word : kRouteNoise)
        place.remove(word);
    return place;
}

QString clock(int minutes)
{
    // Both parts are padded to two digits: 450 gives "07:30".
    return QStringLiteral("%1:%2").arg(minutes / 60, 2, 10, QChar(u'0')).arg(minutes % 60, 2, 10, QChar(u'0'));
}

QString monthDay(const Day &day)
{
    return monthDayText(day.month, day.day, currentLanguage());
}

} // namespace

QString TripSegment::title() const
{
    if (kind == Kind::hotel)
        return parserTripText("入住 %1").arg(code);
    return code + u' ' + from + u'→' + to;
}

int TripSegment::leadMinutes() const
{
    // Keep these in step with reminderHint, which words the same lead times: 180 minutes as 3
    // hours, 90 as 1.5. A hotel has no lead, since its hint names a fixed hour of the day.
    switch (kind) {
    case Kind::flight:
        return 180;
    case Kind::train:
        return 90;
    case Kind::hotel:
        break;
    }
    return 0;
}

QString TripSegment::reminderHint() const
{
    switch (kind) {
    case Kind::flight:
        return parserTripText("提前 3 小时提醒");
    case Kind::train:
        return parserTripText("提前 1.5 小时提醒");
    case Kind::hotel:
        break;
    }
    return parserTripText("当天 9:00 提醒");
}

QString TripSegment::detail() const
{
    if (kind == Kind::hotel) {
        QString text = parserTripText("%1 入住").arg(monthDay(day));
        if (until)
            text += QStringLiteral(" · ") + parserTripText("%1 离店").arg(monthDay(*until));
        return text;
    }
    QString text = monthDay(day) + u' ';
    if (time)
        text += clock(*time);
    // Without a time the text ends in the separating space, which is trimmed here.
    return text.trimmed();
}

namespace ItineraryParser {

bool looksLikeItinerary(const QString &text)
{
    const QString normalized = DocumentExtractor::normalize(text);
    return std::any_of(kParserItineraryWords.begin(), kParserItineraryWords.end(),
                       [&](const QString &word) { return normalized.contains(word, Qt::CaseInsensitive); });
}

std::optional<int> firstTime(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    const auto m = timeOfDay().firstMatch(*text);
    if (!m)
        return std::nullopt;
    const int hours = m->at(1).toInt();
    const int minutes = m->at(2).toInt();
    // The pattern accepts any two digits, so "25:10" is turned away here; a later time in the text
    // is not tried. "07:30" gives 7 * 60 + 30 = 450.
    if (hours > 23 || minutes > 59)
        return std::nullopt;
    return hours * 60 + minutes;
}

std::optional<Day> dateAfter(const QStringList &labels, const QString &text)
{
    for (const QString &label : labels) {
        // Just the first occurrence of each label is examined; if no date follows it closely, the
        // next label gets its turn.
        const qsizetype at = text.indexOf(label, 0, Qt::CaseInsensitive);
        if (at < 0)
            continue;
        if (const auto day = DocumentExtractor::parseDates(text.mid(at + label.size(), 40)))
            return day;
    }
    return std::nullopt;
}

std::optional<TripSegment> segment(int id, TripSegment::Kind kind, const QString &code, const QString &window)
{
    const auto day = DocumentExtractor::parseDates(window);
    // A number without a date nearby makes no segment. parse then leaves the code unrecorded, so a
    // later line with the same number can still succeed.
    if (!day)
        return std::nullopt;
    std::optional<int> time;
    if (const auto date = fullDate().firstMatch(window)) {
        // The pattern has no anchors or boundaries, so its first match starts where its text
        // first occurs.
        const qsizetype end = window.indexOf(date->at(0)) + date->at(0).size();
        // The time after the date is preferred: in "08:00 2024-05-01 07:30" the result is 07:30,
        // not the earlier 08:00.
        time = firstTime(window.mid(end));
    }
    // Covers a time printed before the date, and a date that parseDates reads but fullDate does
    // not match.
    if (!time)
        time = firstTime(window);
    TripSegment out;
    out.id = id;
    out.kind = kind;
    out.code = code;
    // Without a route the segment is still made, with both places empty.
    if (const auto places = route().firstMatch(window)) {
        out.from = withoutNoise(places->at(1));
        out.to = withoutNoise(places->at(2));
    }
    out.day = *day;
    out.time = time;
    return out;
}

QList<TripSegment> parse(const QString &text)
{
    const QString t = DocumentExtractor::normalize(text);
    // "\r\n" comes first so that it counts as one break; split in two it would add empty lines and
    // use up the four-line window.
    static const QRegularExpression lineBreak(QStringLiteral("\\r\\n|[\\n\\v\\f\\r\\x{85}\\x{2028}\\x{2029}]"));
    const QStringList lines = t.split(lineBreak);
    // One train word anywhere makes this a railway text, and flight numbers are then not looked
    // for at all.
    const bool trains = std::any_of(kTrainContextWords.begin(), kTrainContextWords.end(),
                                    [&](const QString &word) { return t.contains(word); });
    const bool flightContext = t.contains(QStringLiteral("行程单")) || t.contains(QStringLiteral("flight"), Qt::CaseInsensitive);

    QList<TripSegment> out;
    QSet<QString> codes;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        const QString &line = lines.at(i);
        QString code;
        if (trains) {
            // At most one number is taken from a line, the first.
            const auto m = trainNumber().firstMatch(line);
            if (!m)
                continue;
            code = m->at(0);
            code.remove(u'次');
        } else {
            const auto m = flightNumber().firstMatch(line);
            // The number pattern alone is too loose, so either this line says "航班" or the whole
            // text reads as a flight document.
            if (!m || !(line.contains(QStringLiteral("航班")) || flightContext))
                continue;
            code = m->at(0);
        }
        // Tickets may repeat a number; the first occurrence that had a date stands.
        if (codes.contains(code))
            continue;
        const QString window = lines.mid(i, 4).join(u' ');
        // The id is the next position in the result, so skipped lines leave no gaps.
        if (auto made = segment(int(out.size()), trains ? TripSegment::Kind::train : TripSegment::Kind::flight,
                                code, window)) {
            codes.insert(code);
            out << *made;
        }
    }

    if (t.contains(QStringLiteral("入住")) || t.contains(QStringLiteral("check-in"), Qt::CaseInsensitive)) {
        const auto name = hotelName().firstMatch(t);
        // A stay needs a check-in date; the hotel's name and the check-out date may be missing.
        if (const auto checkIn = dateAfter(kCheckInLabels, t)) {
            TripSegment stay;
            stay.id = int(out.size());
            stay.kind = TripSegment::Kind::hotel;
            stay.code = name ? name->at(1) : QStringLiteral("酒店");
            stay.day = *checkIn;
            stay.until = dateAfter(kCheckOutLabels, t);
            out << stay;
        }
    }
    return out;
}

} // namespace ItineraryParser
