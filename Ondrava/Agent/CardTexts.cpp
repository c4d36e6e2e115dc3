/*
 * Translates the texts shown on chat cards and in their one-line forms from stored Chinese to
 * English. Each function recognizes known shapes, mostly by exact tables or anchored patterns, and
 * leaves unknown text as it was, except that loanMethodLabelText and expiryPhrase return none so
 * their callers can tell. localizedCardLine handles whole lines and leans on expiryPhrase and
 * documentLabel, while titles and notes have their own entry points.
 */
#include "CardTexts.h"

#include "AppLanguage.h"
#include "CardEventLines.h"
#include "DocTypes.h"
#include "IntentCards.h"

namespace {

// The number is parsed just to choose singular or plural, and the stored digits are what gets
// printed. Digits too long for the integer type clear ok and take the plural. The parse stands
// left of ok because it sets the flag.
QString cardDayCount(const QString &digits)
{
    bool ok = false;
    return digits.toLongLong(&ok) == 1 && ok ? QStringLiteral("1 day") : digits + QStringLiteral(" days");
}

} // namespace

// Also serves as a test for a known method: outside English a known label comes back unchanged,
// while an unknown one gives none in either language.
std::optional<QString> loanMethodLabelText(const QString &chineseLabel, const QString &language)
{
    static const QList<std::pair<QString, QString>> methods = {
        {QStringLiteral("等额本息"), QStringLiteral("Equal payments")},
        {QStringLiteral("等额本金"), QStringLiteral("Equal principal")},
        {QStringLiteral("先息后本"), QStringLiteral("Interest only")},
        {QStringLiteral("等本等费"), QStringLiteral("Installments with fee")},
    };
    for (const auto &[zh, en] : methods) {
        if (chineseLabel == zh)
            return language == u"en" ? en : zh;
    }
    return std::nullopt;
}

QString cardTitleText(const chatcard::ChatCard &card, const QString &language)
{
    if (language != u"en")
        return card.title;
    if (card.type == u"document")
        return documentLabel(card.title, language);
    // Only the generic alarm title is translated; a title the alarm was given stays as it is.
    if (card.type == u"alarm" && card.title == QStringLiteral("闹钟"))
        return QStringLiteral("Alarm");
    if (card.type == u"expense")
        return localizedText(card.title, language);
    if (card.type == u"plan")
        return loanEstimateTitle(card.title, language);
    return card.title;
}

// "贷款试算 · 等额本金（首月）" becomes "Loan estimate · Equal principal (first month)".
QString loanEstimateTitle(const QString &title, const QString &language)
{
    const QString prefix = QStringLiteral("贷款试算 · ");
    if (!title.startsWith(prefix))
        return title;
    QString rest = title.mid(prefix.size());
    const QString firstMonth = QStringLiteral("（首月）");
    const bool hasFirstMonth = title.endsWith(firstMonth);
    // The suffix has to come off before the lookup, because the method table holds bare names.
    if (hasFirstMonth)
        rest.chop(firstMonth.size());
    const auto method = loanMethodLabelText(rest, language);
    // An unknown method returns the full original title, so prefix and method never end up in
    // different languages.
    if (!method)
        return title;
    if (language != u"en")
        return prefix + *method + (hasFirstMonth ? firstMonth : QString());
    return QStringLiteral("Loan estimate · ") + *method + (hasFirstMonth ? QStringLiteral(" (first month)") : QString());
}

// Each piece between separators is translated independently: "护照 · 3月5日生日 · 60 岁" becomes
// "Passport · Birthday Mar 5 · age 60", and an unknown piece keeps its place and text.
QString cardNoteText(const QString &note, const QString &language)
{
    if (language != u"en")
        return note;
    const QString separator = QStringLiteral(" · ");
    QStringList pieces = note.split(separator);
    // Taken by reference, so assigning to piece edits the list that is joined at the end.
    for (QString &piece : pieces) {
        bool done = false;
        for (const auto &type : DocTypes::all()) {
            if (piece == type.label) {
                piece = type.en;
                done = true;
                break;
            }
        }
        if (done)
            continue;
        // Birthdays occur in two word orders, and the second pattern is tried only if the first
        // fails. Both capture month and day as groups 1 and 2, so they share the rendering.
        auto birthday = regexGroups(QStringLiteral("^(\\d{1,2})月(\\d{1,2})日生日$"), piece);
        if (!birthday)
            birthday = regexGroups(QStringLiteral("^生日 (\\d{1,2})月(\\d{1,2})日$"), piece);
        if (birthday) {
            piece = QStringLiteral("Birthday ") + monthDayText(birthday->at(1).toInt(), birthday->at(2).toInt(), language);
        } else if (const auto age = regexGroups(QStringLiteral("^(\\d+) 岁$"), piece)) {
            piece = QStringLiteral("age ") + age->at(1);
        }
    }
    return pieces.join(separator);
}

