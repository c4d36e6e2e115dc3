/*
 * Formats dates, names and numbers as short display texts. The functions keep no state between
 * calls; personDisplayName relies on isRelationWord to tell a kinship word from a name.
 */
#include "ShellDates.h"

#include "AppLanguage.h"


#include <memory>

namespace ShellDates {

QString monthDayText(const Day &day)
{
    return QStringLiteral("%1月%2日").arg(day.month).arg(day.day);
}

QString isoText(const Day &day)
{
    // Pads with zeros, so year 2024, month 3, day 5 gives "2024-03-05"; the cast makes the year
    // match %lld.
    return QString::asprintf("%04lld-%02d-%02d", static_cast<long long>(day.year), day.month, day.day);
}

bool isRelationWord(const QString &word)
{
    static const QStringList words = {
        QStringLiteral("妈妈"), QStringLiteral("爸爸"), QStringLiteral("母亲"), QStringLiteral("父亲"),
        QStringLiteral("老婆"), QStringLiteral("老公"), QStringLiteral("妻子"), QStringLiteral("丈夫"),
        QStringLiteral("儿子"), QStringLiteral("女儿"), QStringLiteral("哥哥"), QStringLiteral("姐姐"),
        QStringLiteral("弟弟"), QStringLiteral("妹妹"), QStringLiteral("爷爷"), QStringLiteral("奶奶"),
        QStringLiteral("外公"), QStringLiteral("外婆"), QStringLiteral("姥爷"), QStringLiteral("姥姥"),
        QStringLiteral("朋友"), QStringLiteral("同事"), QStringLiteral("孩子"), QStringLiteral("伴侣"),
    };
    return words.contains(word.trimmed());
}

QString personDisplayName(const QString &name, const QString &relation)
{
    const QString trimmed = relation.trimmed();
    // A relation such as "妈妈" gives way to the name, while one outside the list, such as "老板", is
    // shown instead of it.
    if (!trimmed.isEmpty() && !isRelationWord(trimmed))
        return trimmed;
    return name.trimmed();
}

QString joinedNames(const QString &first, const QString &second)
{
    QStringList parts;
    for (const QString &part : {first.trimmed(), second.trimmed()}) {
        // Blank parts and a repeated name are dropped, so "A" and " A " give just "A" with no
        // separator.
        if (!part.isEmpty() && !parts.contains(part))
            parts << part;
    }
    return parts.join(QStringLiteral(" · "));
}

std::optional<QString> numberTail(const QString &number)
{
    if (number.isEmpty())
        return std::nullopt;
    // Short numbers show less of themselves: "1234567" gives 4567, "123456" gives 56, and "12"
    // only "**".
    QString tail = QStringLiteral("**");
    if (number.size() > 6)
        tail = number.right(4);
    else if (number.size() >= 3)
        tail = number.right(2);
    return localizedText(QStringLiteral("尾号 %1"), QStringLiteral("zh")).arg(tail);
}

} // namespace ShellDates
