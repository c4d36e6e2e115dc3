#pragma once

#include <QHash>
#include <QList>
#include <QString>

#include <optional>

struct FillItem;

// A snapshot of the records fill candidates are built from; the controller loads it from the
// store each time its panel opens and builds candidates again only when it changed.
struct FillSource
{
    struct Doc
    {
        qint64 id = 0;
        QString type;
        QString name;
        QString number;
        QString holder;
        // None: the user's own document.
        std::optional<qint64> personId;

        bool operator==(const Doc &) const = default;
    };

    // A person of the user's circle other than the user.
    struct Person
    {
        qint64 id = 0;
        QString name;
        QString relation;
        QString phone;
        QString address;
        QString realName;

        bool operator==(const Person &) const = default;
    };

    QList<Doc> docs;
    QList<Person> people;
    QHash<QString, QString> profile;

    bool operator==(const FillSource &) const = default;

    // Every candidate, unfiltered: own documents, profile, each person with their documents,
    // then documents whose owner is no longer listed. `language` "en" or a Chinese code.
    static QList<FillItem> items(const QList<Doc> &docs, const QList<Person> &people,
                                 const QHash<QString, QString> &profile, const QString &language);
};
