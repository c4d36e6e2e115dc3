#include "AccessiblePress.h"
#include "AppLanguage.h"
#include "ConversationCore.h"
#include "Eventually.h"
#include "DataStore.h"
#include "GlobalSearch.h"
#include "GlobalSearchIndex.h"
#include "GlobalSearchModel.h"
#include "TestSelfPerson.h"
#include "QmlTestHelpers.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <sqlite3.h>

namespace {

const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000000);

class GlobalSearchTest : public OndravaTest
{
protected:
    LanguageOverride chinese{u"zh"_qs};
    std::unique_ptr<DataStore> store = DataStore::inMemory();

    void document(qint64 id, const QString &name, std::optional<qint64> person = {}, const QString &note = {},
                  const QString &number = {}, std::optional<qint64> expiry = {})
    {
        store->context().insert(std::make_shared<Document>(id, u"passport"_qs, name, number, QString(), std::nullopt,
                                                           expiry, note, std::nullopt, created, created, person));
    }
    void person(qint64 id, const QString &name, const QString &relation, const QString &note = {})
    {
        store->context().insert(std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt,
                                                         QString(), note, created, QString(), QString(), QString(),
                                                         QString(), false, QString()));
    }
    // A store in a file, where the index is built on a worker: d1 房租合同 and p2 方舟.
    void openFileWithADocumentAndAPerson()
    {
        QString error;
        store = DataStore::open(env.path(u"Ondrava.store"_qs), &error);
        ASSERT_TRUE(store) << error.toStdString();
        document(1, u"房租合同"_qs);
        person(2, u"方舟"_qs, u"朋友"_qs);
        ASSERT_TRUE(store->save());
    }
    QStringList ids(const QList<SearchHit> &hits)
    {
        QStringList list;
        for (const SearchHit &hit : hits)
            list << QStringLiteral("%1:%2").arg(hit.id).arg(hit.rank);
        return list;
    }
};

} // namespace

TEST_F(GlobalSearchTest, ScoresNamesAboveExtrasAndTheUsersOwnDocumentsFirst)
{
    person(1, u"李红"_qs, u"妈妈"_qs);
    person(2, u"王五"_qs, u"父母"_qs);
    person(3, u"张三"_qs, u"朋友"_qs, u"hz 的同事"_qs);
    person(9, u"我"_qs, QString());
    document(10, u"护照"_qs, 1, {}, u"E12345678"_qs, Day::make(2026, 3, 5)->dayNumber());
    document(11, u"护照"_qs, 2);
    document(12, u"王五护照"_qs, 2);
    document(13, u"护照"_qs);    // nobody's
    document(14, u"护照"_qs, 9); // the user's own
    store->save();

    const QList<SearchHit> hits = GlobalSearch::gatherHits(u" hz "_qs, *store, 8, 9);
    // Own and ownerless documents get the bonus; the owned ones keep store order among equals.
    EXPECT_EQ(ids(hits).join(u','), "d13:16,d14:16,d10:15,d11:15,d12:15,p3:1");
    auto title = [&](const QString &id) {
        for (const SearchHit &hit : hits)
            if (hit.id == id)
                return hit.title;
        return QString();
    };
    EXPECT_EQ(title(u"d10"_qs), "妈妈的护照");
    EXPECT_EQ(title(u"d11"_qs), "王五的护照");
    EXPECT_EQ(title(u"d12"_qs), "王五护照");
    for (const SearchHit &hit : hits) {
        EXPECT_FALSE(hit.subtitle.contains(u"E12345678"_qs));
        if (hit.id == u"d10") {
            EXPECT_TRUE(hit.subtitle.endsWith(u"到期 2026-03-05"_qs)) << hit.subtitle.toStdString();
        }
    }
    EXPECT_EQ(std::get<Route>(hits.first().target), Route::numbered(Route::Case::doc, 13));

    EXPECT_EQ(GlobalSearch::hitScore({u"护照"_qs}, u"hz"_qs, {}, u"hz"_qs), 15);
    EXPECT_EQ(GlobalSearch::hitScore({QString(), u"Visual Studio Code"_qs}, u"vscode"_qs, {}, u"vscode"_qs), 11);
    EXPECT_FALSE(GlobalSearch::hitScore({}, u"x"_qs, {u"abc"_qs}, u"x"_qs));
}

