#pragma once

#include "ChatCardFormat.h"
#include "Day.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>

#include <optional>
#include <variant>

class DataStore;

// "这条记录已经不在了" in the interface language of its first use.
QString recordGoneText();

// What a card action left: the card as it now is, or the failure text to show.
using CardActionOutcome = std::variant<chatcard::ChatCard, QString>;

// The actions behind the buttons of chat cards, carried out on the records the cards show.
class CardActions
{
public:
    virtual ~CardActions() = default;
    // The card brought up to date with its record (a deleted record, a completed reminder).
    virtual chatcard::ChatCard perform(const chatcard::ChatCard &card) = 0;
    virtual QCoro::Task<CardActionOutcome> run(chatcard::ChatCard card, chatcard::CardAction action) = 0;
    // A reminder with that title on that day; false when it could not be saved.
    virtual bool addReminder(const QString &title, const Day &day) = 0;
};

// Card actions over the record store. Opening, revealing, copying and dialling change no
// record here: the views do that work and the card comes back as it was. Alarms live outside
// the store, so switching one only changes the card's state.
class StoreCardActions : public CardActions
{
public:
    explicit StoreCardActions(DataStore &store) : m_store(store) {}
    chatcard::ChatCard perform(const chatcard::ChatCard &card) override;
    QCoro::Task<CardActionOutcome> run(chatcard::ChatCard card, chatcard::CardAction action) override;
    bool addReminder(const QString &title, const Day &day) override;

private:
    CardActionOutcome apply(chatcard::ChatCard card, chatcard::CardAction action);
    DataStore &m_store;
};

