/*
 * Converts a merge pair to and from its stored keys and words the question put to the user. The
 * inbox key is the plain key behind a fixed prefix, so reading it strips the prefix and leaves the
 * rest to parse.
 */
#include "MergePair.h"

#include "AppLanguage.h"
#include "Person.h"
#include "PersonLabel.h"
#include "PlaceholderText.h"

#include <QStringList>

namespace {

const QString &dedupePrefix()
{
    static const QString prefix = QStringLiteral("family_merge:");
    return prefix;
}

} // namespace

QString MergePair::key() const
{
    return privateUid + u'|' + familyUid;
}

QString MergePair::dedupeKey() const
{
    return dedupePrefix() + key();
}

std::optional<MergePair> MergePair::parse(const QString &key)
{
    const QStringList parts = key.split(u'|', Qt::KeepEmptyParts);
    // Empty parts are kept so they can be refused: "a|" splits into "a" and "", and "a|b|c" into
    // three. A uid containing "|" would therefore not read back.
    if (parts.size() != 2 || parts[0].isEmpty() || parts[1].isEmpty())
        return std::nullopt;
    return MergePair{parts[0], parts[1]};
}

std::optional<MergePair> MergePair::fromDedupeKey(const QString &dedupeKey)
{
    if (!dedupeKey.startsWith(dedupePrefix()))
        return std::nullopt;
    return parse(dedupeKey.mid(dedupePrefix().size()));
}

QString MergePair::question(const Person &privatePerson, const Person &familyPerson, const QString &language)
{
    // The sentence is translated with its placeholders still in it, since the names differ per
    // call.
    const QString format = localizedText(QStringLiteral("你的『%@』和家庭里的『%@』是同一个人吗？"), language);
    return fillPlaceholders(format, {personLabel(privatePerson.name(), privatePerson.realName(), language),
                                     personLabel(familyPerson.name(), familyPerson.realName(), language)});
}
