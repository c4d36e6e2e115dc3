/*
 * Drives the chat view model through taps on card buttons and suggestion chips, then checks four
 * places: the records in the store, the card JSON kept with its message, the message rows of the
 * conversation, and the toasts shown. Cards get in either as an intent, which opens a conversation
 * of its own, or as a tool row written straight to the store. A successful tap changes a record
 * and, for most kinds of action, adds an event line; a chip also marks its card as spent. Failures
 * must leave the stored card usable. Both clocks are pinned to 2025-03-05, so the expected dates
 * are literal.
 */
#include "TestClock.h"
#include "AgentFixture.h"
#include "TestToasts.h"
#include "AppLanguage.h"
#include "CardActions.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "IntentCards.h"
#include "RecordCardActions.h"
#include "RecordNumbers.h"

#include <QJsonDocument>
#include <QTest>
#include "Eventually.h"
#include "SaveCounter.h"

using chatcard::CardAction;
using chatcard::Suggestion;

// Card buttons and suggestions in the chat, over an in-memory store and the fake model service.
class ChatCardActionsTest : public AgentTest
{
protected:
    // The view model is built in the body, after the members are constructed, because its
    // dependencies hold the addresses of the store, the toasts and the clocks.
    ChatCardActionsTest()
    {
        ChatDeps env;
        env.runner = runner.get();
        env.store = &store;
        env.aiConsent = [] { return true; };
        env.toasts = &toasts;
        env.clock = &clock;
        RecordCardActions::Deps hooks;
        hooks.clock = &cardClock;
        env.cardActions = std::make_shared<RecordCardActions>(store, std::move(hooks));
        vm = std::make_unique<ChatViewModel>(env);
    }

    // A conversation holding one "card" row, opened in the chat; returns the row.
    StoredMessage openCard(const chatcard::ChatCard &card)
    {
        // The line becomes the "intent" row and the card the "card" row after it, so the last
        // message is the one whose id the tests tap. Each call opens another conversation; a test
        // that needs its id must read it from the view model afterwards.
        IntentCards::Intent intent;
        intent.line = QStringLiteral("[用户从首页点开] ") + card.title;
        intent.card = card;
        intent.summary = QStringLiteral("[栖语展示了卡片] ") + card.title;
        vm->sendIntent(intent);
        return vm->messages().last();
    }

    // Stores a card the way a tool result carries it, in the fixture's own conversation and with
    // no intent row before it. That conversation then holds one message, so the first event line
    // makes it two.
    StoredMessage toolCard(const chatcard::ChatCard &card)
    {
        StoredMessage m;
        m.conversationId = conversation;
        m.role = QStringLiteral("tool");
        m.toolName = QStringLiteral("create_reminder");
        m.cardJSON = card.jsonText();
        m.createdAt = QDateTime::currentDateTime();
        // The card calls address a message by its id, so the returned copy has to carry the one
        // the store gave it. The copy does not follow later changes to the row.
        m.id = *store.conversations().append(m);
        vm->open(conversation);
        return m;
    }

    // Inserts the record and saves at once, so that the actions under test find it stored. The
    // returned number is what a card puts in its id to point at the record.
    qint64 addReminder(const QString &title, const Day &day, bool done = false)
    {
        const qint64 id = nextRecordNumber<Reminder>();
        store.context().insert(std::make_shared<Reminder>(id, title, QString(), day.dayNumber(), QStringLiteral("NONE"), done,
                                                          std::nullopt, QDateTime::currentDateTime()));
        store.save();
        return id;
    }

    // This save touches a plan, so planSaves counts it. A test that checks the counter has to take
    // its starting value after this call.
    qint64 addPlan()
    {
        const qint64 id = nextRecordNumber<PlanRecord>();
        store.context().insert(std::make_shared<PlanRecord>(id, QStringLiteral("loan"), QStringLiteral("房贷"),
                                                            QStringLiteral("{}"), std::nullopt, false));
        store.save();
        return id;
    }

