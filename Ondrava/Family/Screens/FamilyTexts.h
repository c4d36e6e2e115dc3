#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>

class FamilyMember;
class Person;
struct IconSpec;

// The family screens' texts that are rules rather than layout.
namespace FamilyTexts {

inline constexpr int maxNameLength = 20;

// `key` in the interface language.
QString text(const char *key);
// `key` in the interface language with its "%@" and "%lld" filled once each, in order.
QString fill(const char *key, const QStringList &values);
// A text about `number` things in the interface language: its form for the number, "%n" the
// number, then its "%@" filled once each, in order.
QString count(const char *key, qint64 number, const QStringList &values = {});
// "熊家 · 3 位成员" in a family, "和家人共用档案" otherwise.
QString summary(bool inFamily, const QString &name, qsizetype members);
// "熊家" from the real name "熊小明"; "Smith家" from "John Smith" in English; "我的家" without one.
QString defaultName(const QString &realName, const QString &language);
// The first 20 user-perceived characters.
QString clampName(const QString &name);
// The family's name, or "家庭" when it has none.
QString title(const QString &name);

// What a member is called: the user's own member by their person's name, else their member
// name ("我" as "Me" in English); another member never as "我", but by their name.
QString memberTitle(const FamilyMember &member, const Person *person, bool isSelf, const QString &language);

// {symbol, tint} for QML; the user's own green tile.
QVariantMap tile(const IconSpec &spec);
QVariantMap selfTile();

} // namespace FamilyTexts

// "删除后，家里每个人的设备上都会删除…和他的证件。"
QString familyDeleteWarning(const QString &personName);
