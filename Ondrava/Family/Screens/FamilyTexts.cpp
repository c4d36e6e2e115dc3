/*
 * Turns family data into the strings and QML icon maps the family screens show. The Chinese source
 * text is itself the lookup key; fill and count localize the format first and put the values in
 * afterwards. The naming rules build on these and fall back to a fixed text when a name is empty.
 * Nothing here keeps state.
 */
#include "FamilyTexts.h"

#include "AppLanguage.h"
#include "FamilyRecords.h"
#include "FamilyRow.h"
#include "IconSystem.h"
#include "Person.h"
#include "PersonLabel.h"
#include "PlaceholderText.h"

#include <QTextBoundaryFinder>

namespace FamilyTexts {

QString text(const char *key)
{
    return localizedText(QString::fromUtf8(key));
}

QString fill(const char *key, const QStringList &values)
{
    return fillPlaceholders(text(key), values);
}

QString count(const char *key, qint64 number, const QStringList &values)
{
    return fillPlaceholders(localizedCount(QString::fromUtf8(key), number), values);
}

QString memberTitle(const FamilyMember &member, const Person *person, bool isSelf, const QString &language)
{
    if (isSelf) {
        const QString shown = person ? person->displayName(language) : QString();
        return shown.isEmpty() ? selfLabel(member.name(), language) : shown;
    }
    // Without a person both the name and the real name passed on are empty, which leaves the
    // member's own name to build the label from.
    const QString realName = person ? person->realName() : QString();
    return personLabel(otherMemberName(person ? person->name() : QString(), member.name(), realName, language), realName, language);
}

QString summary(bool inFamily, const QString &name, qsizetype members)
{
    if (!inFamily)
        return text("和家人共用档案");
    // One pass over the format: a name holding "%@" stays as typed.
    return count("%@ · %n 位成员", members, {title(name)});
}

QString defaultName(const QString &realName, const QString &language)
{
    const QString trimmed = realName.trimmed();
    if (trimmed.isEmpty())
        return text("我的家");
    QString surname;
    if (language == QLatin1String("en")) {
        surname = trimmed.split(QLatin1Char(' '), Qt::SkipEmptyParts).constLast();
    } else {
        // Cutting at a grapheme boundary keeps a first character made of several UTF-16 units
        // whole. For "熊小明" the boundary is 1, giving "熊".
        QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
        const qsizetype end = finder.toNextBoundary();
        surname = trimmed.left(end > 0 ? end : 1);
    }
    return fill("%@家", {surname});
}

QString clampName(const QString &name)
{
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, name);
    int count = 0;
    qsizetype end = 0;
    while (count < maxNameLength) {
        const qsizetype next = finder.toNextBoundary();
        if (next < 0)
            return name;
        end = next;
        ++count;
    }
    // At exactly 20 characters the finder is already at the end and returns -1, so the name comes
    // back whole; with 21 it is cut after the 20th.
    return finder.toNextBoundary() < 0 ? name : name.left(end);
}

QString title(const QString &name)
{
    return name.isEmpty() ? text("家庭") : name;
}

QVariantMap tile(const IconSpec &spec)
{
    return {{QStringLiteral("symbol"), spec.symbol}, {QStringLiteral("tint"), iconTintName(spec.tint)}};
}

QVariantMap selfTile()
{
    return tile(IconSpec{QStringLiteral("person.crop.circle.fill"), IconTint::green});
}

} // namespace FamilyTexts

QString familyDeleteWarning(const QString &personName)
{
    return FamilyTexts::fill("删除后，家里每个人的设备上都会删除%@和他的证件。", {personName});
}