    // Reads the card from the store, not from the view model, whose cards are refreshed against
    // the records and can differ. The row must exist and hold a decodable card, as both results
    // are dereferenced unchecked.
    chatcard::ChatCard storedCard(qint64 messageId) { return *chatcard::ChatCard::fromJSON(store.message(messageId)->cardJSON); }
    // Lists the roles in the order the store returns the messages, which lets a test check that a
    // line was added, or left out, at the right place.
    QStringList rolesOf(qint64 conv)
    {
        QStringList out;
        for (const auto &m : store.messages(conv))
            out << m.role;
        return out;
    }
    void waitForTurn() { ASSERT_EVENTUALLY(!vm->busy()); }

    // The expected toasts are the Chinese texts, so the language is fixed here and does not depend
    // on the machine's locale.
    LanguageOverride chinese{QStringLiteral("zh")};
    // Declared ahead of the clocks because members are initialized in declaration order and both
    // clocks are built from it.
    Day today{2025, 3, 5};
    const TestClock clock{today};
    // The cards' actions run at 10:00 of the day.
    const TestClock cardClock{today.localDate(10 * 60)};
    // The saves of plans, which the reminder scheduler follows.
    SaveCounter planSaves{store, DataStore::modelNames<PlanRecord, PlanEntryRecord>()};
    std::unique_ptr<ChatViewModel> vm;
    TestToasts toasts;
};

// The title and date match what the tests give addReminder. No time is set, so a time in an event
// line does not come from this card.
static chatcard::ChatCard reminderCard(qint64 id)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("reminder");
    card.id = id;
    card.title = QStringLiteral("交房租");
    card.date = QStringLiteral("2025-03-05");
    return card;
}

// Sets just the label and the kind. The tests add what the kind uses: a prompt for "ask", a date
// and title for "remind", a date for "snooze", a period for "paid".
static Suggestion chip(const QString &label, const QString &kind)
{
    Suggestion s;
    s.label = label;
    s.kind = kind;
    return s;
}

// Postpone moves 2025-03-05 to 2025-03-06 in the record and in the stored card alike; complete
// then marks the same record done. Each press adds one event row, so the conversation grows from
// one message to two and then three.
TEST_F(ChatCardActionsTest, ButtonsChangeTheRecordAndLeaveAnEventLine)
{
    const qint64 id = addReminder(QStringLiteral("交房租"), today);
    const StoredMessage row = toolCard(reminderCard(id));

    vm->performCardAction(row.id, QStringLiteral("postpone"));
    // Waits on the message count because a button's work may end on a later turn of the event
    // loop. The checks below rely on the event line being there.
    ASSERT_EVENTUALLY_EQ(store.messages(conversation).size(), 2);
    EXPECT_EQ(store.reminder(id)->day(), (Day{2025, 3, 6}));
    EXPECT_EQ(storedCard(row.id).date, QStringLiteral("2025-03-06"));
    EXPECT_EQ(store.messages(conversation).last().content,
              QStringLiteral("[卡片操作] 用户把提醒「交房租」（2025-03-05 09:00）推迟到 2025-03-06 09:00"));
    EXPECT_EQ(vm->messages().size(), 2); // reloaded

    // Takes the row afresh from the view model, since the local copy still holds the card from
    // before the postponement. It is the first message because event lines are appended after it.
    vm->performCardAction(vm->messages().first(), CardAction::complete);
    ASSERT_EVENTUALLY_EQ(store.messages(conversation).size(), 3);
    EXPECT_TRUE(store.reminder(id)->done());
    EXPECT_EQ(vm->cards().value(row.id).state, QStringLiteral("done"));
    EXPECT_EQ(vm->messageModel()->messages().last().role, QStringLiteral("event"));
}

// The record is removed behind the card's back, so the delete button has nothing to act on. The
// user gets a toast, and neither an event line nor a changed card is stored.
TEST_F(ChatCardActionsTest, AFailingButtonStoresNothing)
{
    const qint64 id = addReminder(QStringLiteral("交房租"), today);
    const StoredMessage row = toolCard(reminderCard(id));
    store.context().remove(store.reminder(id));
    store.save();
    // The view model works out card states when it loads the rows, so without a reload it would
    // not yet show the record as gone.
    vm->reload();
    // The refreshed card shows the record as gone; a button on the stored card still fails cleanly.
    EXPECT_EQ(vm->cards().value(row.id).state, QStringLiteral("deleted"));
    vm->performCardAction(row.id, QStringLiteral("delete"));
    ASSERT_EVENTUALLY_EQ(toasts.shown, QStringList{QStringLiteral("这条提醒已经不存在了")});
    EXPECT_EQ(store.messages(conversation).size(), 1);
    // The "deleted" state above belongs to the view model's refreshed copy; the JSON in the store
    // keeps the state it was written with.
    EXPECT_EQ(storedCard(row.id).state, QStringLiteral("active"));
    // Unknown action names and rows without a card do nothing.
    vm->performCardAction(row.id, QStringLiteral("Dial"));
    // No row has this id. The toast count stays at the one from the failed delete, which shows
    // that both calls were dropped silently.
    vm->performCardAction(row.id + 100, QStringLiteral("delete"));
    EXPECT_EQ(toasts.shown.size(), 1);
}

