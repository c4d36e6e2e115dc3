/*
 * Fills a DataStore with made-up records spread over a span of years, in amounts set by a
 * HeavyStoreScale. fillHeavyStore() goes through the kinds one after another, draws texts, amounts
 * and dates from one seeded Source, and hands the records to a Writer that saves in batches. Ids
 * are counted from 1 within each kind, so one record can point to another by number alone. The
 * draws form a single sequence, so adding, removing or moving one changes the data after it. Dates
 * are reckoned from the caller's `now` and move with it.
 */
#include "HeavyStore.h"

#include "DataStore.h"
#include "Records.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace {

const QStringList kPhrases = {
    QStringLiteral("今天下午开完会之后"), QStringLiteral("记得给妈妈打个电话"), QStringLiteral("周末想带孩子去公园"),
    QStringLiteral("这个月的房租已经交了"), QStringLiteral("医生说要多喝水少熬夜"), QStringLiteral("下周三要出差去上海"),
    QStringLiteral("帮我看看这份合同有没有问题"), QStringLiteral("最近睡得不太好"), QStringLiteral("晚饭吃了一碗面"),
    QStringLiteral("信用卡账单下周到期"), QStringLiteral("护照快要过期了"), QStringLiteral("想学一点摄影"),
    QStringLiteral("车子该保养了"), QStringLiteral("公司年会定在月底"), QStringLiteral("体检报告出来了"),
    QStringLiteral("老王的生日快到了"), QStringLiteral("股票又跌了一点"), QStringLiteral("准备换一台新电脑"),
};
const QStringList kCategories = {QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物"),
                                 QStringLiteral("居家"), QStringLiteral("娱乐"), QStringLiteral("医疗"),
                                 QStringLiteral("教育"), QStringLiteral("人情")};
const QStringList kDocTypes = {QStringLiteral("id_card"), QStringLiteral("passport"), QStringLiteral("driver_license"),
                               QStringLiteral("social_security"), QStringLiteral("vehicle_insurance"),
                               QStringLiteral("insurance"), QStringLiteral("visa"), QStringLiteral("other")};
const QStringList kRelations = {QStringLiteral("朋友"), QStringLiteral("同事"), QStringLiteral("同学"),
                                QStringLiteral("表哥"), QStringLiteral("姨妈"), QStringLiteral("邻居"),
                                QStringLiteral("客户"), QStringLiteral("老师")};
const QStringList kSurnames = {QStringLiteral("王"), QStringLiteral("李"), QStringLiteral("张"), QStringLiteral("刘"),
                               QStringLiteral("陈"), QStringLiteral("杨"), QStringLiteral("赵"), QStringLiteral("黄"),
                               QStringLiteral("周"), QStringLiteral("吴")};
const QStringList kGiven = {QStringLiteral("伟"), QStringLiteral("芳"), QStringLiteral("娜"), QStringLiteral("敏"),
                            QStringLiteral("静"), QStringLiteral("磊"), QStringLiteral("洋"), QStringLiteral("艳"),
                            QStringLiteral("杰"), QStringLiteral("涛"), QStringLiteral("明"), QStringLiteral("超")};
const QStringList kCities = {QStringLiteral("杭州"), QStringLiteral("上海"), QStringLiteral("北京"),
                             QStringLiteral("成都"), QStringLiteral("深圳")};

