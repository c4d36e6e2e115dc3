#pragma once

#include "Day.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

// One leg of a trip read from a ticket or booking: a flight, a train, or a hotel stay.
struct TripSegment
{
    enum class Kind { flight, train, hotel };

    int id = 0; // position in the parse result when it was made
    Kind kind = Kind::flight;
    QString code; // flight or train number; the hotel's name for a stay
    QString from;
    QString to;
    Day day;                   // departure, or check-in
    std::optional<int> time;   // minutes after midnight; never for a hotel
    std::optional<Day> until;  // check-out of a hotel
    bool include = true;

    // Hotel: "入住 <name>"; otherwise "CA1234 北京→上海".
    QString title() const;
    // How long before departure the reminder comes.
    int leadMinutes() const;
    QString reminderHint() const;
    // "5月1日 07:30"; a stay: "6月1日 入住 · 6月3日 离店".
    QString detail() const;

    friend bool operator==(const TripSegment &, const TripSegment &) = default;
};

// Reads the recognised text of e-tickets, railway tickets and hotel bookings into trip segments,
// offline, with fixed patterns and keywords.
namespace ItineraryParser {

bool looksLikeItinerary(const QString &text);
// Flights or trains in the order of their lines, then at most one hotel stay.
QList<TripSegment> parse(const QString &text);
// One flight or train from the lines around its number; none without a date there.
std::optional<TripSegment> segment(int id, TripSegment::Kind kind, const QString &code, const QString &window);
// The first "H:MM" of the text, when it is a real time of day.
std::optional<int> firstTime(const std::optional<QString> &text);
// The first date within 40 characters after the first label that has one.
std::optional<Day> dateAfter(const QStringList &labels, const QString &text);

} // namespace ItineraryParser
