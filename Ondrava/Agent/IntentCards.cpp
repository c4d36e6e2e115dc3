/*
 * Turns a tapped record (a document, person, reminder, repayment plan or plain note) into an
 * Intent: the line that stands for the tap, a card with suggestions, and a Chinese text summary of
 * what the card showed. The builders fill a ChatCard first and pass it to make, which adds the
 * fixed prefixes and lists the card's options. namedRecordIntent picks a record by finding its
 * name in free text, and storeConversation saves a finished Intent as two messages of a new
 * conversation. The prefix written by make is read back by the two functions at the end, so both
 * sides must keep the same wording.
 */
#include "IntentCards.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "DocTypes.h"
#include "Document.h"
#include "DocumentTools.h"
#include "Person.h"
#include "Reminder.h"
#include "Money.h"
#include "PlanTexts.h"
#include "PersonDays.h"
#include "PersonLabel.h"
#include "ReminderTriggers.h"
#include "TextCut.h"
#include "SelfPerson.h"

#include <QRegularExpression>

using chatcard::ChatCard;
using chatcard::Suggestion;

namespace IntentCards {

namespace {

// The label is what optionsTail lists in the summary, while the prompt is what addingPrompt
// compares to spot a duplicate.
Suggestion askSuggestion(const QString &label, const QString &prompt)
{
    Suggestion s;
    s.label = label;
    s.kind = QStringLiteral("ask");
    s.prompt = prompt;
    return s;
}

Suggestion remind(const QString &label, const Day &day, const QString &title)
{
    Suggestion s;
    s.label = label;
    s.kind = QStringLiteral("remind");
    s.date = day.description();
    s.reminderTitle = title;
    return s;
}

// A prompt of up to 16 UTF-16 units serves as its own label; a longer one gets a fixed short
// label, and its full text stays in the suggestion's prompt.
QString askLabel(const QString &prompt)
{
    return prompt.size() <= 16 ? prompt : QStringLiteral("问问岚朵");
}

// Separates a summary from its list of options. addingPrompt searches for this exact text to
// replace the list, so writing and cutting must share the constant.
const QString kOptionsMarker = QStringLiteral("。可选操作：");

// Gives an empty string for a card without suggestions, so the marker never stands there with
// nothing after it.
QString optionsTail(const ChatCard &card)
{
    QStringList labels;
    for (const auto &s : card.suggestions)
        labels << s.label;
    return labels.isEmpty() ? QString() : kOptionsMarker + labels.join(QStringLiteral(" / "));
}

} // namespace

// The option list is taken from the card as it is now, so suggestions must be added before this
// call; a later one has to go through addingPrompt, which rebuilds the list. The tap prefix must
// keep matching the pattern in tapPrefix, which accepts a source of 1 to 6 characters.
Intent make(const QString &source, const QString &lineText, const ChatCard &card, const QString &summary)
{
    return Intent{QStringLiteral("[用户从") + source + QStringLiteral("点开] ") + lineText, card,
                  QStringLiteral("[栖语展示了卡片] ") + summary + optionsTail(card)};
}

// Takes the due day minus today: -3 gives "已过期 3 天", 0 gives "今天到期" and 5 gives "5 天后到期".
QString dueText(qint64 days)
{
    if (days < 0)
        return QStringLiteral("已过期 %1 天").arg(-days);
    if (days == 0)
        return QStringLiteral("今天到期");
    return QStringLiteral("%1 天后到期").arg(days);
}

// A relation that is empty or merely repeats the name is dropped, so the name is not said twice.
// Relation 姐姐 with name A gives "我姐姐A的", and without a relation "A的".
QString ownerPrefix(const Person &person)
{
    if (!person.relation().isEmpty() && person.relation() != person.name())
        return QStringLiteral("我") + person.relation() + person.name() + QStringLiteral("的");
    return person.name() + QStringLiteral("的");
}

// A null owner has two meanings, told apart by `orphaned`: false means the document is the user's
// own and reads "我的", true means its person was not found, so no possessive is written and the
// summary says it has no owner.
Intent document(const Document &doc, const Day &today, const QString &source, const Person *owner, bool orphaned)
{
    const QString typeLabel = DocTypes::name(doc.type(), QStringLiteral("zh"));
    const QString name = doc.name();
    const QString title = documentTitle(doc, owner);
    const QString possessive = owner ? ownerPrefix(*owner) : (orphaned ? QString() : QStringLiteral("我的"));
    const bool insurance = doc.type().contains(QLatin1String("insurance"));
    const QString verb = insurance ? QStringLiteral("续保") : QStringLiteral("续办");
    const auto expiry = doc.expiryDay();
    // The 0 for a document without an expiry day is a filler, not "due today"; each use of d below
    // is guarded by expiry.
    const qint64 d = expiry ? expiry->dayNumber() - today.dayNumber() : 0;

    // Details that repeat the name are left out. A document named 护照 whose type label is also 护照,
    // with the note 旧版, becomes "我的护照（旧版）".
    QStringList extras;
    for (const QString &extra : {typeLabel, doc.note()}) {
        if (!extra.isEmpty() && extra != name)
            extras << extra;
    }
    QString subject = possessive + name;
    if (!extras.isEmpty())
        subject += QStringLiteral("（") + extras.join(QStringLiteral("，")) + QStringLiteral("）");

    ChatCard card;
    card.type = QStringLiteral("document");
    card.id = doc.id();
    card.title = title;
    if (expiry)
        card.date = expiry->description();
    if (!extras.isEmpty())
        card.note = extras.join(QStringLiteral(" · "));
    if (owner)
        card.owner = joinedNames(owner->name(), owner->relation());
    // The card gets what numberTail returns, and its field stays unset when that is empty.
    if (const QString tail = numberTail(doc.number(), QStringLiteral("zh")); !tail.isEmpty())
        card.masked = tail;
    card.hasImage = !doc.imageNames().isEmpty();

    Suggestion edit;
    edit.label = insurance ? QStringLiteral("已续保·更新到期日") : QStringLiteral("已续办·更新到期日");
    edit.kind = QStringLiteral("edit");
    card.suggestions.push_back(edit);
    if (expiry) {
        // A week before expiry, but no earlier than tomorrow. With 30 days left the reminder falls
        // 23 days from now; with 3 days left, or when already expired, it falls tomorrow.
        const Day remindDay = std::max(expiry->adding(-7), today.adding(1));
        card.suggestions.push_back(remind(insurance ? QStringLiteral("设个续保提醒") : QStringLiteral("设个续办提醒"),
                                          remindDay, verb + title));
    }
    QString prompt = subject;
    if (expiry)
        prompt += monthDayText(*expiry, QStringLiteral("zh")) + QStringLiteral("到期（") + dueText(d) + QStringLiteral("）");
    prompt += QStringLiteral("。")
        + (insurance ? QStringLiteral("帮我看看怎么续保划算，需要对比哪些保障和价格。")
                     : QStringLiteral("请告诉我怎么续办：需要准备什么材料、去哪里办、大概多久。"));
    card.suggestions.push_back(askSuggestion(insurance ? QStringLiteral("问问怎么续保划算") : QStringLiteral("问问怎么续办"), prompt));

    const QString line = expiry ? title + QStringLiteral(" ") + dueText(d) : title;
    QString summary = QStringLiteral("档案「") + title + QStringLiteral("」（") + typeLabel
        + (orphaned ? QStringLiteral("，没有归属") : QString()) + QStringLiteral("）");
    summary += expiry ? QStringLiteral("，到期日 ") + expiry->description() + QStringLiteral("，") + dueText(d)
                      : QStringLiteral("，未填到期日");
    return make(source, line, card, summary);
}

// Works with or without a known birthday: when nextBirthday finds none, the date, the age and the
// reminder suggestion are left out, while the gift and greeting suggestions remain.
Intent person(const Person &person, const Day &today, const QString &source)
{
    const auto next = nextBirthday(person, today);
    const qint64 d = next ? next->dayNumber() - today.dayNumber() : 0;
    const auto age = next ? ageOn(*next, person.birthYear(), person.lunarBirthday()) : std::nullopt;
    // Read once: GCC 12 at -O2 takes the optional's later reads for unset ones.
    const QString years = age ? QString::number(*age) : QString();
    const QString name = person.name();
    const QString relation = person.relation();

    QString nameLabel = name;
    if (!relation.isEmpty() && relation != name)
        nameLabel += QStringLiteral("（我的") + relation + QStringLiteral("）");
    // Stays empty without a next birthday, which is how the loops below know to skip it.
    QString birthdayText;
    if (next) {
        birthdayText = monthDayText(*next, QStringLiteral("zh")) + QStringLiteral("过") + (years.isEmpty() ? QString() : QStringLiteral(" %1 岁").arg(years))
            + QStringLiteral("生日，") + (d > 0 ? QStringLiteral("还有 %1 天").arg(d) : QStringLiteral("就是今天"));
    }
    const QString noteText = person.note().isEmpty() ? QString() : QStringLiteral("TA 的情况：") + person.note();
    QStringList contextParts;
    for (const QString &part : {birthdayText, noteText}) {
        if (!part.isEmpty())
            contextParts << part;
    }
    const QString context = contextParts.isEmpty()
        ? nameLabel
        : nameLabel + contextParts.join(QStringLiteral("。")) + QStringLiteral("。");

    ChatCard card;
    card.type = QStringLiteral("person");
    card.id = person.id();
    card.title = name;
    if (next)
        card.date = next->description();
    QStringList noteParts;
    if (!relation.isEmpty())
        noteParts << relation;
    if (next)
        noteParts << monthDayText(*next, QStringLiteral("zh")) + QStringLiteral("生日");
    if (!years.isEmpty())
        noteParts << QStringLiteral("%1 岁").arg(years);
    if (!noteParts.isEmpty())
        card.note = noteParts.join(QStringLiteral(" · "));
    card.suggestions.push_back(askSuggestion(QStringLiteral("想想礼物"),
        context + QStringLiteral("结合你记得的关于 TA 的信息，帮我想 3 个合适的礼物，说说理由和大概价位。")));
    card.suggestions.push_back(askSuggestion(QStringLiteral("写段祝福"),
        context + QStringLiteral("帮我写一段真诚、不落俗套的生日祝福，可以直接发给 TA。")));
    // Three days ahead, but not before today: a birthday in 10 days is prepared for in 7, one in 2
    // days today.
    if (next)
        card.suggestions.push_back(remind(QStringLiteral("提醒我提前准备"), std::max(next->adding(-3), today),
                                          QStringLiteral("给") + name + QStringLiteral("准备生日礼物")));

    QString line = name + QStringLiteral("的生日");
    if (next)
        line += d > 0 ? QStringLiteral("还有 %1 天").arg(d) : QStringLiteral("就是今天");
    // The summary opens with the bare name, unlike nameLabel, so the relation is listed here as a
    // part of its own.
    QStringList summaryParts;
    for (const QString &part : {relation, birthdayText, person.note()}) {
        if (!part.isEmpty())
            summaryParts << part;
    }
    return make(source, line, card,
                QStringLiteral("亲友「") + name + QStringLiteral("」：") + summaryParts.join(QStringLiteral("，")));
}

Intent reminder(const Reminder &reminder, const Day &today, const QString &source)
{
    // A reminder for which nextOccurrence finds no further day keeps its own stored day, so the
    // card has a date in either case.
    const Day due = nextOccurrence(today, reminder.day(), reminder.repeatKind()).value_or(reminder.day());
    // Times are minutes since midnight. One without a time is shown at 540, that is 540 / 60 = 9
    // and remainder 0, "09:00"; 615 gives "10:15".
    const int minutes = reminder.time().value_or(540);
    const QString timeText = QString::asprintf("%02d:%02d", minutes / 60, minutes % 60);
    const QString when = monthDayText(due, QStringLiteral("zh")) + QStringLiteral(" ") + timeText;
    const QString noteText = reminder.note().isEmpty() ? QString() : QStringLiteral("，备注：") + reminder.note();
    const QString title = reminder.title();

    ChatCard card;
    card.type = QStringLiteral("reminder");
    card.id = reminder.id();
    card.title = title;
    card.date = due.description();
    card.time = timeText;
    if (!reminder.note().isEmpty())
        card.note = reminder.note();
    card.suggestions.push_back(askSuggestion(QStringLiteral("问问怎么安排"),
        QStringLiteral("我有个提醒「") + title + QStringLiteral("」在 ") + when + noteText
            + QStringLiteral("。帮我看看怎么安排比较好，需要提前准备什么。")));
    // Completing, postponing and deleting are written out by hand because they are not among
    // card.suggestions, from which optionsTail builds its list.
    return make(source, QStringLiteral("提醒：") + title + QStringLiteral("（") + when + QStringLiteral("）"), card,
                QStringLiteral("提醒「") + title + QStringLiteral("」（") + when + noteText
                    + QStringLiteral("）；卡片上可以完成 / 推迟一天 / 删除"));
}

// First reduces the three kinds of summary to one due day, period and amount, then builds the
// texts and card from those. Without a summary all three stay unset, and the card offers just the
// question.
Intent plan(const PlanRepository::Item &item, const Day &today, const QString &source)
{
    const Plan &plan = item.plan;
    std::optional<Day> due;
    std::optional<qint64> period;
    std::optional<qint64> amount;
    bool lent = false;
    bool settleable = false; // a paid and a snooze option make sense
    if (item.summary) {
        if (const auto *loan = std::get_if<PlanSummary::Loan>(&item.summary->value)) {
            due = loan->nextDate;
            period = loan->nextPeriod;
            amount = loan->nextAmount;
            settleable = loan->nextPeriod.has_value();
        } else if (const auto *card = std::get_if<PlanSummary::Card>(&item.summary->value)) {
            // A card already paid leaves due and amount unset, so the chat card shows neither a
            // date nor a sum.
            if (!card->paid) {
                due = card->dueDate;
                amount = card->amount;
            }
            period = card->currentPeriod;
            settleable = card->currentPeriod.has_value();
        } else {
            // std::get throws when the variant holds something else, so a further kind of summary
            // needs its own branch before this one.
            const auto &iou = std::get<PlanSummary::Iou>(item.summary->value);
            const auto &schedule = iou.schedule;
            // The next instalment wins over the whole debt. With 50000 fen remaining and a
            // scheduled next amount of 10000, the amount is 10000; without a schedule it is 50000,
            // due on the plan's own due date. A settled debt gets neither.
            if (iou.remaining != 0) {
                due = schedule && schedule->nextDate ? schedule->nextDate : iou.dueDate;
                amount = schedule && schedule->nextAmount ? *schedule->nextAmount : iou.remaining;
            }
            // A debt without a scheduled next period counts as period 1, so its paid and snooze
            // suggestions still carry one.
            period = schedule && schedule->nextPeriod ? *schedule->nextPeriod : 1;
            lent = iou.lend;
            settleable = iou.remaining != 0;
        }
    }
    const QString amountText = amount ? formatFen(*amount) : QStringLiteral("金额未定");
    const QString dueDayText = due ? monthDayText(*due, QStringLiteral("zh")) : QString();
    const QString quoted = QStringLiteral("「") + plan.title + QStringLiteral("」");
    const bool iou = plan.kind == QLatin1String("iou");

    Suggestion askOption;
    // `lent` is set from the summary alone, so a debt whose summary is missing takes the general
    // wording at the end, as does money the user borrowed.
    if (iou && lent) {
        askOption = askSuggestion(QStringLiteral("帮我想想怎么开口"),
                        quoted + QStringLiteral("还剩 ") + amountText + QStringLiteral(" 没还")
                            + (due ? QStringLiteral("，约定 ") + dueDayText + QStringLiteral(" 还") : QString())
                            + QStringLiteral("。帮我想一段得体、不伤感情的话提醒对方还钱。"));
    } else if (plan.kind == QLatin1String("card")) {
        askOption = askSuggestion(QStringLiteral("问问怎么还更划算"),
                        quoted + QStringLiteral("本期 ") + amountText
                            + (due ? QStringLiteral("，") + dueDayText + QStringLiteral(" 到期") : QString())
                            + QStringLiteral("。帮我看看怎么还更划算，要不要分期。"));
    } else {
        askOption = askSuggestion(QStringLiteral("问问怎么安排"),
                        quoted + QStringLiteral("下一笔 ") + amountText
                            + (due ? QStringLiteral("，") + dueDayText + QStringLiteral(" 到期") : QString())
                            + QStringLiteral("。帮我看看怎么安排，要不要提前还款。"));
    }

    ChatCard card;
    card.type = QStringLiteral("plan");
    card.id = plan.id;
    card.title = plan.title;
    if (due)
        card.date = due->description();
    // Amounts stay whole fen until here; the card takes yuan, so 12345 becomes 123.45.
    if (amount)
        card.amount = double(*amount) / 100.0;
    card.category = plan.kind;
    card.note = planKindLabel(plan.kind, QStringLiteral("zh"));
    // Both suggestions carry the same period. The paid one has the due day as its date, if known,
    // while the snooze one has tomorrow.
    if (settleable) {
        Suggestion paid;
        paid.label = iou ? (lent ? QStringLiteral("对方已还清") : QStringLiteral("我已还清")) : QStringLiteral("已还");
        paid.kind = QStringLiteral("paid");
        if (due)
            paid.date = due->description();
        paid.period = period;
        Suggestion snooze;
        snooze.label = QStringLiteral("明天再提醒");
        snooze.kind = QStringLiteral("snooze");
        snooze.date = today.adding(1).description();
        snooze.period = period;
        card.suggestions.push_back(paid);
        card.suggestions.push_back(snooze);
    }
    card.suggestions.push_back(askOption);

    // A plan that could not be summarised is described by its error, or by a request to update the
    // app when there is no error text.
    const QString summary = item.summary
        ? describePlan(plan, *item.summary)
        : plan.title + QStringLiteral("（") + item.error.value_or(QStringLiteral("需要更新 App 才能查看")) + QStringLiteral("）");
    const QString line = due ? quoted + QStringLiteral("：") + dueDayText + QStringLiteral(" ") + amountText : quoted;
    return make(source, line, card, summary);
}

// A given prompt is used unchanged. Otherwise the question is built from the non-empty texts:
// title A and sub B give "A。B。帮我看看这件事怎么处理。".
Intent generic(const QString &title, const QString &sub, const QString &prompt, const QString &source)
{
    QString text = prompt;
    QString label;
    if (!prompt.isEmpty()) {
        label = askLabel(prompt);
    } else {
        QStringList parts;
        for (const QString &part : {title, sub}) {
            if (!part.isEmpty())
                parts << part;
        }
        text = parts.join(QStringLiteral("。")) + QStringLiteral("。帮我看看这件事怎么处理。");
        label = QStringLiteral("帮我看看");
    }
    ChatCard card;
    card.type = QStringLiteral("note");
    card.title = title;
    if (!sub.isEmpty())
        card.note = sub;
    card.suggestions.push_back(askSuggestion(label, text));
    QString summary = QStringLiteral("「") + title + QStringLiteral("」");
    if (!sub.isEmpty())
        summary += QStringLiteral("：") + sub;
    return make(source, title, card, summary);
}

// Returns the intent unchanged when the prompt is empty or a suggestion already asks it, so adding
// the same prompt twice leaves one option. Duplicates are judged by prompt, not by label.
Intent addingPrompt(const Intent &intent, const QString &prompt)
{
    if (prompt.isEmpty())
        return intent;
    for (const auto &s : intent.card.suggestions) {
        if (s.prompt == prompt)
            return intent;
    }
    Intent result = intent;
    result.card.suggestions.push_back(askSuggestion(askLabel(prompt), prompt));
    // The old option list is cut off and written anew from the extended card; merely appending
    // would leave two lists in the summary. A summary without a list is kept whole.
    const int cut = intent.summary.indexOf(kOptionsMarker);
    result.summary = (cut < 0 ? intent.summary : intent.summary.left(cut)) + optionsTail(result.card);
    return result;
}

// The longest keyword found in the text wins, and on equal length the earlier group, as the
// comparison is strict. For "妈妈的护照" a group with "妈妈的护照" beats one with "护照". The minimum of 2
// also rules out empty keywords, which every text contains.
std::optional<int> bestMatch(const QString &text, const QList<QStringList> &groups)
{
    std::optional<int> best;
    qsizetype bestLength = 0;
    for (int g = 0; g < groups.size(); ++g) {
        for (const QString &keyword : groups[g]) {
            if (keyword.size() >= 2 && text.contains(keyword) && keyword.size() > bestLength) {
                best = g;
                bestLength = keyword.size();
            }
        }
    }
    return best;
}

Intent documentIntent(DataStore &store, const Document &doc, std::optional<qint64> selfId, const Day &today,
                      const QString &source)
{
    // The user's own documents carry the self person's number; they are shown without owner.
    if (isDocumentForPerson(doc, selfId))
        return document(doc, today, source, nullptr, false);
    // A person number that no longer leads to a person gives a null owner, passed on as orphaned.
    // The document must have a personId here, as it is dereferenced unchecked.
    const auto owner = store.person(*doc.personId());
    return document(doc, today, source, owner.get(), !owner);
}

std::optional<Intent> namedRecordIntent(DataStore &store, const QString &text, std::optional<qint64> selfId,
                                        const Day &today, const QString &source)
{
    const auto docs = store.all<Document>();
    const QList<std::shared_ptr<Person>> people = peopleExcludingSelf(store.all<Person>(), selfId);
    const auto reminders = store.openReminders();
    // Groups are laid out as documents, then people, then reminders, and the index is decoded
    // below in the same order; both must change together. The order also settles ties in
    // bestMatch, documents first.
    QList<QStringList> groups;
    for (const auto &doc : docs)
        groups << QStringList{doc->name()};
    for (const auto &person : people)
        groups << QStringList{person->name(), person->relation()};
    for (const auto &reminder : reminders)
        groups << QStringList{reminder->title()};
    const auto index = bestMatch(text, groups);
    if (!index)
        return std::nullopt;
    qsizetype i = *index;
    if (i < docs.size())
        return documentIntent(store, *docs.at(i), selfId, today, source);
    // The subtraction in the condition also prepares the last line. With 3 documents and 2 people,
    // index 4 becomes 1, the second person; index 5 becomes 2, which is past the people, and 2 - 2
    // = 0 is the first reminder.
    if ((i -= docs.size()) < people.size())
        return person(*people.at(i), today, source);
    return reminder(*reminders.at(i - people.size()), today, source);
}

// Gives nothing, and appends nothing, when the conversation cannot be created. The title is cut
// from the line without its tap prefix, which would otherwise use up much of the 24 characters.
std::optional<qint64> storeConversation(DataStore &store, const Intent &intent)
{
    ConversationCore &core = store.conversations();
    const auto conversation = core.createConversation(leadingCharacters(stripCardTapPrefix(intent.line), 24));
    if (!conversation)
        return std::nullopt;
    // Both messages share this one time, so it cannot tell them apart; the tapped line is appended
    // before its card to keep them in reading order.
    const QDateTime now = QDateTime::currentDateTime();
    StoredMessage line;
    line.conversationId = *conversation;
    line.setKind(MessageRole::intent);
    line.content = intent.line;
    line.createdAt = now;
    core.append(line);
    StoredMessage card;
    card.conversationId = *conversation;
    card.setKind(MessageRole::card);
    card.content = intent.summary;
    card.cardJSON = intent.card.jsonText();
    card.createdAt = now;
    core.append(card);
    return conversation;
}

} // namespace IntentCards

namespace {
// Group 1 captures the source; the whole match includes the space after the bracket. The pattern
// is built on first use and then reused.
const QRegularExpression &tapPrefix()
{
    static const QRegularExpression pattern(QStringLiteral("^\\[用户从(.{1,6})点开\\] "));
    return pattern;
}
} // namespace

// "[用户从首页点开] 护照 3 天后到期" becomes "护照 3 天后到期"; a line without the prefix comes back unchanged.
QString stripCardTapPrefix(const QString &line)
{
    const auto match = tapPrefix().match(line);
    return match.hasMatch() ? line.mid(match.capturedLength(0)) : line;
}

// Gives "首页" for the same line, and nothing for one that does not start with the prefix.
std::optional<QString> cardTapSource(const QString &line)
{
    const auto match = tapPrefix().match(line);
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1);
}
