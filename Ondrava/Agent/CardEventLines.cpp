/*
 * Renders stored Chinese card event lines for display. cardEventText drops the marker and, for
 * English, runs the line through a fixed list of pattern rules; the first match hands its capture
 * groups to that rule's render function, which assembles the sentence from the small text helpers
 * below. For another language it just swaps the leading third-person word for the second person.
 * The helpers also work on their own, and all pattern matching goes through regexGroups, whose
 * cache of compiled patterns is the one piece of changing shared state and is guarded by a mutex.
 */
#include "CardEventLines.h"

#include "AppLanguage.h"
#include "DocTypes.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <functional>
#include <memory>
#include <vector>

namespace {

// The trailing space is part of the marker, so cutting off its length leaves the line starting
// right at the first word. The rule patterns rely on this, as they are anchored at the start.
const QString kMarker = QStringLiteral("[卡片操作] ");
const QString kOpen = QStringLiteral("\u201C");
const QString kClose = QStringLiteral("\u201D");

// Covers the block U+4E00 to U+9FFF. Characters of the extension blocks and full-width punctuation
// count as not Han here.
bool isHan(char32_t c)
{
    return c >= 0x4E00 && c <= 0x9FFF;
}

// The language is fixed because rules are rendered for English alone.
QString dated(const QString &text)
{
    return dateTimeText(text, QStringLiteral("en"));
}

QString docLabel(const QString &text)
{
    return documentLabel(text, QStringLiteral("en"));
}

QString quoted(const QString &text)
{
    return kOpen + text + kClose;
}

// One line shape and its English sentence. Each pattern is anchored at both ends, so a rule has to
// account for the whole line and cannot match a fragment inside another event.
struct Rule
{
    QString pattern;
    // Receives the list made by regexGroups: index 0 is the whole line and index 1 the first
    // capture, so the numbers used in a render function must follow the brackets in its pattern.
    std::function<QString(const QStringList &)> render;
};

// Groups are 1-based; a missing group reads as empty.
QString g(const QStringList &groups, int i)
{
    // Just the upper bound is checked, so i must not be negative.
    return i < groups.size() ? groups.at(i) : QString();
}

// Built on the first call and then shared read-only; initialization of a local static is
// thread-safe. Rules are tried from top to bottom, so a new pattern that overlaps an existing one
// has to stand before it to win. Lazy title groups still stretch as far as the end anchor demands,
// so a title that itself contains 」 is kept whole.
const std::vector<Rule> &cardEventRules()
{
    static const std::vector<Rule> rules = [] {
        using G = const QStringList &;
        std::vector<Rule> r;
        // The time may be absent, since its group accepts empty text. "用户把 07:30「起床」闹钟关闭了" gives
        // "You turned off the 07:30 alarm “起床”"; without the time it gives "You turned off the
        // alarm “起床”".
        r.push_back({QStringLiteral("^用户把 (\\S*)「(.+?)」闹钟关闭了$"),
                     [](G m) { return QStringLiteral("You turned off the ") + alarmPhrase(g(m, 1), g(m, 2)); }});
        r.push_back({QStringLiteral("^用户重新开启了 (\\S*)「(.+?)」闹钟$"), [](G m) {
                         // English splits the verb, so the alarm phrase sits between "turned the"
                         // and "back on".
                         return QStringLiteral("You turned the ") + alarmPhrase(g(m, 1), g(m, 2)) + QStringLiteral(" back on");
                     }});
        r.push_back({QStringLiteral("^用户删除了 (\\S*)「(.+?)」闹钟$"),
                     [](G m) { return QStringLiteral("You deleted the ") + alarmPhrase(g(m, 1), g(m, 2)); }});
        r.push_back({QStringLiteral("^用户打开系统时钟查看了 (\\S*)「(.+?)」闹钟$"),
                     [](G m) { return QStringLiteral("You opened Clock to view the ") + alarmPhrase(g(m, 1), g(m, 2)); }});
        r.push_back({QStringLiteral("^用户操作了 (\\S*)「(.+?)」闹钟$"),
                     [](G m) { return QStringLiteral("You used the ") + alarmPhrase(g(m, 1), g(m, 2)); }});
        // The bracketed part may be empty or something other than a date; dated then passes it
        // through as it stands. "用户把提醒「交房租」（2025-03-05 09:00）标记为已完成" gives "You marked reminder
        // “交房租” (Mar 5, 2025 09:00) as done".
        r.push_back({QStringLiteral("^用户把提醒「(.+?)」（(.*)）标记为已完成$"), [](G m) {
                         return QStringLiteral("You marked reminder ") + quoted(g(m, 1)) + QStringLiteral(" (") + dated(g(m, 2))
                             + QStringLiteral(") as done");
                     }});
        // Two dates are captured: group 2 is the old time and group 3 the new one, each rendered
        // separately.
        r.push_back({QStringLiteral("^用户把提醒「(.+?)」（(.*)）推迟到 (.*)$"), [](G m) {
                         return QStringLiteral("You postponed reminder ") + quoted(g(m, 1)) + QStringLiteral(" (")
                             + dated(g(m, 2)) + QStringLiteral(") to ") + dated(g(m, 3));
                     }});
        r.push_back({QStringLiteral("^用户删除了提醒「(.+?)」（(.*)）$"), [](G m) {
                         return QStringLiteral("You deleted reminder ") + quoted(g(m, 1)) + QStringLiteral(" (") + dated(g(m, 2))
                             + QStringLiteral(")");
                     }});
        r.push_back({QStringLiteral("^用户操作了提醒「(.+?)」（(.*)）$"), [](G m) {
                         return QStringLiteral("You used reminder ") + quoted(g(m, 1)) + QStringLiteral(" (") + dated(g(m, 2))
                             + QStringLiteral(")");
                     }});
        r.push_back({QStringLiteral("^用户打开系统日历查看了日程「(.+?)」（(.*)）$"), [](G m) {
                         return QStringLiteral("You opened Calendar to view ") + quoted(g(m, 1)) + QStringLiteral(" (")
                             + dated(g(m, 2)) + QStringLiteral(")");
                     }});
        r.push_back({QStringLiteral("^用户操作了日程「(.+?)」$"),
                     [](G m) { return QStringLiteral("You used event ") + quoted(g(m, 1)); }});
        // The expense label is a category followed by a space and further text; expenseLabelText
        // translates the category and keeps the remainder.
        r.push_back({QStringLiteral("^用户撤销了记账「(.+)」$"),
                     [](G m) { return QStringLiteral("You undid expense ") + quoted(expenseLabelText(g(m, 1))); }});
        r.push_back({QStringLiteral("^用户查看了记账「(.+)」$"),
                     [](G m) { return QStringLiteral("You viewed expense ") + quoted(expenseLabelText(g(m, 1))); }});
        r.push_back({QStringLiteral("^用户操作了记账「(.+)」$"),
                     [](G m) { return QStringLiteral("You used expense ") + quoted(expenseLabelText(g(m, 1))); }});
        r.push_back({QStringLiteral("^用户删除了档案「(.+?)」$"),
                     [](G m) { return QStringLiteral("You deleted document ") + quoted(docLabel(g(m, 1))); }});
        // This rule and the next two quote the name exactly as stored, whereas the identity-check
        // rules further down pass it through docLabel to translate document types.
        r.push_back({QStringLiteral("^用户解锁后查看了「(.+?)」的机密字段$"), [](G m) {
                         return QStringLiteral("You unlocked and viewed the secret fields of ") + quoted(g(m, 1));
                     }});
        r.push_back({QStringLiteral("^用户解锁后复制了「(.+?)」的机密字段$"), [](G m) {
                         return QStringLiteral("You unlocked and copied a secret field of ") + quoted(g(m, 1));
                     }});
        r.push_back({QStringLiteral("^用户打开数字资产库查看了「(.+?)」$"),
                     [](G m) { return QStringLiteral("You opened Digital assets to view ") + quoted(g(m, 1)); }});
        // The bracketed number tail is optional. When it is absent, group 2 is empty and
        // numberTailText adds nothing, so one rule serves both shapes.
        r.push_back({QStringLiteral("^用户验证身份后查看了「(.+?)」的完整号码(?:（(.+)）)?$"), [](G m) {
                         return QStringLiteral("You verified and viewed the full number of ") + quoted(docLabel(g(m, 1)))
                             + numberTailText(g(m, 2));
                     }});
        r.push_back({QStringLiteral("^用户验证身份后复制了「(.+?)」的号码(?:（(.+)）)?$"), [](G m) {
                         return QStringLiteral("You verified and copied the number of ") + quoted(docLabel(g(m, 1)))
                             + numberTailText(g(m, 2));
                     }});
        r.push_back({QStringLiteral("^用户验证身份后查看了「(.+?)」的照片$"), [](G m) {
                         return QStringLiteral("You verified and viewed the photos of ") + quoted(docLabel(g(m, 1)));
                     }});
        r.push_back({QStringLiteral("^用户验证身份后分享了「(.+?)」的照片$"), [](G m) {
                         return QStringLiteral("You verified and shared the photos of ") + quoted(docLabel(g(m, 1)));
                     }});
        r.push_back({QStringLiteral("^用户打开档案库查看了「(.+?)」$"), [](G m) {
                         return QStringLiteral("You opened ") + quoted(docLabel(g(m, 1))) + QStringLiteral(" in the Vault");
                     }});
        r.push_back({QStringLiteral("^用户删除了亲友「(.+?)」$"),
                     [](G m) { return QStringLiteral("You deleted ") + quoted(g(m, 1)) + QStringLiteral(" from People"); }});
        r.push_back({QStringLiteral("^用户查看了亲友「(.+?)」$"),
                     [](G m) { return QStringLiteral("You viewed ") + quoted(g(m, 1)) + QStringLiteral(" in People"); }});
        r.push_back({QStringLiteral("^用户拨打了「(.+?)」的电话$"),
                     [](G m) { return QStringLiteral("You called ") + quoted(g(m, 1)); }});
        r.push_back({QStringLiteral("^用户操作了「(.+?)」的通话卡片$"),
                     [](G m) { return QStringLiteral("You used the call card for ") + quoted(g(m, 1)); }});
        // The card name comes first in the Chinese line but last in the English sentence, hence
        // groups 2 and 3 are used before group 1.
        r.push_back({QStringLiteral("^用户在「(.+?)」卡片上设了提醒「(.+?)」（(.*)）$"), [](G m) {
                         return QStringLiteral("You set reminder ") + quoted(reminderTitleText(g(m, 2), QStringLiteral("en")))
                             + QStringLiteral(" (") + dated(g(m, 3)) + QStringLiteral(") from ") + quoted(docLabel(g(m, 1)));
                     }});
        // Group 1 is a button label and goes through the suggestion table; group 2 is a document
        // name and goes through docLabel.
        r.push_back({QStringLiteral("^用户选择「(.+?)」，打开了「(.+?)」的编辑页$"), [](G m) {
                         return QStringLiteral("You chose ") + quoted(suggestionLabelText(g(m, 1), QStringLiteral("en")))
                             + QStringLiteral(" and opened ") + quoted(docLabel(g(m, 2))) + QStringLiteral(" to edit");
                     }});
        // The instalment number is optional: "（第 3 期）" becomes " (payment 3)", and without it the
        // sentence stops after "as paid".
        r.push_back({QStringLiteral("^用户在「(.+?)」卡片上标记了已还(?:（第 (\\d+) 期）)?$"), [](G m) {
                         QString text = QStringLiteral("You marked ") + quoted(g(m, 1)) + QStringLiteral(" as paid");
                         if (!g(m, 2).isEmpty())
                             text += QStringLiteral(" (payment ") + g(m, 2) + QStringLiteral(")");
                         return text;
                     }});
        r.push_back({QStringLiteral("^用户选择明天再提醒「(.+?)」$"), [](G m) {
                         return QStringLiteral("You'll be reminded about ") + quoted(g(m, 1)) + QStringLiteral(" tomorrow");
                     }});
        // The opening 「 must follow the verb directly, so lines that put 提醒, 日程 or 记账 before the
        // bracket do not land here, and neither do call card lines, which go on after the closing
        // bracket.
        r.push_back({QStringLiteral("^用户操作了「(.+?)」$"),
                     [](G m) { return QStringLiteral("You used ") + quoted(docLabel(g(m, 1))); }});
        return r;
    }();
    return rules;
}

// Keys are the exact Chinese button labels. A label without an entry is shown in Chinese even in
// the English interface. Several keys share one English text, so the table cannot be used to get
// back from English to the stored label.
const QHash<QString, QString> &suggestionLabelTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("已续办·更新到期日"), QStringLiteral("Renewed · update expiry")},
        {QStringLiteral("已续保·更新到期日"), QStringLiteral("Renewed · update expiry")},
        {QStringLiteral("设个续办提醒"), QStringLiteral("Remind me to renew")},
        {QStringLiteral("设个续保提醒"), QStringLiteral("Remind me to renew")},
        {QStringLiteral("问问怎么续办"), QStringLiteral("Ask how to renew")},
        {QStringLiteral("问问怎么续保划算"), QStringLiteral("Ask how to renew for less")},
        {QStringLiteral("想想礼物"), QStringLiteral("Gift ideas")},
        {QStringLiteral("写段祝福"), QStringLiteral("Write a birthday wish")},
        {QStringLiteral("提醒我提前准备"), QStringLiteral("Remind me to prepare")},
        {QStringLiteral("问问怎么安排"), QStringLiteral("Ask how to plan it")},
        {QStringLiteral("帮我看看"), QStringLiteral("Take a look")},
        {QStringLiteral("问问岚朵"), QStringLiteral("Ask Velmor")},
        {QStringLiteral("问问栖语"), QStringLiteral("Ask Velmor")},
        {QStringLiteral("问问岚禾"), QStringLiteral("Ask Velmor")},
        {QStringLiteral("已还"), QStringLiteral("Paid")},
        {QStringLiteral("明天再提醒"), QStringLiteral("Remind me tomorrow")},
        {QStringLiteral("对方已还清"), QStringLiteral("They paid it back")},
        {QStringLiteral("我已还清"), QStringLiteral("Paid off")},
        {QStringLiteral("帮我想想怎么开口"), QStringLiteral("Help me bring it up")},
        {QStringLiteral("问问怎么还更划算"), QStringLiteral("Ask how to repay for less")},
        {QStringLiteral("保存为还款计划"), QStringLiteral("Save as repayment plan")},
    };
    return table;
}

} // namespace

