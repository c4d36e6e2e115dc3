/*
 * Maps card actions to their stored names and words the Chinese lines that record what the user
 * did with a card. The event line is chosen first by the card's type and then by the action, with
 * a general wording for combinations that have none of their own. Picked suggestions are worded
 * separately by their kind, and some kinds yield no line. Both sorts of line start with the same
 * prefix.
 */
#include "ChatCardFormat.h"

#include "Money.h"

#include <QStringList>

#include <cmath>
#include <iterator>

namespace chatcard {
namespace {

// Indexed by the numeric value of CardAction, so the order must match the enumerators exactly:
// postpone is 3 and finds "postpone" at index 3. A new action needs its name at the same position
// here, or later names shift to the wrong action.
const char *const actionNames[] = {"turnOff", "turnOn", "complete", "postpone", "delete", "open", "reveal",
                                   "copyNumber", "viewPhoto", "sharePhoto", "revealSecret", "copySecret", "dial"};

} // namespace

// There is no range check; the action must be one of the declared enumerators.
QString rawValue(CardAction action)
{
    return QString::fromLatin1(actionNames[int(action)]);
}

std::optional<CardAction> cardActionFromRaw(const QString &raw)
{
    // The match is exact and case-sensitive. The index found is the enumerator's value, which
    // makes this the inverse of rawValue.
    for (int i = 0; i < int(std::size(actionNames)); ++i)
        if (raw == QLatin1String(actionNames[i]))
            return CardAction(i);
    return std::nullopt;
}

QString cardAmountText(double amount)
{
    return formatYuan(amount, MoneyStyle::plain());
}

QString cardEventLine(const ChatCard &card, CardAction action, const std::optional<ChatCard> &updated)
{
    const QString &t = card.type;
    const QString &title = card.title;
    // The phrases up to quotedTitle are built for every card, whatever its type, so each must cope
    // with unset fields. Time "07:30" and title "起床" give 07:30「起床」闹钟.
    const QString alarm = card.time.value_or(QString()) + QStringLiteral("「") + title + QStringLiteral("」闹钟");
    const QString reminder = QStringLiteral("提醒「") + title + QStringLiteral("」（") + card.whenText() + QStringLiteral("）");
    const QString note = card.note.value_or(QString());
    // Category "餐饮", no amount and note "午饭" give 记账「餐饮 ¥? 午饭」. An empty note adds no trailing
    // space.
    const QString expense = QStringLiteral("记账「") + card.category.value_or(QString()) + QStringLiteral(" ¥")
        + (card.amount ? cardAmountText(*card.amount) : QStringLiteral("?"))
        + (note.isEmpty() ? QString() : QStringLiteral(" ") + note) + QStringLiteral("」");
    const QString masked = card.masked.value_or(QString());
    // Left empty when there is no masked number, so that the sentence does not end in a pair of
    // empty brackets.
    const QString mask = masked.isEmpty() ? QString() : QStringLiteral("（") + masked + QStringLiteral("）");
    const QString quotedTitle = QStringLiteral("「") + title + QStringLiteral("」");
    QString line;
    if (t == u"alarm") {
        switch (action) {
        case CardAction::turnOff: line = QStringLiteral("用户把 ") + alarm + QStringLiteral("关闭了"); break;
        case CardAction::turnOn: line = QStringLiteral("用户重新开启了 ") + alarm; break;
        case CardAction::delete_: line = QStringLiteral("用户删除了 ") + alarm; break;
        case CardAction::open: line = QStringLiteral("用户打开系统时钟查看了 ") + alarm; break;
        default: line = QStringLiteral("用户操作了 ") + alarm; break;
        }
    } else if (t == u"reminder") {
        switch (action) {
        case CardAction::complete: line = QStringLiteral("用户把") + reminder + QStringLiteral("标记为已完成"); break;
        case CardAction::postpone:
            // The reminder phrase already holds the old time from `card`, so the line names both
            // the old and the new one. Without an updated card the old time is repeated.
            line = QStringLiteral("用户把") + reminder + QStringLiteral("推迟到 ") + updated.value_or(card).whenText();
            break;
        case CardAction::delete_: line = QStringLiteral("用户删除了") + reminder; break;
        default: line = QStringLiteral("用户操作了") + reminder; break;
        }
    } else if (t == u"calendar") {
        line = action == CardAction::open
            ? QStringLiteral("用户打开系统日历查看了日程") + quotedTitle + QStringLiteral("（") + card.whenText() + QStringLiteral("）")
            : QStringLiteral("用户操作了日程") + quotedTitle;
    } else if (t == u"expense") {
        line = (action == CardAction::open      ? QStringLiteral("用户查看了")
                : action == CardAction::delete_ ? QStringLiteral("用户撤销了")
                                                : QStringLiteral("用户操作了"))
            + expense;
    } else if (t == u"document") {
        switch (action) {
        case CardAction::delete_: line = QStringLiteral("用户删除了档案") + quotedTitle; break;
        // Only the masked form goes into the line, even though the user has seen or copied the
        // full number.
        case CardAction::reveal: line = QStringLiteral("用户验证身份后查看了") + quotedTitle + QStringLiteral("的完整号码") + mask; break;
        case CardAction::copyNumber: line = QStringLiteral("用户验证身份后复制了") + quotedTitle + QStringLiteral("的号码") + mask; break;
        case CardAction::viewPhoto: line = QStringLiteral("用户验证身份后查看了") + quotedTitle + QStringLiteral("的照片"); break;
        case CardAction::sharePhoto: line = QStringLiteral("用户验证身份后分享了") + quotedTitle + QStringLiteral("的照片"); break;
        // Covers open and also any action that has no wording for documents, so those are recorded
        // as a plain viewing.
        default: line = QStringLiteral("用户打开档案库查看了") + quotedTitle; break;
        }
    } else if (t == u"account") {
        line = action == CardAction::revealSecret ? QStringLiteral("用户解锁后查看了") + quotedTitle + QStringLiteral("的机密字段")
            : action == CardAction::copySecret    ? QStringLiteral("用户解锁后复制了") + quotedTitle + QStringLiteral("的机密字段")
                                                  : QStringLiteral("用户打开数字资产库查看了") + quotedTitle;
    } else if (t == u"person") {
        line = (action == CardAction::delete_ ? QStringLiteral("用户删除了亲友") : QStringLiteral("用户查看了亲友")) + quotedTitle;
    } else if (t == u"call") {
        line = action == CardAction::dial ? QStringLiteral("用户拨打了") + quotedTitle + QStringLiteral("的电话")
                                          : QStringLiteral("用户操作了") + quotedTitle + QStringLiteral("的通话卡片");
    } else {
        // Card types not listed above still get a line, naming just the title.
        line = QStringLiteral("用户操作了") + quotedTitle;
    }
    return QStringLiteral("[卡片操作] ") + line;
}

std::optional<QString> cardActionLine(const ChatCard &card, const Suggestion &suggestion)
{
    const QString quotedTitle = QStringLiteral("「") + card.title + QStringLiteral("」");
    QString line;
    if (suggestion.kind == u"remind") {
        // The chip's label stands in when no reminder title was given; a missing date leaves the
        // brackets empty.
        line = QStringLiteral("用户在") + quotedTitle + QStringLiteral("卡片上设了提醒「") + suggestion.reminderTitle.value_or(suggestion.label)
            + QStringLiteral("」（") + suggestion.date.value_or(QString()) + QStringLiteral("）");
    } else if (suggestion.kind == u"edit") {
        line = QStringLiteral("用户选择「") + suggestion.label + QStringLiteral("」，打开了") + quotedTitle + QStringLiteral("的编辑页");
    } else if (suggestion.kind == u"paid") {
        line = QStringLiteral("用户在") + quotedTitle + QStringLiteral("卡片上标记了已还");
        // Period 3 adds （第 3 期）; without a period the sentence ends after 已还.
        if (suggestion.period)
            line += QStringLiteral("（第 ") + QString::number(*suggestion.period) + QStringLiteral(" 期）");
    } else if (suggestion.kind == u"snooze") {
        line = QStringLiteral("用户选择明天再提醒") + quotedTitle;
    } else {
        // Returns before the prefix is added, so the caller gets nullopt and not a line with
        // nothing after the prefix.
        return std::nullopt;
    }
    return QStringLiteral("[卡片操作] ") + line;
}

} // namespace chatcard