TEST_F(GlobalSearchTest, KeepsSectionOrderCutsEachAndEndsWithTheAskRow)
{
    for (int i = 0; i < 9; ++i)
        document(100 + i, u"体检报告"_qs, std::nullopt, QString());
    document(200, u"别的"_qs, std::nullopt, u"体检那天"_qs);
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    auto &c = store->context();
    c.insert(std::make_shared<Reminder>(300, u"体检"_qs, QString(), today.adding(-40).dayNumber(), u"MONTHLY"_qs, false,
                                        540, created));
    c.insert(std::make_shared<Reminder>(301, u"体检复查"_qs, QString(), today.dayNumber(), QString(), true, std::nullopt,
                                        created));
    c.insert(std::make_shared<Memory>(400, u"每年体检一次"_qs, u"health"_qs, 1, QString(), created, created));
    c.insert(std::make_shared<Memory>(401, u"护照放在抽屉"_qs, u"home"_qs, 1, QString(), created, created));
    c.insert(std::make_shared<Conversation>(500, u"体检"_qs, created, created));
    store->save();

    const QList<SearchHit> hits = GlobalSearch::hits(u"体检"_qs, *store, std::nullopt);
    QStringList sections;
    for (const SearchHit &hit : hits)
        if (sections.isEmpty() || sections.last() != hit.section)
            sections << hit.section;
    EXPECT_EQ(sections.join(u'|'), "档案|提醒|记忆|对话|");
    // Nine equal documents: the first eight in store order; the note-only match is cut.
    EXPECT_EQ(hits.at(0).id, "d100");
    EXPECT_EQ(hits.at(7).id, "d107");
    EXPECT_EQ(hits.at(8).id, "r300"); // the done one never shows
    EXPECT_FALSE(hits.at(8).subtitle.isEmpty());
    EXPECT_TRUE(hits.at(8).subtitle.endsWith(u"09:00"_qs)) << hits.at(8).subtitle.toStdString();
    EXPECT_EQ(hits.at(9).id, "m400");
    EXPECT_EQ(hits.last().id, "ask");
    EXPECT_EQ(hits.last().title, "问岚朵：体检");
    EXPECT_EQ(hits.last().target, SearchHit::Target(SearchHit::Ask{u"体检"_qs}));

    // Memories match by containment only; a blank query is no list at all.
    EXPECT_FALSE(ids(GlobalSearch::gatherHits(u"hz"_qs, *store, 8, std::nullopt)).join(u',').contains(u"m401"_qs));
    EXPECT_TRUE(GlobalSearch::hits(u" \n "_qs, *store, std::nullopt).isEmpty());
    EXPECT_EQ(GlobalSearch::hits(u"无此物"_qs, *store, std::nullopt).size(), 1);
}

