#pragma once

#include <QList>
#include <QString>

#include <optional>

// The cards of the home screen that a user card's `key` refers to.
namespace Cards {

struct Card
{
    QString key;
    QString title; // Chinese
    QString desc;  // Chinese one-line description
};

const QList<Card> &all();
std::optional<Card> card(const QString &key);
// The card's title in the interface language.
QString title(const Card &card);

} // namespace Cards
