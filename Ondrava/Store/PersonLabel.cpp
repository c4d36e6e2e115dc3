/*
 * Turns names, relations and document numbers into the texts shown for a person. Most functions
 * trim with trimKeepingLineBreaks first, then decide whether the relation, the name or both are
 * worth showing. Translated phrases pass through localizedKey and, where they hold values,
 * fillPlaceholders. Nothing here changes stored data, and the only shared state is a constant
 * table of relation categories.
 */
#include "PersonLabel.h"

#include "AppLanguage.h"
#include "PlaceholderText.h"

#include <QHash>

namespace {

// Covers the Unicode separators too (next line, line separator, paragraph separator), since
// isSpace() is true for them and the trim would otherwise remove them.
bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

// The relation categories and the keys of their interface texts.
const QHash<QString, QString> &relationKeys()
{
    static const QHash<QString, QString> keys{
        {"配偶", "relation.spouse"},        {"子女", "relation.child"},
        {"父母", "relation.parent"},        {"岳父母", "relation.parent_in_law"},
        {"祖父母", "relation.grandparent"}, {"兄弟姐妹", "relation.sibling"},
        {"亲友", "relation.relative_friend"},
    };
    return keys;
}

// Without a bundle the key itself is returned, so a key that is also a readable format, such as
// "%@的%@", still works.
QString localizedKey(const QString &key, const QString &language)
{
    const auto bundle = bundleForLanguage(language);
    return bundle ? bundle->text(key) : key;
}

} // namespace

QString trimKeepingLineBreaks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).isSpace() && !isLineBreak(text.at(from)))
        ++from;
    // Stops at from, so a text of spaces alone gives an empty result rather than a negative
    // length.
    while (to > from && text.at(to - 1).isSpace() && !isLineBreak(text.at(to - 1)))
        --to;
    return text.mid(from, to - from);
}

QString selfLabel(const QString &name, const QString &language)
{
    if (language == QLatin1String("en") && trimKeepingLineBreaks(name) == QStringLiteral("我"))
        return QStringLiteral("Me");
    return name;
}

QString personLabel(const QString &name, const QString &realName, const QString &language)
{
    // Full trimming here, line breaks included, so that the comparison with the legal name ignores
    // surrounding white space.
    const QString shown = selfLabel(name.trimmed(), language).trimmed();
    const QString legal = realName.trimmed();
    if (legal.isEmpty() || legal == shown)
        return shown;
    if (shown.isEmpty())
        return legal;
    if (language == QLatin1String("en"))
        return legal + QStringLiteral(" (") + shown + u')';
    return legal + QStringLiteral("（") + shown + QStringLiteral("）");
}

bool isRelationWord(const QString &word)
{
    return relationKeys().contains(trimKeepingLineBreaks(word));
}

QString personDisplayName(const QString &name, const QString &relation)
{
    const QString shownRelation = trimKeepingLineBreaks(relation);
    // A category such as 父母 fits several people, so it falls through to the name.
    if (!shownRelation.isEmpty() && !isRelationWord(shownRelation))
        return shownRelation;
    return trimKeepingLineBreaks(name);
}

QString personFullLabel(const QString &name, const QString &relation, const QString &realName)
{
    QString label = name;
    if (!relation.isEmpty() && relation != name)
        label += QStringLiteral("（") + relation + QStringLiteral("）");
    if (!realName.isEmpty() && realName != name)
        label += QStringLiteral(" · 真实姓名 ") + realName;
    return label;
}

QString ownedDocumentTitle(const QString &title, const QString &ownerName, const QString &ownerRelation,
                           const QString &language)
{
    const QString who = personDisplayName(ownerName, ownerRelation);
    // An empty owner name is contained in any title, so such a title comes back unchanged too.
    if (title.contains(who) || title.contains(trimKeepingLineBreaks(ownerName)))
        return title;
    return fillPlaceholders(localizedKey(QStringLiteral("%@的%@"), language), {who, title});
}

QString joinedNames(const QString &first, const QString &second)
{
    QStringList parts;
    // The second name leads, and a lone name appears without a separator.
    if (!second.isEmpty())
        parts << second;
    if (!first.isEmpty() && first != second)
        parts << first;
    return parts.join(QStringLiteral(" · "));
}

QString numberTail(const QString &number, const QString &language)
{
    // Counted in whole code points, so the cut never splits a surrogate pair.
    const QList<uint> chars = trimKeepingLineBreaks(number).toUcs4();
    if (chars.isEmpty())
        return {};
    QString tail = QStringLiteral("**");
    // More than 6 characters show the last 4, 3 to 6 show the last 2, and shorter ones show only
    // "**": "1234567" gives 4567, "12345" gives 45, "12" gives **.
    const qsizetype keep = chars.size() > 6 ? 4 : chars.size() >= 3 ? 2 : 0;
    if (keep > 0)
        tail = QString::fromUcs4(reinterpret_cast<const char32_t *>(chars.constData() + chars.size() - keep), keep);
    return fillPlaceholders(localizedKey(QStringLiteral("尾号 %@"), language), {tail});
}

QString localizedRelation(const QString &word, const QString &language)
{
    if (language != QLatin1String("en"))
        return word;
    const auto key = relationKeys().find(trimKeepingLineBreaks(word));
    // Words outside the table, such as 妈妈, keep their original text and spacing.
    if (key == relationKeys().end())
        return word;
    return localizedKey(*key, language);
}