TEST_F(GlobalSearchTest, TheViewMovesItsSelectionAndOpensTheAskRow)
{
    document(1, u"护照"_qs);
    document(2, u"户口本"_qs);
    store->save();
    QList<SearchHit> opened;
    GlobalSearchModel model({store.get(), &SelfPerson::none(), [&](const SearchHit &hit) { opened << hit; }});
    QSignalSpy closes(&model, &GlobalSearchModel::closeRequested);

    WarningCollector warnings;
    OffscreenScene scene("import QtQuick\nimport Ondrava.Launcher\nGlobalSearchView { floating: true }", QUrl(),
                         {{u"model"_qs, QVariant::fromValue<QObject *>(&model)}}, QSize(680, 520));
    ASSERT_TRUE(scene.errors.isEmpty()) << scene.errors.toStdString();
    QQuickItem *field = scene.find(u"search-field"_qs);
    ASSERT_TRUE(field);
    EXPECT_TRUE(field->hasActiveFocus());
    EXPECT_EQ(scene.find(u"search-hint"_qs)->property("text").toString(), "输入关键字，比如「护照」「妈妈」「hz」「体检」");

    QTest::keyClick(scene.window.get(), Qt::Key_H, Qt::NoModifier);
    scene.settle();
    ASSERT_EQ(model.count(), 3); // two documents and the ask row
    ASSERT_TRUE(scene.find(u"search-hit-ask"_qs));
    QTest::keyClick(scene.window.get(), Qt::Key_Down);
    QTest::keyClick(scene.window.get(), Qt::Key_Down);
    QTest::keyClick(scene.window.get(), Qt::Key_Down);
    EXPECT_EQ(model.selected(), 2); // stops at the ask row
    QTest::keyClick(scene.window.get(), Qt::Key_Up);
    EXPECT_EQ(model.selected(), 1);
    QTest::keyClick(scene.window.get(), Qt::Key_Z, Qt::NoModifier);
    EXPECT_EQ(model.query(), "hz");
    EXPECT_EQ(model.selected(), 0);
    QTest::keyClick(scene.window.get(), Qt::Key_Up);
    EXPECT_EQ(model.selected(), 0);

    // A store change refreshes the list; a selection move does not gather again.
    const int before = model.count(); // the type's name 护照 matches too
    document(3, u"黄纸"_qs);
    store->save();
    EXPECT_EQ(model.count(), before + 1);

    QSignalSpy viewCloses(scene.root, SIGNAL(closeRequested()));
    model.setSelected(model.count() - 1);
    QTest::keyClick(scene.window.get(), Qt::Key_Return);
    EXPECT_EQ(closes.count(), 1);
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().target, SearchHit::Target(SearchHit::Ask{u"hz"_qs}));

    QTest::keyClick(scene.window.get(), Qt::Key_Escape);
    EXPECT_EQ(viewCloses.count(), 2); // the host hears both the opening and Escape
    scene.settle();
    // A screen reader's press opens a row as a click does.
    EXPECT_TRUE(pressAccessibly(scene.find(u"search-hit-ask"_qs)));
    ASSERT_EQ(opened.size(), 2);
    EXPECT_EQ(opened.last().target, SearchHit::Target(SearchHit::Ask{u"hz"_qs}));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(GlobalSearchTest, TheKeptKeysFollowEverySaveAndTheUsersOwnRecord)
{
    document(1, u"房租合同"_qs);
    person(2, u"方舟"_qs, u"朋友"_qs);
    person(3, u"冯洲"_qs, u"同事"_qs);
    store->save();
    TestSelfPerson self;
    GlobalSearchModel model({store.get(), &self, {}});
    const auto shown = [&] {
        QStringList list;
        for (const SearchHit &hit : model.hits())
            list << hit.id;
        return list.join(u',');
    };
    model.setQuery(u"fz"_qs);
    EXPECT_EQ(shown(), "d1,p2,p3,ask");

    // Renamed, removed and new records: the list follows the save, and so does the next keystroke.
    store->document(1)->setName(u"水电账单"_qs);
    store->context().remove(store->person(3));
    store->context().insert(std::make_shared<Memory>(4, u"房子在 fz 路"_qs, u"home"_qs, 1, QString(), created, created));
    store->context().insert(std::make_shared<Conversation>(5, u"复诊"_qs, created, created));
    store->save();
    EXPECT_EQ(shown(), "p2,m4,c5,ask");
    model.setQuery(u"sd"_qs);
    EXPECT_EQ(shown(), "d1,ask");

    // The user's own record leaves the people without a save; their documents become the user's.
    document(6, u"方舟的驾照"_qs, 2);
    store->save();
    model.setQuery(u"fangzhou"_qs);
    EXPECT_EQ(ids(model.hits()).join(u','), "d6:16,p2:16,ask:0");
    self.person = 2;
    model.setQuery(u"fangzho"_qs);
    EXPECT_EQ(ids(model.hits()).join(u','), "d6:17,ask:0");
}

TEST_F(GlobalSearchTest, KeysMadeAheadGiveTheSameHitsEvenWhenASaveOutdatesThem)
{
    document(1, u"房租合同"_qs);
    person(2, u"方舟"_qs, u"朋友"_qs);
    store->save();
    GlobalSearchIndex index(*store);
    index.warm(std::nullopt);
    EXPECT_EQ(ids(index.gather(u"fz"_qs, 8, std::nullopt)).join(u','), "d1:16,p2:15");

    // Saved again while the keys are being made: the rebuilt sections make their own.
    store->document(1)->setName(u"复诊单"_qs);
    store->person(2)->setName(u"王芳"_qs);
    store->save();
    index.invalidate({Document::staticSchema().typeName});
    index.warm(std::nullopt);
    store->document(1)->setName(u"水电费"_qs);
    store->save();
    index.invalidate({Document::staticSchema().typeName});
    EXPECT_TRUE(index.gather(u"fz"_qs, 8, std::nullopt).isEmpty());
    EXPECT_EQ(ids(index.gather(u"sdf"_qs, 8, std::nullopt)).join(u','), "d1:16");
    EXPECT_EQ(ids(index.gather(u"wf"_qs, 8, std::nullopt)).join(u','), "p2:15");
}