// While a reply runs, a button and a suggestion are both turned away with the same toast, and
// neither may touch the record or spend the card.
TEST_F(ChatCardActionsTest, CardsAreRefusedWhileAReplyRuns)
{
    const qint64 id = addReminder(QStringLiteral("交房租"), today);
    chatcard::ChatCard card = reminderCard(id);
    card.suggestions = {chip(QStringLiteral("帮我看看"), QStringLiteral("ask"))};
    const StoredMessage row = openCard(card);
    // The reply has to be queued before the message is sent, or the fake service would have
    // nothing to answer with.
    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好")}));
    vm->send(QStringLiteral("在吗"), {});
    ASSERT_TRUE(vm->busy());
    // No event loop turn passes between the busy check and these two calls, so both are sure to
    // arrive while the reply is still running.
    vm->performCardAction(row, CardAction::complete);
    vm->cardAction(row.id, 0, nullptr);
    EXPECT_EQ(toasts.shown, (QStringList{QStringLiteral("稍等，岚朵还在处理上一条消息"), QStringLiteral("稍等，岚朵还在处理上一条消息")}));
    // Checking after the reply has ended also shows that the refused taps were not kept and
    // carried out later.
    waitForTurn();
    EXPECT_FALSE(store.reminder(id)->done());
    EXPECT_FALSE(storedCard(row.id).suggestionsUsed);
}

// Spending applies to the whole card and not to the tapped chip alone: after chip 0 is used, chip
// 1 does nothing either.
TEST_F(ChatCardActionsTest, AskSendsThePromptOnceAndSpendsTheCard)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("note");
    card.title = QStringLiteral("周末计划");
    // The prompt differs from the label, so the check on the user's message tells which of the two
    // was sent.
    Suggestion ask = chip(QStringLiteral("帮我看看"), QStringLiteral("ask"));
    ask.prompt = QStringLiteral("帮我看看周末怎么安排");
    card.suggestions = {ask, chip(QStringLiteral("别的"), QStringLiteral("other"))};
    const StoredMessage row = openCard(card);
    const qint64 conv = *vm->conversationId();

    server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的")}));
    vm->cardAction(row.id, 0, nullptr);
    vm->cardAction(row.id, 1, nullptr); // the card is spent: ignored
    waitForTurn();
    EXPECT_TRUE(storedCard(row.id).suggestionsUsed);
    // "ask" leaves no event line: the user's message follows the card directly.
    EXPECT_EQ(rolesOf(conv), (QStringList{"intent", "card", "user", "assistant"}));
    EXPECT_EQ(store.messages(conv).at(2).content, QStringLiteral("帮我看看周末怎么安排"));
    // One request for two taps shows that the second one did not reach the model.
    EXPECT_EQ(server.requests().size(), 1);
}