// Deterministic: one generator per store, seeded the same every time.
class Source
{
public:
    // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, so an empty range is no
    // division by zero and does not advance the generator.
    int below(int n) { return n <= 1 ? 0 : int(m_engine() % unsigned(n)); }
    // below(100) gives 0 to 99, so 0 percent never holds and 100 always does.
    bool chance(int percent) { return below(100) < percent; }
    // The list must not be empty: below(0) gives 0, and at(0) needs an element.
    const QString &pick(const QStringList &list) { return list.at(below(int(list.size()))); }
    QString text(int phrases)
    {
        QString out;
        for (int i = 0; i < phrases; ++i)
            out += pick(kPhrases) + (i + 1 < phrases ? QStringLiteral("，") : QStringLiteral("。"));
        return out;
    }
    // Phrases up to about `chars` characters, ending on a full stop.
    QString textOf(int chars)
    {
        // The length is checked before each phrase is added, so the text is never shorter than
        // `chars` and may run over by part of the last phrase.
        QString out;
        while (out.size() < chars)
            out += pick(kPhrases) + (out.size() + 12 < chars ? QStringLiteral("，") : QStringLiteral("。"));
        return out;
    }
    QString name() { return pick(kSurnames) + pick(kGiven) + (chance(50) ? pick(kGiven) : QString()); }

private:
    // The fixed seed makes each new Source start the same sequence; a second Source in one fill
    // would repeat the first one's draws.
    std::mt19937 m_engine{62};
};

// Saves every `every` inserts, so no save holds the whole store.
class Writer
{
public:
    // Tied to the Writer's lifetime, so the hold is released however the fill ends. The store must
    // outlive the Writer.
    explicit Writer(DataStore &store) : m_store(store) { m_store.context().holdSaves(); }
    ~Writer()
    {
        // Picks up what did not fill a batch: 12,000 inserts are saved at 5,000 and 10,000, and
        // the last 2,000 here.
        m_store.save();
        m_store.context().releaseSaves();
    }
    void insert(const std::shared_ptr<PersistentRecord> &record)
    {
        // A save may follow at once, so callers finish setting up a record before they insert it.
        m_store.context().insert(record);
        if (++m_pending >= 5'000) {
            m_store.save();
            m_pending = 0;
        }
    }

private:
    DataStore &m_store;
    int m_pending = 0;
};

// Rounds to the nearest whole number but never below 1, so a small factor leaves no kind empty:
// 0.3 becomes 1, 2.6 becomes 3.
int atLeastOne(double value)
{
    return std::max(1, int(std::lround(value)));
}

} // namespace

HeavyStoreScale HeavyStoreScale::scaled(double factor)
{
    const HeavyStoreScale full;
    HeavyStoreScale s;
    s.conversations = atLeastOne(full.conversations * factor);
    // Not scaled, and neither are the years: a factor of 0.1 gives a tenth of the conversations,
    // each as long as before and spread over the same span.
    s.messagesPerConversation = full.messagesPerConversation;
    s.expenses = atLeastOne(full.expenses * factor);
    s.expenseYears = full.expenseYears;
    s.notes = atLeastOne(full.notes * factor);
    s.documents = atLeastOne(full.documents * factor);
    s.people = atLeastOne(full.people * factor);
    s.reminders = atLeastOne(full.reminders * factor);
    s.health = atLeastOne(full.health * factor);
    s.meals = atLeastOne(full.meals * factor);
    s.moods = atLeastOne(full.moods * factor);
    s.memories = atLeastOne(full.memories * factor);
    s.goals = atLeastOne(full.goals * factor);
    s.plans = atLeastOne(full.plans * factor);
    s.assets = atLeastOne(full.assets * factor);
    s.inboxItems = atLeastOne(full.inboxItems * factor);
    s.actionLog = atLeastOne(full.actionLog * factor);
    return s;
}

HeavyStoreScale HeavyStoreScale::light()
{
    // Messages per conversation are not set below, so they keep their default; light() cuts the
    // number of conversations, not their length.
    HeavyStoreScale s;
    s.conversations = 20;
    s.expenses = 150;
    s.expenseYears = 1;
    s.notes = 40;
    s.documents = 15;
    s.people = 30;
    s.reminders = 40;
    s.health = 100;
    s.meals = 60;
    s.moods = 20;
    s.memories = 40;
    s.goals = 12;
    s.plans = 2;
    s.assets = 20;
    s.inboxItems = 30;
    s.actionLog = 100;
    return s;
}