// The lock covers finding or compiling the expression, not the matching. The shared pointer copied
// out under the lock lets each caller match afterwards without holding up other threads.
std::optional<QStringList> regexGroups(const QString &pattern, const QString &text)
{
    static QMutex regexCacheLock;
    // Nothing removes entries, so callers should pass fixed patterns. A pattern assembled from
    // user text would add a new entry for each different text.
    static QHash<QString, std::shared_ptr<const QRegularExpression>> regexCache;
    std::shared_ptr<const QRegularExpression> expression;
    {
        QMutexLocker locker(&regexCacheLock);
        expression = regexCache.value(pattern);
        if (!expression) {
            auto compiled = std::make_shared<QRegularExpression>(pattern);
            // An invalid pattern is not stored, so every later call with it compiles it again and
            // again returns none.
            if (!compiled->isValid())
                return std::nullopt;
            // Done before the expression enters the cache, so other threads receive it already
            // optimized.
            compiled->optimize();
            expression = compiled;
            regexCache.insert(pattern, expression);
        }
    }
    const QRegularExpressionMatch match = expression->match(text);
    if (!match.hasMatch())
        return std::nullopt;
    QStringList groups;
    // The upper bound is inclusive because index 0 is the whole match. The list thus has one item
    // more than the pattern has groups, even when an optional group took no part, which is why
    // callers may use at() for any group of their own pattern.
    for (int i = 0; i <= expression->captureCount(); ++i)
        groups << match.captured(i);
    return groups;
}