// In a file the sections are built on a worker: a keystroke matches what is built so far, the
// list follows once a build is in, and a build that a later save outdated is not the one kept.
TEST_F(GlobalSearchTest, InAFileTheRecordsAreIndexedOnAWorkerAndFollowSaves)
{
    ASSERT_NO_FATAL_FAILURE(openFileWithADocumentAndAPerson());
    GlobalSearchModel model({store.get(), &SelfPerson::none(), {}});
    const auto shown = [&] {
        QStringList list;
        for (const SearchHit &hit : model.hits())
            list << hit.id;
        return list.join(u',');
    };
    model.setQuery(u"fz"_qs);
    ASSERT_EVENTUALLY_EQ(shown(), u"d1,p2,ask"_qs);

    // 复诊单 would still match "fz"; 水电费 does not.
    store->document(1)->setName(u"复诊单"_qs);
    ASSERT_TRUE(store->save());
    store->document(1)->setName(u"水电费"_qs);
    ASSERT_TRUE(store->save());
    ASSERT_EVENTUALLY_EQ(shown(), u"p2,ask"_qs);
    model.setQuery(u"sdf"_qs);
    EXPECT_EQ(shown(), u"d1,ask"_qs);
}

// The records' keys are held while a view shows the search: made when the floating panel shows,
// let go of once it is hidden, made again at the next showing, and what a save changed meanwhile
// is what the next search finds.
TEST_F(GlobalSearchTest, TheIndexIsHeldOnlyWhileAViewShowsTheSearch)
{
    ASSERT_NO_FATAL_FAILURE(openFileWithADocumentAndAPerson());
    GlobalSearchModel model({store.get(), &SelfPerson::none(), {}});
    model.setReleaseAfterHiddenMs(0);
    EXPECT_EQ(model.indexedCount(), 0);

    WarningCollector warnings;
    OffscreenScene scene("import QtQuick\nimport Ondrava.Launcher\nGlobalSearchView { floating: true }", QUrl(),
                         {{u"model"_qs, QVariant::fromValue<QObject *>(&model)}}, QSize(680, 520));
    ASSERT_TRUE(scene.errors.isEmpty()) << scene.errors.toStdString();
    ASSERT_EVENTUALLY_EQ(model.indexedCount(), 2);

    scene.window->hide();
    ASSERT_EVENTUALLY_EQ(model.indexedCount(), 0);
    person(3, u"冯洲"_qs, u"同事"_qs);
    ASSERT_TRUE(store->save());
    scene.window->show();
    ASSERT_EVENTUALLY_EQ(model.indexedCount(), 3);
    model.setQuery(u"fz"_qs);
    ASSERT_EVENTUALLY_EQ(model.count(), 4); // three records and the ask row
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// What was said in a conversation finds it: the user's words and the assistant's replies (not
// card events), below the conversations whose title matches, with the words shown.
TEST_F(GlobalSearchTest, ConversationsAreFoundByTheirMessagesWithTheMatchedWordsShown)
{
    ConversationCore &core = store->conversations();
    const auto say = [&](qint64 conversation, const QString &role, const QString &content) {
        StoredMessage message;
        message.conversationId = conversation;
        message.role = role;
        message.content = content;
        ASSERT_TRUE(core.append(message));
    };
    const qint64 trip = *core.createConversation(u"上海行程"_qs);
    const qint64 weekend = *core.createConversation(u"周末"_qs);
    const qint64 work = *core.createConversation(u"工作"_qs);
    const qint64 card = *core.createConversation(u"卡片"_qs);
    say(trip, u"user"_qs, u"订票"_qs);
    say(weekend, u"user"_qs, u"下个月想去上海看设计展，帮我记一下"_qs);
    say(work, u"assistant"_qs, u"**上海**的客户周三到。"_qs);
    say(card, u"event"_qs, u"[卡片操作] 用户把提醒「上海」标记为已完成"_qs);
    // Updated one after another, the last one latest.
    int minute = 0;
    for (const qint64 id : {trip, weekend, work, card})
        store->conversation(id)->setUpdatedAt(created.addSecs(60 * ++minute));
    ASSERT_TRUE(store->save());

    GlobalSearchModel model({store.get(), &SelfPerson::none(), {}});
    model.setQuery(u"上海"_qs);
    QStringList shown;
    for (const SearchHit &hit : model.hits())
        shown << hit.id + u'|' + hit.subtitle.section(u" · "_qs, 0, 0);
    EXPECT_EQ(shown.size(), 4) << shown.join(u'\n').toStdString();
    EXPECT_EQ(shown.value(0).section(u'|', 0, 0), QStringLiteral("c%1").arg(trip));
    // The newest conversation first among those found by their messages.
    EXPECT_EQ(shown.value(1), QStringLiteral("c%1|上海的客户周三到。").arg(work));
    EXPECT_EQ(shown.value(2), QStringLiteral("c%1|下个月想去上海看设计展，帮我记一下").arg(weekend));
    EXPECT_EQ(shown.value(3).section(u'|', 0, 0), u"ask"_qs);

    // A message sent while the search is open is found too.
    say(card, u"user"_qs, u"上海的酒店订好了吗"_qs);
    ASSERT_EQ(model.hits().size(), 5);
    EXPECT_EQ(model.hits().at(1).id, QStringLiteral("c%1").arg(card));
}

// A heavy user's messages in a store on disk: the words are searched by SQLite on a worker,
// so typing never waits for them, and the newest matches come back within moments.
TEST_F(GlobalSearchTest, ThreeHundredThousandMessagesAreSearchedOffTheGuiThread)
{
    QString error;
    const QString path = env.path(u"Ondrava.store"_qs);
    auto disk = DataStore::open(path, &error);
    ASSERT_TRUE(disk) << error.toStdString();
    QList<qint64> conversations;
    for (int i = 0; i < 100; ++i)
        conversations << *disk->conversations().createConversation(QStringLiteral("对话 %1").arg(i));
    {
        sqlite3 *db = nullptr;
        ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(db, "BEGIN", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_stmt *insert = nullptr;
        ASSERT_EQ(sqlite3_prepare_v2(db,
                                     "INSERT INTO \"MessageRecord\" (uid, id, conversationId, role, content, createdAt) "
                                     "VALUES (?, ?, ?, ?, ?, ?)",
                                     -1, &insert, nullptr),
                  SQLITE_OK);
        const QByteArray filler = u"今天的天气不错，我们聊聊工作和生活里的各种小事，顺便记一下明天要做的事情。"_qs.toUtf8();
        for (int i = 1; i <= 300000; ++i) {
            const QByteArray uid = QByteArray::number(i);
            const QByteArray content = i == 4242 ? u"我的护照放在书房的抽屉里"_qs.toUtf8() : filler;
            sqlite3_bind_text(insert, 1, uid.constData(), int(uid.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 2, 1000 + i);
            sqlite3_bind_int64(insert, 3, conversations.at(i % conversations.size()));
            sqlite3_bind_text(insert, 4, i % 2 ? "user" : "assistant", -1, SQLITE_STATIC);
            sqlite3_bind_text(insert, 5, content.constData(), int(content.size()), SQLITE_TRANSIENT);
            sqlite3_bind_int64(insert, 6, 1700000000000LL + i);
            ASSERT_EQ(sqlite3_step(insert), SQLITE_DONE);
            sqlite3_reset(insert);
        }
        sqlite3_finalize(insert);
        ASSERT_EQ(sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
    }

    GlobalSearchModel model({disk.get(), &SelfPerson::none(), {}});
    QElapsedTimer typing;
    typing.start();
    model.setQuery(u"抽屉"_qs);
    // The keystroke has its records at once; the messages' answer comes on its own.
    EXPECT_EQ(model.hits().size(), 1) << "the keystroke waited for the messages";
    ASSERT_EVENTUALLY(model.hits().size() == 2, 5000);
    EXPECT_LT(typing.elapsed(), 3000);
    EXPECT_EQ(model.hits().first().id, QStringLiteral("c%1").arg(conversations.at(4242 % conversations.size())));
    EXPECT_TRUE(model.hits().first().subtitle.startsWith(u"我的护照放在书房的抽屉里"_qs));
}
