#pragma once

#include "Clock.h"
#include "SelfPerson.h"
#include "CardActions.h"

#include <QDateTime>
#include <QStringList>
#include <QUrl>

#include <functional>
#include <optional>
#include <utility>

class DataStore;

// The buttons of the chat's result cards, carried out on the records the cards show, and the
// refresh that brings a stored card up to its record's present state.
class RecordCardActions : public CardActions
{
public:
    struct Deps
    {
        // The person record bound as the user.
        const SelfPerson *selfPerson = &SelfPerson::none();
        const Clock *clock = &Clock::system();
        // The alarm service: sets one (its id as UUID text; throws with the service's message),
        // cancels one, says whether one is still to ring. Unset: alarm buttons change only the card.
        std::function<QCoro::Task<QString>(QDateTime at, QString label)> setAlarm;
        std::function<void(const QString &id)> cancelAlarm;
        std::function<bool(const QString &id)> alarmPending;
        // Opens a tel: address; opens the calendar application at a moment.
        std::function<bool(const QUrl &)> openAddress;
        std::function<bool(const QDateTime &)> openCalendar;
    };

    RecordCardActions(DataStore &store, Deps deps);

    chatcard::ChatCard refresh(const chatcard::ChatCard &card) override;
    QCoro::Task<CardActionOutcome> run(chatcard::ChatCard card, chatcard::CardAction action) override;
    bool addReminder(const QString &title, const Day &day) override;

    std::optional<std::pair<QString, QStringList>> documentSecret(const chatcard::ChatCard &card) override;

    // The "tel:" address of a typed number: decimal digits (full-width ones as ASCII) and a
    // leading "+"; none when no digit is left.
    static std::optional<QUrl> dialAddress(const std::optional<QString> &number);
    // When an alarm at `minute` of `date` (or today) rings, seen from `now`: that moment when it
    // is still ahead, else today at that minute, else tomorrow.
    static QDateTime alarmMoment(const std::optional<Day> &date, int minute, const QDateTime &now);

private:
    QCoro::Task<CardActionOutcome> apply(chatcard::ChatCard card, chatcard::CardAction action);
    Day today() const;

    DataStore &m_store;
    Deps m_deps;
};