// In English an unmatched line is returned in Chinese, though still without its marker.
QString cardEventText(const QString &stored, const QString &language)
{
    // Lines without the marker are accepted too and go through the same rules.
    const QString line = stored.startsWith(kMarker) ? stored.mid(kMarker.size()) : stored;
    if (language == u"en") {
        for (const Rule &rule : cardEventRules()) {
            if (const auto groups = regexGroups(rule.pattern, line))
                return rule.render(*groups);
        }
        return line;
    }
    // The word 用户 takes two UTF-16 units, so mid(2) removes exactly that: "用户把提醒…" becomes
    // "你把提醒…".
    if (line.startsWith(QStringLiteral("用户")))
        return QStringLiteral("你") + line.mid(2);
    return line;
}

// Tries three readings in turn: a bare document type, an owner plus a known type, and an owner
// plus a name without Han characters. A text that fits none of them is kept whole, to avoid a
// half-translated label.
QString documentLabel(const QString &text, const QString &language)
{
    if (language != u"en")
        return text;
    const auto &types = DocTypes::all();
    for (const auto &type : types) {
        if (text == type.label)
            return type.en;
    }
    // The ending includes 的, so a type name merely preceded by an adjective is not split into
    // owner and document. The size check demands a non-empty owner, so "的护照" does not become "'s
    // Passport".
    for (const auto &type : types) {
        const QString ending = QStringLiteral("的") + type.label;
        if (text.endsWith(ending) && text.size() > ending.size())
            return text.left(text.size() - ending.size()) + QStringLiteral("'s ") + type.en;
    }
    // Splitting at the last 的 lets the owner contain one as well: "我的朋友的ID" becomes "我的朋友's ID".
    // The bounds require text on both sides.
    const qsizetype at = text.lastIndexOf(u'的');
    if (at > 0 && at < text.size() - 1) {
        const QString after = text.mid(at + 1);
        bool han = false;
        // Works on whole code points, so a character stored as a surrogate pair is judged once,
        // not as two halves. One Han character is enough to leave the label alone.
        for (char32_t c : after.toUcs4())
            han = han || isHan(c);
        if (!han)
            return text.left(at) + QStringLiteral("'s ") + after;
    }
    return text;
}

