#pragma once

#include "Region.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

// The document types that a document record's `type` refers to, offered per region.
namespace DocTypes {

struct T
{
    QString key;
    QString label; // Chinese name
    QString en;    // English name
    QString group; // Chinese section: "证件", "车辆", "房产", "保险" or "其他"
    QSet<Region> regions;
    bool hasExpiry = false;
    bool hasNumber = false;
};

const QList<T> &all();
const QHash<QString, T> &byKey();
QStringList keys();

// The English name for "en", the Chinese one otherwise; an unknown key comes back as it is.
QString name(const QString &key, const QString &language);
// A document of type "other" goes by its own name when it has one.
QString title(const QString &key, const QString &ownName);
// The own name, even an empty one, in Chinese; else as `title`.
QString displayName(const QString &key, const QString &ownName);
// The type inside a sentence: "your resident ID card is about to expire".
QString noun(const QString &key, const QString &ownName, const QString &language);

QList<T> forRegion(Region region);
// "id_card|passport|…"
QString keyList(Region region);
// "passport 是护照，visa 是签证，…"
QString promptList(Region region);
// The region's keys, with the document's current key kept even when the region lacks it.
QStringList pickerKeys(Region region, const QString &currentKey);
// Empty for a known type without a number whose number text is blank; else `value`.
QString blankIfNumberless(const QString &key, const QString &number, const QString &value);

} // namespace DocTypes
