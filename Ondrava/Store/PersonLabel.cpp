#include "PersonLabel.h"

namespace {

bool isLineBreak(QChar c)
{
    return c == u'\n' || c == u'\r' || c == u'\v' || c == u'\f' || c == QChar(0x85) || c == QChar(0x2028)
        || c == QChar(0x2029);
}

} // namespace

QString trimKeepingLineBreaks(const QString &text)
{
    qsizetype from = 0;
    qsizetype to = text.size();
    while (from < to && text.at(from).isSpace() && !isLineBreak(text.at(from)))
        ++from;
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