// A date that cannot be read gives a toast and leaves the chip open for another try. The same chip
// then works with a readable date. No document 9 is stored, so a "remind" chip does not depend on
// the card's own record.
TEST_F(ChatCardActionsTest, RemindCreatesTheReminderOrKeepsTheCardUsable)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("document");
    card.id = 9;
    card.title = QStringLiteral("护照");
    Suggestion remind = chip(QStringLiteral("设个续办提醒"), QStringLiteral("remind"));
    remind.date = QStringLiteral("不是日期");
    remind.reminderTitle = QStringLiteral("续办护照");
    card.suggestions = {remind};
    StoredMessage row = openCard(card);
    const qint64 conv = *vm->conversationId();

    vm->cardAction(row.id, 0, nullptr);
    EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("提醒日期无效")});
    EXPECT_FALSE(storedCard(row.id).suggestionsUsed);
    EXPECT_TRUE(store.all<Reminder>().isEmpty());

    // The same chip with a readable date.
    card.suggestions[0].date = QStringLiteral("明天");
    // The card here is a local object. The change counts only once its JSON is in the stored row
    // and the view model has loaded that row again.
    row.cardJSON = card.jsonText();
    store.conversations().update(row);
    vm->reload();
    vm->cardAction(row.id, 0, nullptr);
    const auto reminders = store.all<Reminder>();
    ASSERT_EQ(reminders.size(), 1);
    EXPECT_EQ(reminders.first()->title(), QStringLiteral("续办护照"));
    // The word for tomorrow is resolved against the fixed day: 2025-03-05 plus one gives
    // 2025-03-06.
    EXPECT_EQ(reminders.first()->day(), (Day{2025, 3, 6}));
    EXPECT_EQ(toasts.last(), QStringLiteral("已设提醒：3月6日 续办护照"));
    EXPECT_TRUE(storedCard(row.id).suggestionsUsed);
    // The event line quotes the chip's date as it was written, while the toast above shows the
    // resolved day.
    EXPECT_EQ(store.messages(conv).last().content, QStringLiteral("[卡片操作] 用户在「护照」卡片上设了提醒「续办护照」（明天）"));
}

// The Chinese reminderTitle is replaced by an English title when the interface is English, with
// the person's name left as written. The date lies four days before the fixed day, and the
// reminder is created all the same.
TEST_F(ChatCardActionsTest, RemindersOfAnEnglishInterfaceGetEnglishTitles)
{
    // Overrides the fixture's Chinese for the length of this test.
    LanguageOverride english(QStringLiteral("en"));
    chatcard::ChatCard card;
    card.type = QStringLiteral("person");
    card.title = QStringLiteral("妈妈");
    Suggestion remind = chip(QStringLiteral("提醒我提前准备"), QStringLiteral("remind"));
    remind.date = QStringLiteral("2025-03-01");
    remind.reminderTitle = QStringLiteral("给妈妈准备生日礼物");
    card.suggestions = {remind};
    const StoredMessage row = openCard(card);
    vm->cardAction(row.id, 0, nullptr);
    ASSERT_EQ(store.all<Reminder>().size(), 1);
    EXPECT_EQ(store.all<Reminder>().first()->title(), QStringLiteral("Get a birthday gift for 妈妈"));
}

TEST_F(ChatCardActionsTest, EditOpensTheRecordAfterTheLine)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("document");
    card.id = 4;
    card.title = QStringLiteral("护照");
    card.suggestions = {chip(QStringLiteral("已续办·更新到期日"), QStringLiteral("edit"))};
    const StoredMessage row = openCard(card);
    std::optional<chatcard::ChatCard> opened;
    // The callback receives the card to open. It runs inside cardAction, so its result can be
    // checked right after the call without waiting.
    vm->cardAction(row.id, 0, [&](const chatcard::ChatCard &c) { opened = c; });
    ASSERT_TRUE(opened);
    EXPECT_EQ(opened->id, 4);
    EXPECT_EQ(store.messages(*vm->conversationId()).last().content,
              QStringLiteral("[卡片操作] 用户选择「已续办·更新到期日」，打开了「护照」的编辑页"));
}

