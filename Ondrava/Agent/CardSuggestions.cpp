/*
 * Builds the message that goes out when a card suggestion is tapped. suggestionPrompt is the entry
 * point: outside English it returns the stored prompt, and in English it either delegates to
 * planPromptText or looks up a fixed question by button label and puts a context sentence for the
 * card's type before it. The context builders read the optional card fields and drop the clause
 * for a missing or unreadable one, so the text stays grammatical. The day is passed in by the
 * caller, which keeps the day counts independent of the clock.
 */
#include "CardSuggestions.h"

#include "AppLanguage.h"
#include "CardActions.h"
#include "CardEventLines.h"
#include "CardTexts.h"
#include "Money.h"
#include "TextCut.h"

#include <QHash>

using chatcard::ChatCard;
using chatcard::Suggestion;

namespace {

const QString kEn = QStringLiteral("en");
// Holds both ASCII and full-width marks, so a Chinese sentence does not get a second full stop.
const QString kEnds = QStringLiteral(".!?。！？");
// This and the next text must equal the end of the Chinese birthday prompts character for
// character. birthdayContext cuts them off to reach the facts before them; if the wording differs,
// the facts are left out of the English message.
const QString kGiftInstruction = QStringLiteral("结合你记得的关于 TA 的信息，帮我想 3 个合适的礼物，说说理由和大概价位。");
const QString kWishInstruction = QStringLiteral("帮我写一段真诚、不落俗套的生日祝福，可以直接发给 TA。");
const QString kFactsMarker = QStringLiteral("TA 的情况：");

// Keyed by the button label, not by the prompt. A label missing here makes suggestionPrompt send
// the Chinese text even in English.
const QHash<QString, QString> &suggestionPromptTable()
{
    static const QHash<QString, QString> table = {
        {QStringLiteral("问问怎么续办"),
         QStringLiteral("How do I renew it? What do I need to prepare, where do I go, and how long does it take?")},
        {QStringLiteral("问问怎么续保划算"),
         QStringLiteral("What's the best way to renew this insurance? Which coverage and prices should I compare?")},
        {QStringLiteral("想想礼物"),
         QStringLiteral("Based on what you remember about them, suggest 3 good gifts, with reasons and rough prices.")},
        {QStringLiteral("写段祝福"), QStringLiteral("Write a sincere, fresh birthday message I can send them directly.")},
        {QStringLiteral("问问怎么安排"), QStringLiteral("How should I plan for it, and what should I prepare ahead of time?")},
        {QStringLiteral("帮我看看"), QStringLiteral("Take a look at this and tell me how to handle it.")},
    };
    return table;
}

// Expects a positive count; callers treat today separately and negate past differences first.
QString dayCount(qint64 days)
{
    return days == 1 ? QStringLiteral("1 day") : QString::number(days) + QStringLiteral(" days");
}

QString monthDay(const Day &day)
{
    return monthDayText(day.month, day.day, kEn);
}

bool endsSentence(const QString &text)
{
    return !text.isEmpty() && kEnds.contains(text.back());
}

// Prefers the exact amount in fen; when the conversion yields none, the amount is written from the
// card's own number instead. A card without an amount gives none, and each caller supplies its own
// wording for that.
std::optional<QString> cardAmount(const ChatCard &card)
{
    if (!card.amount)
        return std::nullopt;
    if (const auto fen = fenOfYuan(*card.amount))
        return formatFen(*fen);
    return QStringLiteral("¥") + chatcard::cardAmountText(*card.amount);
}

// The year is left out. A missing date and one that is not a valid day are treated alike, so the
// due clause simply disappears.
std::optional<QString> dueDateText(const ChatCard &card)
{
    const auto day = card.date ? isoDay(*card.date) : std::nullopt;
    if (!day)
        return std::nullopt;
    return monthDay(*day);
}

} // namespace

// Empty text stays empty and does not turn into a lone full stop.
QString sentenceEnded(const QString &text)
{
    return text.isEmpty() || endsSentence(text) ? text : text + u'.';
}

// "Pay rent", a blank and "Bring ID!" become "Pay rent. Bring ID!".
QString joinedSentences(const QStringList &texts)
{
    QStringList out;
    for (const QString &text : texts) {
        const QString trimmed = trimSpacesTabs(text);
        if (!trimmed.isEmpty())
            out << sentenceEnded(trimmed);
    }
    return out.join(u' ');
}

