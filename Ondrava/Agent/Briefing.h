#pragma once

#include <QList>
#include <QString>

#include <optional>

// The day's brief: read from the model's answer, and as stored in its BriefingRecord.
struct Briefing
{
    struct Item
    {
        QString title;
        QString detail;
        QString prompt;
        bool operator==(const Item &) const = default;
    };
    QString headline;
    QList<Item> items;
    // Neither an opening line nor an item: no brief, whether answered so or stored so by a
    // version that took any object for one (it would show as an empty card).
    bool empty() const { return headline.isEmpty() && items.isEmpty(); }

    static std::optional<Briefing> parse(const QString &modelText);
    static std::optional<Briefing> decode(const QString &stored);
    QString encoded() const;
    bool operator==(const Briefing &) const = default;
};