QString openedFromText(const QString &source, const QString &language)
{
    if (language != u"en")
        return QStringLiteral("从") + source + QStringLiteral("点开");
    static const QHash<QString, QString> places = {
        {QStringLiteral("首页"), QStringLiteral("Home")},
        {QStringLiteral("消息"), QStringLiteral("Inbox")},
        {QStringLiteral("通知"), QStringLiteral("a notification")},
        {QStringLiteral("托盘"), QStringLiteral("the tray")},
        // Chats saved before the tray got its name say "菜单栏".
        {QStringLiteral("菜单栏"), QStringLiteral("the tray")},
        {QStringLiteral("日历"), QStringLiteral("Calendar")},
    };
    // An unknown source is inserted in its stored form.
    return QStringLiteral("Opened from ") + places.value(source, source);
}

// The result starts in lower case because it continues a sentence after a document name.
std::optional<QString> expiryPhrase(const QString &phrase)
{
    if (phrase == QStringLiteral("今天到期"))
        return QStringLiteral("expires today");
    if (const auto m = regexGroups(QStringLiteral("^(\\d+) 天后到期$"), phrase))
        return QStringLiteral("expires in ") + cardDayCount(m->at(1));
    if (const auto m = regexGroups(QStringLiteral("^已过期 (\\d+) 天$"), phrase))
        return QStringLiteral("expired ") + cardDayCount(m->at(1)) + QStringLiteral(" ago");
    return std::nullopt;
}

// The tap prefix is removed in every language. In English the specific shapes are tried first, and
// what remains is treated as a plain document label.
QString localizedCardLine(const QString &stored, const QString &language)
{
    const QString line = stripCardTapPrefix(stored);
    if (language != u"en")
        return line;
    // "提醒：交房租（3月5日 09:00）" becomes "Reminder: 交房租 (Mar 5 09:00)".
    if (const auto m = regexGroups(QStringLiteral("^提醒：(.+)（(\\d{1,2})月(\\d{1,2})日 (\\d{1,2}:\\d{2})）$"), line)) {
        return QStringLiteral("Reminder: ") + m->at(1) + QStringLiteral(" (")
            + monthDayText(m->at(2).toInt(), m->at(3).toInt(), language) + u' ' + m->at(4) + u')';
    }
    // Group 2 is empty for a bare birthday, and group 3 is filled only by the countdown form.
    // Testing them in this order leaves "today" as the last case: "妈妈的生日还有 3 天" gives "妈妈's
    // birthday is in 3 days".
    if (const auto m = regexGroups(QStringLiteral("^(.+)的生日(就是今天|还有 (\\d+) 天)?$"), line)) {
        if (m->at(2).isEmpty())
            return m->at(1) + QStringLiteral("'s birthday");
        if (!m->at(3).isEmpty())
            return m->at(1) + QStringLiteral("'s birthday is in ") + cardDayCount(m->at(3));
        return m->at(1) + QStringLiteral("'s birthday is today");
    }
    // The date and amount are optional as a unit, so an empty month means the line is just the
    // quoted name. "「房贷」：3月5日 ¥1,200" gives "“房贷”: Mar 5 ¥1,200".
    if (const auto m = regexGroups(QStringLiteral("^「(.+)」(?:：(\\d{1,2})月(\\d{1,2})日 (.+))?$"), line)) {
        const QString name = QStringLiteral("\u201C") + m->at(1) + QStringLiteral("\u201D");
        if (m->at(2).isEmpty())
            return name;
        return name + QStringLiteral(": ") + monthDayText(m->at(2).toInt(), m->at(3).toInt(), language) + u' '
            + (m->at(4) == QStringLiteral("金额未定") ? QStringLiteral("amount not set") : m->at(4));
    }
    // This pattern separates the name from the phrase, and expiryPhrase translates the latter. A
    // new expiry wording must be added in both places, or the line falls through to the label
    // below. "护照 3 天后到期" gives "Passport expires in 3 days".
    if (const auto m = regexGroups(QStringLiteral("^(.+) (今天到期|\\d+ 天后到期|已过期 \\d+ 天)$"), line)) {
        if (const auto phrase = expiryPhrase(m->at(2)))
            return documentLabel(m->at(1), language) + u' ' + *phrase;
    }
    return documentLabel(line, language);
}