// The pattern fixes the shape and digit counts, so the number conversions below cannot fail or
// overflow; Day::make then decides whether the numbers form a day.
std::optional<Day> isoDay(const QString &text)
{
    const auto groups = regexGroups(QStringLiteral("^(\\d{4})-(\\d{2})-(\\d{2})$"), text);
    if (!groups)
        return std::nullopt;
    return Day::make(groups->at(1).toLongLong(), groups->at(2).toInt(), groups->at(3).toInt());
}

// Only the part before the first space is read as a date. If it is not a valid day, as in "明天
// 09:00", the whole text comes back unchanged.
QString dateTimeText(const QString &text, const QString &language)
{
    if (language != u"en")
        return text;
    const qsizetype space = text.indexOf(u' ');
    const QString first = space < 0 ? text : text.left(space);
    const auto day = isoDay(first);
    if (!day)
        return text;
    // mid(space) starts at the space itself, so the time follows the year without another
    // separator.
    return monthDayText(day->month, day->day, QStringLiteral("en")) + QStringLiteral(", ") + QString::number(day->year)
        + (space < 0 ? QString() : text.mid(space));
}

// "续办护照" becomes "Renew Passport" and "给妈妈准备生日礼物" becomes "Get a birthday gift for 妈妈".
QString reminderTitleText(const QString &title, const QString &language)
{
    if (language != u"en")
        return title;
    // Group 1 merely tells the two renewal verbs apart, so the document name is group 2.
    if (const auto m = regexGroups(QStringLiteral("^续(办|保)(.+)$"), title))
        return QStringLiteral("Renew ") + documentLabel(m->at(2), language);
    if (const auto m = regexGroups(QStringLiteral("^给(.+)准备生日礼物$"), title))
        return QStringLiteral("Get a birthday gift for ") + m->at(1);
    return title;
}

