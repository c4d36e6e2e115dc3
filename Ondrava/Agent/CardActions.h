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

// One fact recorded against a repayment plan.
struct PlanEntry
{
    QString type;
    Day date;
    std::optional<qint64> period;
    std::optional<qint64> amount; // fen
    std::optional<QJsonObject> data;
};

// What the chat changes of repayment plans. Failures carry the text to show.
class PlanSteps
{
public:
    virtual ~PlanSteps() = default;
    // None on success, else the failure ("找不到这个计划").
    virtual std::optional<QString> addEntry(qint64 planId, const PlanEntry &entry) = 0;
    // True when recorded, false when the period was already recorded, or the failure text.
    virtual std::variant<bool, QString> markPaid(qint64 planId, std::optional<qint64> period, const Day &day) = 0;
};

// Plan entries written straight into the store. Without the schedule calculator the amount
// due is not known here: a payment is recorded without an amount, for the plan to compute.
class StorePlanSteps : public PlanSteps
{
public:
    explicit StorePlanSteps(DataStore &store) : m_store(store) {}
    std::optional<QString> addEntry(qint64 planId, const PlanEntry &entry) override;
    std::variant<bool, QString> markPaid(qint64 planId, std::optional<qint64> period, const Day &day) override;

private:
    DataStore &m_store;
};

// The later of tomorrow and the "yyyy-MM-dd" day in `text`.
Day snoozeUntilDay(const std::optional<QString> &text, const Day &today);