// A snooze lasts at least until tomorrow. With today at 2025-03-05, a chip dated 03-04 is raised
// to 03-06, while one dated 03-15 stays as it is.
TEST_F(ChatCardActionsTest, RepaymentSuggestions)
{
    const qint64 plan = addPlan();
    chatcard::ChatCard card;
    card.type = QStringLiteral("plan");
    card.id = plan;
    card.title = QStringLiteral("房贷");
    Suggestion snooze = chip(QStringLiteral("明天再提醒"), QStringLiteral("snooze"));
    snooze.date = QStringLiteral("2025-03-04"); // yesterday: waits until tomorrow
    card.suggestions = {snooze};
    StoredMessage row = openCard(card);

    // Taken after addPlan, whose own save is already in the count, so the later check sees just
    // the snooze.
    const int saved = planSaves;
    vm->cardAction(row.id, 0, nullptr);
    auto entries = store.all<PlanEntryRecord>();
    ASSERT_EQ(entries.size(), 1);
    EXPECT_EQ(entries.first()->type(), QStringLiteral("snooze"));
    EXPECT_EQ(QJsonDocument::fromJson(entries.first()->data().toUtf8())["until"].toString(), QStringLiteral("2025-03-06"));
    EXPECT_EQ(toasts.last(), QStringLiteral("明天再提醒你"));
    // Exactly one save for the tap: the scheduler that follows these saves is woken once.
    EXPECT_EQ(planSaves, saved + 1);
    EXPECT_EQ(store.messages(*vm->conversationId()).last().content, QStringLiteral("[卡片操作] 用户选择明天再提醒「房贷」"));

    // A later day than tomorrow is kept.
    card.suggestions[0].date = QStringLiteral("2025-03-15");
    // The first card is spent, so the later date needs a card of its own.
    row = openCard(card);
    vm->cardAction(row.id, 0, nullptr);
    entries = store.all<PlanEntryRecord>();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(QJsonDocument::fromJson(entries.last()->data().toUtf8())["until"].toString(), QStringLiteral("2025-03-15"));

    // Paid twice for one period: the second says so and still spends the card.
    Suggestion paid = chip(QStringLiteral("已还"), QStringLiteral("paid"));
    paid.period = 3;
    card.suggestions = {paid};
    // Each tap gets a fresh card. A second tap on the same one would stop at the spent card and
    // would not reach the check for a period already paid.
    vm->cardAction(openCard(card).id, 0, nullptr);
    EXPECT_EQ(toasts.last(), QStringLiteral("已标记为已还"));
    row = openCard(card);
    // Counted after the card is opened, because opening adds rows itself. An equal count at the
    // end means the repeated payment wrote no event line.
    const int before = int(store.messages(*vm->conversationId()).size());
    vm->cardAction(row.id, 0, nullptr);
    EXPECT_EQ(toasts.last(), QStringLiteral("这一期已经记过了"));
    EXPECT_TRUE(storedCard(row.id).suggestionsUsed);
    EXPECT_EQ(int(store.messages(*vm->conversationId()).size()), before);
}

// A plan that cannot be found and a card without an id fail alike, with the general toast. The
// chip stays usable, and no event line or plan entry is written.
TEST_F(ChatCardActionsTest, AFailingPlanChangeLeavesTheSuggestionUsable)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("plan");
    card.id = 77; // no such plan
    card.title = QStringLiteral("房贷");
    Suggestion paid = chip(QStringLiteral("已还"), QStringLiteral("paid"));
    paid.period = 1;
    card.suggestions = {paid};
    const StoredMessage row = openCard(card);
    vm->cardAction(row.id, 0, nullptr);
    EXPECT_EQ(toasts.last(), QStringLiteral("操作失败"));
    EXPECT_FALSE(storedCard(row.id).suggestionsUsed);
    EXPECT_EQ(rolesOf(*vm->conversationId()), (QStringList{"intent", "card"}));
    EXPECT_TRUE(store.all<PlanEntryRecord>().isEmpty());

    card.id.reset();
    const StoredMessage noPlan = openCard(card);
    vm->cardAction(noPlan.id, 0, nullptr);
    EXPECT_EQ(toasts.last(), QStringLiteral("操作失败"));
    // No plan is added in this test, so the counter starts from zero and shows that neither failed
    // tap saved one.
    EXPECT_EQ(planSaves, 0);
}