// Three labels have their own wording and any other label gets the closing question about the next
// payment. For a card titled Loan with no amount and a due date of March 5, that one begins
// "“Loan”: next payment amount not set, due Mar 5."
QString planPromptText(const QString &label, const ChatCard &card)
{
    const QString name = QStringLiteral("\u201C") + card.title + QStringLiteral("\u201D");
    const auto amount = cardAmount(card);
    const auto due = dueDateText(card);
    if (label == QStringLiteral("帮我想想怎么开口")) {
        return name + QStringLiteral(" still has ") + amount.value_or(QStringLiteral("an amount"))
            + QStringLiteral(" outstanding") + (due ? QStringLiteral(", due back ") + *due : QString())
            + QStringLiteral(". Help me write a tactful message that reminds them to pay it back without hurting the relationship.");
    }
    // Refers to the loan calculated earlier in the chat, so neither name, amount nor date is put
    // in.
    if (label == QStringLiteral("保存为还款计划"))
        return QStringLiteral("Save the loan I just calculated as a repayment plan and remind me before each payment is due.");
    if (label == QStringLiteral("问问怎么还更划算")) {
        return name + QStringLiteral(": this statement is ") + amount.value_or(QStringLiteral("an unknown amount"))
            + (due ? QStringLiteral(", due ") + *due : QString())
            + QStringLiteral(". Help me work out the cheapest way to repay it and whether I should use installments.");
    }
    return name + QStringLiteral(": next payment ") + amount.value_or(QStringLiteral("amount not set"))
        + (due ? QStringLiteral(", due ") + *due : QString())
        + QStringLiteral(". Help me plan for it and tell me whether I should prepay.");
}

// Produces one sentence from subject, note and expiry, such as "My Passport expires on Mar 5 (in 4
// days)." when today is March 1.
QString documentContext(const ChatCard &card, const Day &today)
{
    QString title = documentLabel(card.title, kEn);
    QStringList owners;
    if (card.owner) {
        // Splitting an empty owner text still yields one empty piece; skipping it makes such a
        // card count as having no owner.
        for (const QString &piece : card.owner->split(QStringLiteral(" · ")))
            if (!piece.isEmpty())
                owners << piece;
    }
    QString subject;
    if (owners.isEmpty()) {
        subject = QStringLiteral("My ") + title;
    } else if (owners.size() == 1) {
        // With one owner the title stands alone, without "My" in front.
        subject = title;
    } else {
        // Just the first two owner pieces are used. Their possessive is removed from the
        // translated title first, otherwise the name would appear twice: owner "妈妈 · 小雨" with
        // title "小雨's Passport" gives "My 妈妈 小雨's Passport".
        for (const QString &piece : {owners.at(0), owners.at(1)}) {
            const QString possessive = piece + QStringLiteral("'s ");
            if (title.startsWith(possessive))
                title = title.mid(possessive.size());
        }
        subject = QStringLiteral("My ") + owners.at(0) + u' ' + owners.at(1) + QStringLiteral("'s ") + title;
    }
    QString notePart;
    if (card.note) {
        const QString note = cardNoteText(*card.note, kEn).split(QStringLiteral(" · ")).join(QStringLiteral(", "));
        if (!note.isEmpty())
            notePart = QStringLiteral(" (") + note + u')';
    }
    QString expiry;
    if (const auto day = card.date ? isoDay(*card.date) : std::nullopt) {
        // Negative for a past date, so the sign picks the wording and is flipped for the "ago"
        // count.
        const qint64 days = day->dayNumber() - today.dayNumber();
        const QString md = monthDay(*day);
        if (days == 0)
            expiry = QStringLiteral(" expires today (") + md + u')';
        else if (days < 0)
            expiry = QStringLiteral(" expired on ") + md + QStringLiteral(" (") + dayCount(-days) + QStringLiteral(" ago)");
        else
            expiry = QStringLiteral(" expires on ") + md + QStringLiteral(" (in ") + dayCount(days) + u')';
    }
    return subject + notePart + expiry + u'.';
}

