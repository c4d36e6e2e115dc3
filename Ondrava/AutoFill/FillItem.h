#pragma once

#include "FillSource.h"
#include "SearchKeys.h"

#include <QList>
#include <QString>

#include <optional>

// One fill candidate. It never carries the value it fills: only a preview safe to show and an
// id ("profile:phone", "person:12:address", "doc:7:number") by which the value is looked up
// again at the moment of filling. The computer-use model sees and writes these ids.
struct FillItem
{
    enum class Field { number, holder, name, phone, address, email };

    QString id;
    QString title;
    QString fieldLabel;
    QString owner;
    QString masked;
    Field field = Field::number;
    SearchKeys keys;

    static QString raw(Field field);
    static std::optional<Field> fieldFromRaw(const QString &raw);

    // 妈妈的护照号码, in the current interface language.
    QString label() const;
    QString label(const QString &language) const;

    // The trimmed value an id refers to in the snapshot; none for an id that names nothing.
    static std::optional<QString> text(const QString &id, const QList<FillSource::Doc> &docs,
                                       const QList<FillSource::Person> &people,
                                       const QHash<QString, QString> &profile);
    static std::optional<QString> text(const QString &id, const FillSource &source)
    {
        return text(id, source.docs, source.people, source.profile);
    }

    // The places in `items` of the items every token of the query matches, best first; all of
    // them for a blank query.
    static QList<qsizetype> matchingIndexes(const QList<FillItem> &items, const QString &query);

    friend bool operator==(const FillItem &a, const FillItem &b)
    {
        return a.id == b.id && a.masked == b.masked && a.title == b.title;
    }
};
