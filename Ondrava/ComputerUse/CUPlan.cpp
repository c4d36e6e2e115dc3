/*
 * Checks the arguments of a proposed plan and builds a CUPlan from them, and turns key text into a
 * key code, modifier flags and one canonical spelling. The plan side either returns a plan that
 * met the checks or throws ToolError at the first one that fails. The key side works in a chain:
 * parseKeyCombo makes the canonical spelling, and isRefusedCombo compares it with a refused list
 * that went through parseKeyCombo too, so both sides are spelled alike.
 */
#include "CUPlan.h"

#include "CUSafety.h"
#include "PersonLabel.h"

#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QUrl>

#include <algorithm>

CUPlan CUPlan::parse(const JSONObject &args)
{
    CUPlan plan;
    const auto goal = argString(args, QStringLiteral("goal"));
    if (!goal)
        throw ToolError(QStringLiteral("缺少参数 goal"));
    plan.goal = *goal;

    QStringList steps;
    for (const QString &step : argStrings(args, QStringLiteral("steps"))) {
        const QString trimmed = step.trimmed();
        if (!trimmed.isEmpty())
            steps << trimmed;
    }
    // Steps may also come as one text: this fallback runs only when the list gave no step with
    // content, and takes each line as a step.
    if (steps.isEmpty()) {
        if (const auto text = argString(args, QStringLiteral("steps"))) {
            // "\r\n" leaves an empty piece between its two characters, which SkipEmptyParts drops.
            static const QRegularExpression breaks(QStringLiteral("[\\n\\r\\x{0B}\\x{0C}\\x{85}\\x{2028}\\x{2029}]"));
            for (const QString &piece : text->split(breaks, Qt::SkipEmptyParts)) {
                const QString trimmed = trimKeepingLineBreaks(piece);
                if (!trimmed.isEmpty())
                    steps << trimmed;
            }
        }
    }
    // Digits count as numbering only with a mark after them: "2) Open the cart" becomes "Open the
    // cart", while "3 tickets" stays as it is.
    static const QRegularExpression numbering(QStringLiteral("^\\s*\\d+[\\.、)）]\\s*"));
    for (QString &step : steps)
        step.remove(numbering);
    if (steps.isEmpty())
        throw ToolError(QStringLiteral("计划里至少要有一个步骤"));
    // Blank entries are gone by now, so 14 lines of which two are blank still pass.
    if (steps.size() > 12)
        throw ToolError(QStringLiteral("步骤太多（最多 12 步），请合并或拆成几次代办"));
    plan.steps = steps;

    if (const auto url = argString(args, QStringLiteral("url"))) {
        const QUrl parsed(*url);
        const QString scheme = parsed.scheme().toLower();
        if (!parsed.isValid() || (scheme != QLatin1String("http") && scheme != QLatin1String("https"))
            || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
            throw ToolError(QStringLiteral("只能打开 http / https 网址"));
        plan.url = parsed.toString(QUrl::FullyEncoded);
    }

    QStringList fill;
    for (const QString &ref : argStrings(args, QStringLiteral("fill"))) {
        const QString trimmed = ref.trimmed();
        if (!trimmed.isEmpty() && !fill.contains(trimmed))
            fill << trimmed;
    }
    // CUPlan compares member by member, so sorting makes plans equal whatever order the references
    // came in: "b", "a", "b" ends as "a", "b".
    std::sort(fill.begin(), fill.end());
    plan.fill = fill;
    plan.app = argString(args, QStringLiteral("app"));
    return plan;
}

namespace {

// Keys are lower case, as parseKeyCombo lowers its input. Code 0 is the letter "a", so a missing
// key has to be told by the failed lookup, not by a zero code.
const QHash<QString, quint16> &keyNameCodes()
{
    static const QHash<QString, quint16> table = [] {
        QHash<QString, quint16> codes{
            {"return", 36},    {"enter", 36},  {"tab", 48},       {"space", 49},    {"delete", 51},
            {"backspace", 51}, {"forwarddelete", 117}, {"escape", 53}, {"esc", 53},  {"up", 126},
            {"down", 125},     {"left", 123},  {"right", 124},    {"home", 115},    {"end", 119},
            {"pageup", 116},   {"pagedown", 121}, {"f1", 122},    {"f2", 120},      {"f3", 99},
            {"f4", 118},       {"f5", 96},     {"f6", 97},        {"eject", 65535},
            // Letters, digits and punctuation on their ANSI key codes.
            {"a", 0},  {"s", 1},  {"d", 2},  {"f", 3},  {"h", 4},  {"g", 5},  {"z", 6},  {"x", 7},
            {"c", 8},  {"v", 9},  {"b", 11}, {"q", 12}, {"w", 13}, {"e", 14}, {"r", 15}, {"y", 16},
            {"t", 17}, {"o", 31}, {"u", 32}, {"i", 34}, {"p", 35}, {"l", 37}, {"j", 38}, {"k", 40},
            {"n", 45}, {"m", 46},
            {"1", 18}, {"2", 19}, {"3", 20}, {"4", 21}, {"6", 22}, {"5", 23}, {"9", 25}, {"7", 26},
            {"8", 28}, {"0", 29},
            {"=", 24}, {"-", 27}, {"]", 30}, {"[", 33}, {";", 41}, {",", 43}, {"/", 44}, {".", 47},
        };
        return codes;
    }();
    return table;
}

} // namespace

// The last piece is the key and those before it are modifiers, in any order. "Cmd + Shift + Q"
// gives code 12, flags 0x120000 and canonical "shift+cmd+q". An unknown word or key gives nullopt;
// so does "cmd+", where "cmd" is left as the key.
std::optional<CUKeyCombo> parseKeyCombo(const QString &text)
{
    QString compact = text.toLower();
    compact.remove(u' ');
    QStringList pieces = compact.split(u'+', Qt::SkipEmptyParts);
    if (pieces.isEmpty())
        return std::nullopt;
    QString key = pieces.takeLast();
    quint64 flags = 0;
    for (const QString &word : pieces) {
        if (word == QLatin1String("cmd") || word == QLatin1String("command") || word == QStringLiteral("⌘"))
            flags |= KeyFlags::command;
        else if (word == QLatin1String("shift") || word == QStringLiteral("⇧"))
            flags |= KeyFlags::shift;
        else if (word == QLatin1String("option") || word == QLatin1String("opt") || word == QLatin1String("alt")
                 || word == QStringLiteral("⌥"))
            flags |= KeyFlags::option;
        else if (word == QLatin1String("ctrl") || word == QLatin1String("control") || word == QStringLiteral("⌃"))
            flags |= KeyFlags::control;
        else
            return std::nullopt;
    }
    // Aliases share one name in the canonical text; otherwise "cmd+option+esc" would not equal the
    // refused entry written with "escape".
    if (key == QLatin1String("enter"))
        key = QStringLiteral("return");
    else if (key == QLatin1String("esc"))
        key = QStringLiteral("escape");
    else if (key == QLatin1String("backspace"))
        key = QStringLiteral("delete");
    const auto code = keyNameCodes().constFind(key);
    if (code == keyNameCodes().constEnd())
        return std::nullopt;
    // The fixed order ctrl, option, shift, cmd makes equal combinations equal strings, which the
    // lookup in isRefusedCombo depends on.
    QStringList words;
    if (flags & KeyFlags::control)
        words << QStringLiteral("ctrl");
    if (flags & KeyFlags::option)
        words << QStringLiteral("option");
    if (flags & KeyFlags::shift)
        words << QStringLiteral("shift");
    if (flags & KeyFlags::command)
        words << QStringLiteral("cmd");
    words << key;
    return CUKeyCombo{*code, flags, words.join(u'+')};
}

// Both arguments should come from one parseKeyCombo result: the set holds canonical spellings
// only, and the flags are read back by parsing `canonical` again.
bool isRefusedCombo(quint16 keyCode, const QString &canonical)
{
    if (keyCode == 65535)
        return true;
    static const QSet<QString> refused = [] {
        QSet<QString> set;
        for (const QString &text : CUSafety::refusedCombos())
            if (const auto combo = parseKeyCombo(text))
                set.insert(combo->canonical);
        return set;
    }();
    if (refused.contains(canonical))
        return true;
    // Both "cmd" and "ctrl" press Control here, and the desktop keeps its own commands on
    // Control+Alt (switching consoles, logging out, terminals) and on Alt+F1 / Alt+F2.
    const auto combo = parseKeyCombo(canonical);
    if (!combo)
        return false;
    const bool control = combo->flags & (KeyFlags::control | KeyFlags::command);
    const bool alt = combo->flags & KeyFlags::option;
    if (control && alt)
        return true;
    // 122 and 120 are f1 and f2 in keyNameCodes. Shift held as well changes nothing, since only
    // the option flag is tested.
    if (alt && (keyCode == 122 || keyCode == 120))
        return true;
    return false;
}