// chinesePrompt is needed only for the remembered facts embedded in it; everything else comes from
// the card.
QString birthdayContext(const ChatCard &card, const QString &chinesePrompt, const Day &today)
{
    const QStringList pieces = card.note.value_or(QString()).split(QStringLiteral(" · "));
    const QString agePattern = QStringLiteral("^(\\d+) 岁$");
    // The first note piece is taken as the relation unless it has the shape of a birthday or an
    // age, which happens when the note starts without a relation.
    QString relation = pieces.value(0);
    if (relation.isEmpty() || regexGroups(QStringLiteral("^(\\d{1,2})月(\\d{1,2})日生日$"), relation)
        || regexGroups(agePattern, relation))
        relation.clear();
    std::optional<QString> age;
    for (const QString &piece : pieces) {
        if (const auto m = regexGroups(agePattern, piece)) {
            age = m->at(1);
            break;
        }
    }
    QString text = card.title;
    // Skipped when the card is titled by the relation itself, to avoid "妈妈 (my 妈妈)".
    if (!relation.isEmpty() && relation != card.title)
        text += QStringLiteral(" (my ") + relation + u')';
    if (const auto day = card.date ? isoDay(*card.date) : std::nullopt) {
        const QString md = monthDay(*day);
        text += age ? QStringLiteral(" turns ") + *age + QStringLiteral(" on ") + md : QStringLiteral(" has a birthday on ") + md;
        // A date already past adds no day count, so the sentence then ends after the date.
        const qint64 days = day->dayNumber() - today.dayNumber();
        if (days == 0)
            text += QStringLiteral(", which is today");
        else if (days > 0)
            text += QStringLiteral(", in ") + dayCount(days);
    }
    text += u'.';
    QString facts;
    QString rest;
    // Facts are looked for only when the prompt ends in a known instruction, since otherwise it is
    // unclear where they stop.
    if (chinesePrompt.endsWith(kGiftInstruction))
        rest = chinesePrompt.left(chinesePrompt.size() - kGiftInstruction.size());
    else if (chinesePrompt.endsWith(kWishInstruction))
        rest = chinesePrompt.left(chinesePrompt.size() - kWishInstruction.size());
    else
        rest = QString();
    const qsizetype marker = rest.indexOf(kFactsMarker);
    if (marker >= 0) {
        facts = rest.mid(marker + kFactsMarker.size());
        // The Chinese full stop is removed so that sentenceEnded can close the facts with an ASCII
        // one.
        if (facts.endsWith(u'。'))
            facts.chop(1);
    }
    if (!facts.isEmpty())
        text += QStringLiteral(" About them: ") + sentenceEnded(facts);
    return text;
}

QString reminderContext(const ChatCard &card)
{
    QString text = QStringLiteral("I have a reminder \u201C") + card.title + QStringLiteral("\u201D");
    if (const auto day = card.date ? isoDay(*card.date) : std::nullopt)
        text += QStringLiteral(" on ") + monthDay(*day);
    if (card.time)
        text += QStringLiteral(" at ") + *card.time;
    if (card.note && !card.note->isEmpty())
        text += QStringLiteral(", note: ") + *card.note;
    return text + u'.';
}

QString suggestionPrompt(const ChatCard &card, const Suggestion &suggestion, const Day &today, const QString &language)
{
    // A suggestion without a prompt sends its label. This text is also the fallback for English
    // labels that have no fixed question.
    const QString text = suggestion.prompt.value_or(suggestion.label);
    if (language != kEn)
        return text;
    // Must come before the table lookup: the plan labels are not in that table, so they would
    // otherwise fall back to Chinese.
    if (card.type == u"plan")
        return planPromptText(suggestion.label, card);
    const auto question = suggestionPromptTable().constFind(suggestion.label);
    if (question == suggestionPromptTable().constEnd())
        return text;
    QString context;
    if (card.type == u"document")
        context = documentContext(card, today);
    else if (card.type == u"person")
        context = birthdayContext(card, text, today);
    else if (card.type == u"reminder")
        context = reminderContext(card);
    else if (card.type == u"note")
        context = joinedSentences({card.title, card.note.value_or(QString())});
    // A card type without a context builder sends the question alone, with no leading space.
    return context.isEmpty() ? *question : context + u' ' + *question;
}