void fillFreshStore(DataStore &store)
{
    // No Writer here: with so little to store, one save at the end does.
    store.setProfile(QStringLiteral("self_nickname"), QStringLiteral("小林"));
    store.seedDefaultCards(false);
    store.save();
}

void fillHeavyStore(DataStore &store, const HeavyStoreScale &scale, const QDateTime &now)
{
    Source r;
    const Day today = Day::fromLocal(now);
    // Despite the name of the field, this span places most kinds of record, not just expenses. One
    // year gives 365 days.
    const qint64 days = qint64(scale.expenseYears) * 365;
    // A moment `back` days before now, at a minute of the day.
    const auto before = [&](qint64 back) { return now.addSecs(-back * 86'400 - r.below(86'400)); };
    // Declared after the things it does not need and destroyed on return, which is when the last
    // batch is saved.
    Writer out(store);

    store.setProfile(QStringLiteral("self_nickname"), QStringLiteral("小林"));
    store.setProfile(QStringLiteral("self_real_name"), QStringLiteral("林晓"));
    store.setProfile(QStringLiteral("self_birthday"), QStringLiteral("1988-05-20"));
    store.setProfile(QStringLiteral("city"), QStringLiteral("杭州"));
    store.setProfile(QStringLiteral("occupation"), QStringLiteral("产品经理"));
    store.setProfile(QStringLiteral("height_cm"), QStringLiteral("172"));
    store.setProfile(QStringLiteral("allergies"), QStringLiteral("花生"));
    // Cards are placed in the order of the keys, from 0 for documents to 9 for assets.
    int position = 0;
    for (const char *key : {"documents", "birthdays", "finance", "mood", "health", "diet", "notes", "reminders",
                            "repayments", "assets"})
        out.insert(std::make_shared<UserCard>(QLatin1String(key), position++));

    // Runs on across conversations, so message ids stay unique over the whole store and rise with
    // the conversation's number.
    qint64 messageId = 0;
    for (int c = 1; c <= scale.conversations; ++c) {
        // Older conversations first, a day or so apart.
        const qint64 back = days - qint64(c) * days / std::max(1, scale.conversations);
        // before() takes off up to another day, so it gives a moment between `back` and `back` + 1
        // days ago. With 20 conversations over 365 days the first has a `back` of 365 - 18 = 347
        // and the last has 0, which is within the past 24 hours.
        QDateTime at = before(back);
        auto conversation = std::make_shared<Conversation>(c, r.text(1).left(14), at, at);
        for (int m = 0; m < scale.messagesPerConversation; ++m) {
            StoredMessage message;
            message.conversationId = c;
            message.createdAt = at;
            // Every ten messages follow one pattern: user at 0, 2, 4, 6 and 8, assistant at 1, 3,
            // 5 and 7, and a tool call at 9. Assistant texts run to 8 to 37 phrases against 1 to 3
            // for the user, so they make up most of the text.
            const int turn = m % 10;
            if (turn == 9) {
                message.role = QStringLiteral("tool");
                message.toolName = QStringLiteral("add_expense");
                message.toolCallId = QStringLiteral("call_%1_%2").arg(c).arg(m);
                message.toolArgs = QStringLiteral("{\"amount\":%1,\"category\":\"%2\"}").arg(r.below(500) + 1).arg(r.pick(kCategories));
                message.toolTitle = QStringLiteral("记一笔支出");
                // A few tool calls of the last conversations still wait for the user.
                message.toolStatus = c > scale.conversations - 3 && m == 9 ? QStringLiteral("pending") : QStringLiteral("auto");
                message.content = QStringLiteral("已记下");
            } else if (turn % 2 == 0) {
                message.role = QStringLiteral("user");
                message.content = r.text(1 + r.below(3));
            } else {
                message.role = QStringLiteral("assistant");
                message.content = r.text(8 + r.below(30));
            }
            out.insert(std::make_shared<MessageRecord>(message, ++messageId));
            // Each message comes 20 to 139 seconds after the one before, so times rise strictly
            // within a conversation.
            at = at.addSecs(20 + r.below(120));
        }
        // Set once the messages are made, because only then is the end time known; it lies one gap
        // past the last message. The messages could already carry the conversation's id, since
        // that is the loop counter.
        conversation->setUpdatedAt(at);
        out.insert(conversation);
    }

    for (int i = 1; i <= scale.expenses; ++i) {
        // Spreads the records evenly, oldest first, so ids rise as dates do. With 150 expenses
        // over 365 days, number 1 falls 149 * 365 / 150 = 362 days back and number 150 falls
        // today. The product is taken in 64 bits and divided last, which keeps the spacing even.
        // The loops below that compute `back` from the counter work the same way.
        const qint64 back = qint64(scale.expenses - i) * days / std::max(1, scale.expenses);
        const QDateTime at = before(back);
        // Amounts run from 1.00 to 300.99, never zero.
        out.insert(std::make_shared<ExpenseRecord>(i, double(r.below(30'000)) / 100.0 + 1, r.pick(kCategories),
                                                   r.chance(40) ? r.text(1) : QString(), today.adding(-back), at));
    }

    for (int i = 1; i <= scale.notes; ++i) {
        // Unlike expenses, notes fall at random in the span, so their ids do not follow their
        // dates.
        const QDateTime at = before(r.below(int(days)));
        // 200 to 3,000 characters: a note is kept for what it says at length.
        out.insert(std::make_shared<Note>(i, r.text(1).left(12), r.textOf(200 + r.below(2'801)), QString(), r.chance(1), at,
                                          at));
    }

    for (int i = 1; i <= scale.people; ++i) {
        // Drawn once for both month and day, so a person has both or neither; the year is drawn
        // apart from them. Days stop at 28, so each one exists in every month, February included.
        const bool birthday = r.chance(80);
        auto person = std::make_shared<Person>(
            i, r.name(), r.pick(kRelations), birthday ? std::optional<int>(1 + r.below(12)) : std::nullopt,
            birthday ? std::optional<int>(1 + r.below(28)) : std::nullopt,
            r.chance(60) ? std::optional<int>(1950 + r.below(60)) : std::nullopt, QStringLiteral("1380000%1").arg(i, 4, 10, QLatin1Char('0')),
            r.chance(30) ? r.text(1) : QString(), before(r.below(int(days))), QString(), QString(),
            r.chance(10) ? QStringLiteral("海鲜") : QString(), QString(), r.chance(5), QString());
        // Set before the insert, which may save the person right away.
        if (r.chance(40))
            person->setCity(r.pick(kCities));
        out.insert(person);
    }

    for (int i = 1; i <= scale.documents; ++i) {
        // Expiries from eight years ago to ten years ahead: about a third have run out.
        const qint64 expiry = today.adding(-8 * 365 + r.below(18 * 365)).dayNumber();
        const QString type = r.pick(kDocTypes);
        const QDateTime at = before(r.below(int(days)));
        // People are inserted before documents, and the owner is drawn from 1 to their number, so
        // it names a person who exists. Without the check for zero people, below(0) would give
        // owner 1, who does not.
        const std::optional<qint64> owner =
            r.chance(60) && scale.people > 0 ? std::optional<qint64>(1 + r.below(scale.people)) : std::nullopt;
        // The expiry is drawn above even for the one in ten that goes without it.
        out.insert(std::make_shared<Document>(i, type, QStringLiteral("证件 %1").arg(i), QStringLiteral("E%1").arg(10'000'000 + i),
                                              QString(), std::nullopt, r.chance(90) ? std::optional<qint64>(expiry) : std::nullopt,
                                              QString(), std::nullopt, at, at, owner));
    }

    for (int i = 1; i <= scale.reminders; ++i) {
        // Most lie in the past and were done; the newest ones are open, a few repeat.
        const qint64 back = qint64(scale.reminders - i) * days / std::max(1, scale.reminders) - 30;
        // The 30 taken off `back` moves the newest reminders into the future. With 40 over 365
        // days, number 36 gets 36 - 30 = 6 days ago, while number 37 gets 27 - 30 = -3, three days
        // ahead, and is open. Of the past ones about 3 in 100 stay open as overdue.
        const bool open = back < 0 || r.chance(3);
        const QString rule = r.chance(5) ? QStringLiteral("MONTHLY") : r.chance(2) ? QStringLiteral("YEARLY") : QStringLiteral("NONE");
        // Creation is clamped to at least three days ago, since a negative `back` would put it in
        // the future.
        out.insert(std::make_shared<Reminder>(i, r.text(1).left(10), r.chance(20) ? r.text(1) : QString(),
                                              today.adding(-back).dayNumber(), rule, !open,
                                              r.chance(60) ? std::optional<int>(r.below(24 * 60)) : std::nullopt,
                                              before(std::max<qint64>(back, 0) + 3)));
    }

    const QStringList kinds = {QStringLiteral("weight"), QStringLiteral("blood_pressure"), QStringLiteral("heart_rate"),
                               QStringLiteral("steps"), QStringLiteral("sleep")};
    for (int i = 1; i <= scale.health; ++i) {
        const qint64 back = qint64(scale.health - i) * days / std::max(1, scale.health);
        // The kinds take turns, so each has one record in five, spread over the whole span. Number
        // 1 is blood pressure and number 5 is weight, because 5 % 5 is 0.
        const QString &kind = kinds.at(i % kinds.size());
        // Each kind gets its own range: weight 65 to 74.9, blood pressure 110 to 139, heart rate
        // 60 to 99, steps 2,000 to 13,999 and sleep 5 to 8.9. Blood pressure also gets a second
        // value of 70 to 89, which stays below the first.
        const double value = kind == u"weight" ? 65 + r.below(100) / 10.0
                           : kind == u"blood_pressure" ? 110 + r.below(30)
                           : kind == u"heart_rate" ? 60 + r.below(40)
                           : kind == u"steps" ? 2'000 + r.below(12'000) : 5 + r.below(40) / 10.0;
        out.insert(std::make_shared<HealthRecord>(i, kind, value,
                                                  kind == u"blood_pressure" ? std::optional<double>(70 + r.below(20)) : std::nullopt,
                                                  QString(), QString(), before(back)));
    }

    const QStringList mealTypes = {QStringLiteral("breakfast"), QStringLiteral("lunch"), QStringLiteral("dinner")};
    for (int i = 1; i <= scale.meals; ++i) {
        const qint64 back = qint64(scale.meals - i) * days / std::max(1, scale.meals);
        // The meal types take turns by id, so three meals in a row cover all three; the time of
        // day is random and does not follow the type.
        out.insert(std::make_shared<Meal>(i, r.text(1).left(8), 200 + r.below(800), mealTypes.at(i % 3), std::nullopt,
                                          today.adding(-back), before(back)));
    }

    for (int i = 1; i <= scale.moods; ++i) {
        const qint64 back = qint64(scale.moods - i) * days / std::max(1, scale.moods);
        // The score runs from 1 to 5.
        out.insert(std::make_shared<MoodRecord>(i, 1 + r.below(5), r.chance(50) ? r.text(1) : QString(),
                                                today.adding(-back), before(back)));
    }

    for (int i = 1; i <= scale.memories; ++i) {
        // One moment serves as both times, so no memory looks edited after it was made.
        const QDateTime at = before(r.below(int(days)));
        out.insert(std::make_shared<Memory>(i, r.text(1 + r.below(2)), QStringLiteral("preference"), 1 + r.below(5),
                                            QStringLiteral("chat"), at, at));
    }

    qint64 stepId = 0;
    for (int i = 1; i <= scale.goals; ++i) {
        // Decides the goal's status and its steps together, so the two agree.
        const bool active = r.chance(40);
        out.insert(std::make_shared<Goal>(i, r.text(1).left(10), r.text(1), active ? QStringLiteral("active") : QStringLiteral("done"),
                                          today.adding(r.below(365)), before(r.below(int(days)))));
        // Steps 0 and 1 are done in every goal; the other three are open when the goal is active,
        // and a finished goal has no open step. Step ids run on across goals, so goal 2 has steps
        // 6 to 10.
        for (int p = 0; p < 5; ++p)
            out.insert(std::make_shared<GoalStep>(++stepId, i, p, r.text(1).left(10), QString(),
                                                  std::optional<Day>(today.adding(-30 + r.below(120))), !active || p < 2));
    }

    for (int i = 1; i <= scale.plans; ++i) {
        // Starts at most 1,094 days ago, while the months below are at least 120, so no loan has
        // run its course yet.
        const Day first = today.adding(-r.below(3 * 365));
        const QString params = QStringLiteral("{\"principal\":%1,\"months\":%2,\"rate\":\"4.35\",\"firstDate\":\"%3\","
                                              "\"method\":\"equal_payment\"}")
                                   .arg(10'000'000 + r.below(90'000'000))
                                   .arg(120 + r.below(240))
                                   .arg(first.description());
        out.insert(std::make_shared<PlanRecord>(i, QStringLiteral("loan"), QStringLiteral("贷款 %1").arg(i), params,
                                                std::nullopt, false));
    }

    qint64 fieldId = 0;
    for (int i = 1; i <= scale.assets; ++i) {
        auto asset = std::make_shared<AssetRecord>(i, QStringLiteral("账号 %1").arg(i));
        const QDateTime at = before(r.below(int(days)));
        // Both times are set before the insert, as the record is built from id and name alone.
        asset->setCreatedAt(at);
        asset->setUpdatedAt(at);
        out.insert(asset);
        // Each asset gets two fields with ids from one running count: asset i has 2i - 1 and 2i.
        out.insert(std::make_shared<AssetFieldRecord>(++fieldId, i, QStringLiteral("用户名"), QStringLiteral("user%1").arg(i),
                                                      QStringLiteral("text")));
        out.insert(std::make_shared<AssetFieldRecord>(++fieldId, i, QStringLiteral("网址"),
                                                      QStringLiteral("https://example.com/%1").arg(i), QStringLiteral("url")));
    }

    const QStringList inboxKinds = {QStringLiteral("reminder"), QStringLiteral("document"), QStringLiteral("birthday"),
                                    QStringLiteral("suggestion"), QStringLiteral("care")};
    for (int i = 1; i <= scale.inboxItems; ++i) {
        const qint64 back = qint64(scale.inboxItems - i) * days / std::max(1, scale.inboxItems);
        // Half of them still listed; the older ones long read.
        const bool listed = i > scale.inboxItems / 2;
        // The older half gets both flags. The newer half never gets the second, and gets the first
        // nine times in ten, so about one in ten of them stands out as unread. With 30 items,
        // numbers 16 to 30 are the newer half. The key holds the id, so no two items share one.
        out.insert(std::make_shared<InboxItem>(i, QStringLiteral("heavy:%1").arg(i), inboxKinds.at(i % inboxKinds.size()),
                                               r.text(1).left(16), r.text(1), 0, r.text(1), !listed || r.chance(90), !listed,
                                               before(back)));
    }

    for (int i = 1; i <= scale.actionLog; ++i) {
        // The conversation is drawn from 1 to their number, so the entry points to one that was
        // made above.
        ActionLog action{QStringLiteral("add_expense"), QStringLiteral("记一笔支出"), QStringLiteral("{}"),
                         QStringLiteral("已记下"), QStringLiteral("auto"), 1 + r.below(std::max(1, scale.conversations))};
        auto record = std::make_shared<ActionLogRecord>(i, action);
        // The action itself carries no time, so it is set on the record, before the insert.
        record->setAt(before(qint64(scale.actionLog - i) * days / std::max(1, scale.actionLog)));
        out.insert(record);
    }
}
