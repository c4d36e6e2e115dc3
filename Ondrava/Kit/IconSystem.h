#pragma once

#include <QColor>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The eight icon colours; raw values are their names.
enum class IconTint { teal, blue, orange, rose, brown, purple, gray, green };

QString iconTintName(IconTint tint);
std::optional<IconTint> iconTintFromName(const QString &name);
QColor iconTintColor(IconTint tint, bool dark);

struct IconSpec
{
    QString symbol;
    IconTint tint = IconTint::gray;

    bool operator==(const IconSpec &) const = default;

    static IconSpec forDocType(const QString &typeKey);
    static IconSpec forPerson(const QString &relation, const QString &gender, bool isSelf);
};

enum class RelationKind { me, partner, child, parent, sibling, friend_, work, other };

RelationKind classifyRelation(const QString &relation, bool isSelf);
IconSpec iconSpecForRelationKind(RelationKind kind);

// Word match of the relation lists: ASCII words match whole ASCII-letter words ignoring
// case, others match as substrings.
bool relationWordMatches(const QString &word, const QString &text);

// The bundled SVG of a symbol name; the fallback icon for names the table lacks.
QString iconSource(const QString &symbol);
bool hasIcon(const QString &symbol);
// Every bundled icon file name (without folder and ".svg"), the fallback included.
QStringList allMappedIconFiles();

// QML face of the icon system.
class IconSystem : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QString source(const QString &symbol) const { return iconSource(symbol); }
    // {symbol, tint} maps for QML.
    Q_INVOKABLE QVariantMap forDocType(const QString &typeKey) const;
    Q_INVOKABLE QVariantMap forPerson(const QString &relation, const QString &gender, bool isSelf = false) const;
    Q_INVOKABLE QVariantMap spec(const QString &symbol, const QString &tint) const;
    Q_INVOKABLE QColor tintColor(const QString &tint, bool dark) const;
};