QString suggestionLabelText(const QString &label, const QString &language)
{
    if (language != u"en")
        return label;
    // The label doubles as the default value, so an unknown one is returned as it is.
    return suggestionLabelTable().value(label, label);
}

// A title equal to the generic 闹钟 is translated; any other title is kept. "07:30" with "闹钟" gives
// "07:30 alarm “Alarm”", and an empty time leaves no leading space.
QString alarmPhrase(const QString &time, const QString &title)
{
    return (time.isEmpty() ? QString() : time + u' ') + QStringLiteral("alarm ")
        + quoted(title == QStringLiteral("闹钟") ? QStringLiteral("Alarm") : title);
}

// The result brings its own leading space so that callers can append it directly: "尾号 1234" gives
// " (ending in 1234)". Text without that prefix is bracketed unchanged.
QString numberTailText(const QString &masked)
{
    if (masked.isEmpty())
        return QString();
    const QString prefix = QStringLiteral("尾号 ");
    const QString body = masked.startsWith(prefix) ? QStringLiteral("ending in ") + masked.mid(prefix.size()) : masked;
    return QStringLiteral(" (") + body + QStringLiteral(")");
}

// Only the word before the first space is translated; the space and all that follows are carried
// over. A label without a space is returned untranslated.
QString expenseLabelText(const QString &text)
{
    const qsizetype space = text.indexOf(u' ');
    if (space < 0)
        return text;
    return localizedText(text.left(space), QStringLiteral("en")) + text.mid(space);
}
