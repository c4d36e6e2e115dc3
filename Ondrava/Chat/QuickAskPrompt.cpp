/*
 * Joins a question and a selection into one message and splits such a message again. compose()
 * writes the question, a label line and the selection between triple quotes; parse() looks for the
 * same pieces. The labels stand in both, so a wording changed in one must change in the other.
 */
#include "QuickAskPrompt.h"

#include "TextCut.h"

#include <QRegularExpression>

namespace QuickAskPrompt {

namespace {

constexpr int maxCharacters = 6000;
const QString closing = QStringLiteral("\n\"\"\"");

} // namespace

QString clip(const QString &selection, const QString &language)
{
    const QString trimmed = selection.trimmed();
    return cutCharacters(trimmed, maxCharacters,
                         language == u"en" ? QStringLiteral("… (truncated)") : QStringLiteral("…（已截断）"));
}

QString compose(const QString &question, const std::optional<QString> &selection,
                const std::optional<QString> &appName, const QString &language)
{
    const QString trimmed = question.trimmed();
    if (!selection)
        return trimmed;
    const QString body = clip(*selection, language);
    // A selection of white space alone counts as none, and the bare question is sent.
    if (body.isEmpty())
        return trimmed;
    const bool english = language == u"en";
    QString head = trimmed;
    if (head.isEmpty())
        head = english ? QStringLiteral("Take a look at this for me.") : QStringLiteral("帮我看看这段内容。");
    QString label;
    if (english)
        label = appName ? QStringLiteral("What I selected in “") + *appName + QStringLiteral("”") : u"What I selected"_qs;
    else
        label = appName ? QStringLiteral("我在「") + *appName + QStringLiteral("」里选中的内容") : u"我选中的内容"_qs;
    const QString opening = english ? QStringLiteral(":\n\"\"\"\n") : QStringLiteral("：\n\"\"\"\n");
    return head + QStringLiteral("\n\n") + label + opening + body + closing;
}

std::optional<Parts> parse(const QString &message)
{
    static const QRegularExpression block(
        QStringLiteral("\n\n(我在「([^」]+)」里选中的内容|我选中的内容|What I selected in “([^”]+)”|What I selected)[：:]\n\"\"\"\n"));
    // The leftmost opening wins and the closing is taken at the very end, so triple quotes inside
    // the selection stay part of it.
    const QRegularExpressionMatch match = block.match(message);
    if (!match.hasMatch() || !message.endsWith(closing))
        return std::nullopt;
    const qsizetype after = match.capturedEnd();
    // The block's own closing must lie after its opening.
    if (message.size() - after < closing.size())
        return std::nullopt;
    Parts parts;
    parts.question = message.left(match.capturedStart());
    parts.label = match.captured(1);
    parts.selection = message.mid(after, message.size() - after - closing.size());
    if (match.hasCaptured(2))
        parts.appName = match.captured(2);
    else if (match.hasCaptured(3))
        parts.appName = match.captured(3);
    return parts;
}

} // namespace QuickAskPrompt