// An intent that arrives during a reply stops that reply, keeps the text received so far in the
// old conversation, and opens a new one with the intent and card rows alone.
TEST_F(ChatCardActionsTest, IntentsOpenTheirOwnConversation)
{
    auto slow = FakeLLMServer::textStream({QStringLiteral("第一段"), QStringLiteral("第二段")}, {}, 120);
    // The pause holds back the second piece, so the reply is still running when the intent comes
    // in.
    slow.pauseMs = 100;
    server.enqueue(slow);
    vm->send(QStringLiteral("讲个故事"), {});
    // Some text must have arrived before the interruption, or there would be nothing for the old
    // conversation to keep.
    ASSERT_EVENTUALLY(!vm->streaming().isEmpty());
    const qint64 old = *vm->conversationId();

    chatcard::ChatCard card;
    card.type = QStringLiteral("document");
    card.title = QStringLiteral("护照");
    IntentCards::Intent intent{QStringLiteral("[用户从首页点开] 妈妈的护照 30 天后到期，还有些别的话要说一下的"), card,
                               QStringLiteral("[栖语展示了卡片] 护照")};
    vm->sendIntent(intent);
    EXPECT_FALSE(vm->busy());
    EXPECT_TRUE(vm->initialized());
    ASSERT_NE(*vm->conversationId(), old);
    EXPECT_EQ(rolesOf(*vm->conversationId()), (QStringList{"intent", "card"}));
    EXPECT_EQ(store.messages(*vm->conversationId()).at(1).cardJSON, card.jsonText());
    // The title is the intent's line without its bracketed prefix, cut to 24 characters. The line
    // has 25 after the prefix, so its last character is dropped.
    EXPECT_EQ(conversationTitle(store, *vm->conversationId()), QStringLiteral("妈妈的护照 30 天后到期，还有些别的话要说一下"));
    // The stopped reply keeps its text in the old conversation.
    EXPECT_TRUE(store.messages(old).last().content.startsWith(QStringLiteral("第一段")));
    // Cards are kept for the open conversation only.
    EXPECT_EQ(vm->cards().size(), 1);
    // The stopped turn winds down before the fixture goes.
    collect(runner->run([](Turn) -> QCoro::Task<> { co_return; }));
}

// The text is searched for stored names, and the longest match decides which record the card
// shows. A person can also be found by relation, while a name of a single character does not
// count.
TEST_F(ChatCardActionsTest, AskAboutCardFindsTheLongestNamedRecord)
{
    auto person = [&](const QString &name, const QString &relation) {
        store.context().insert(std::make_shared<Person>(nextRecordNumber<Person>(), name, relation, std::nullopt,
                                                        std::nullopt, std::nullopt, QString(), QString(),
                                                        QDateTime::currentDateTime(), QString(), QString(), QString(),
                                                        QString(), false, QString()));
    };
    store.context().insert(std::make_shared<Document>(nextRecordNumber<Document>(), QStringLiteral("passport"),
                                                      QStringLiteral("护照"), QString(), QString(), std::nullopt,
                                                      std::nullopt, QString(), std::nullopt, QDateTime::currentDateTime(),
                                                      QDateTime::currentDateTime(), std::nullopt));
    person(QStringLiteral("王小明"), QString());
    person(QStringLiteral("李梅"), QStringLiteral("妈妈"));
    person(QStringLiteral("猫"), QString());
    store.save();
    // What the navigator asks when a home card is tapped.
    auto askAboutCard = [&](const QString &text, const Day &day, const QString &source) {
        return IntentCards::namedRecordIntent(store, text, std::nullopt, day, source);
    };

    // Both the person's name, three characters, and the document's, two characters, occur in this
    // text, so the person wins.
    const auto picked = askAboutCard(QStringLiteral("王小明的护照放哪了"), today, QStringLiteral("首页"));
    ASSERT_TRUE(picked);
    EXPECT_EQ(picked->card.type, QStringLiteral("person"));
    EXPECT_EQ(picked->card.title, QStringLiteral("王小明"));
    // The person's own name is absent here; the match comes from the relation stored with that
    // person.
    const auto mother = askAboutCard(QStringLiteral("给妈妈打电话"), today, QStringLiteral("首页"));
    ASSERT_TRUE(mother);
    EXPECT_TRUE(mother->line.startsWith(QStringLiteral("[用户从首页点开] ")));
    const auto document = askAboutCard(QStringLiteral("护照"), today, QStringLiteral("首页"));
    ASSERT_TRUE(document);
    EXPECT_EQ(document->card.type, QStringLiteral("document"));
    // A person with this one-character name is stored, yet no intent comes back. The next text
    // names no record at all.
    EXPECT_FALSE(askAboutCard(QStringLiteral("猫在哪"), today, QStringLiteral("首页")));
    EXPECT_FALSE(askAboutCard(QStringLiteral("天气"), today, QStringLiteral("首页")));
}
