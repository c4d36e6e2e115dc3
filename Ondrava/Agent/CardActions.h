#pragma once

#include "ChatCardFormat.h"
#include "Day.h"

#include <QCoro/QCoroTask>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <variant>

// What a card action left: the card as it now is, or the failure text to show.
using CardActionOutcome = std::variant<chatcard::ChatCard, QString>;

// The actions behind the buttons of chat cards, carried out on the records the cards show.
class CardActions
{
public:
    virtual ~CardActions() = default;
    // The card brought up to date with its record (a deleted record, a completed reminder).
    virtual chatcard::ChatCard refresh(const chatcard::ChatCard &card) = 0;
    virtual QCoro::Task<CardActionOutcome> run(chatcard::ChatCard card, chatcard::CardAction action) = 0;
    // A reminder with that title on that day; false when it could not be saved.
    virtual bool addReminder(const QString &title, const Day &day) = 0;
    // The number and local photo names of the document behind a document card; none for another
    // card or a document that is gone. The chat's reveal reads only this.
    virtual std::optional<std::pair<QString, QStringList>> documentSecret(const chatcard::ChatCard &card) = 0;
};
