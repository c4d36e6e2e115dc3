/*
 * Checks how private person records are matched with family records, raised as inbox questions and
 * then merged or declined. The rule tests call free functions on people that never enter a store,
 * while the fixture tests run FamilyMerges over a DataStore and a FamilyLocal. There check() finds
 * pairs, remembers them in "mergeAsked" and "seenPeople" and adds an inbox item keyed by both
 * uids, which merge(), decline() or dismissStale() later dismisses. People are named by uid in
 * those lists and keys, but documents and plans refer to them by numeric id, so a merge has to
 * handle both.
 */
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "FamilyLocal.h"
#include "FamilyMerges.h"
#include "InboxScreenModel.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QSignalSpy>
#include <gtest/gtest.h>
#include <sqlite3.h>

namespace {

// Without arguments this is a person with no known birthday. Each part is optional on its own,
// because the rules treat a date without a year differently from a full one.
struct Birth
{
    std::optional<int> year, month, day;
    bool lunar = false;
};

std::shared_ptr<Person> makePerson(qint64 id, const QString &uid, const QString &name, const QString &scope,
                                   const QString &realName = {}, const Birth &birth = {})
{
    // The Person constructor takes month and day before year, while Birth lists the year first, so
    // the parts are rearranged here. Swapping them would compile without complaint, since all
    // three are optional integers.
    auto p = std::make_shared<Person>(id, name, QString(), birth.month, birth.day, birth.year, QString(), QString(),
                                      QDateTime(), QString(), QString(), QString(), QString(), birth.lunar, realName);
    p->setUid(uid);
    p->setScope(scope);
    return p;
}

// Keeps the order of the pairs, so comparing the result also checks how the pairs were sorted. A
// key is the private uid, a bar and the family uid, as in "p1|fA".
QStringList keysOf(const QList<MergePair> &pairs)
{
    QStringList out;
    for (const auto &pair : pairs)
        out << pair.key();
    return out;
}

// Builds long stored lists without going through the code under test: jsonList(3, "u") gives
// ["u0","u1","u2"].
QString jsonList(qsizetype count, const QString &prefix)
{
    QJsonArray array;
    for (qsizetype i = 0; i < count; ++i)
        array.append(prefix + QString::number(i));
    return QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact));
}

class FamilyMergesTest : public OndravaTest
{
protected:
    // With a null state FamilyLocal works on the defaults alone, so these tests need no migration
    // and can plant list texts directly with local.set().
    FamilyMergesTest() : store(DataStore::inMemory()), local(appDefaults(), nullptr) {}

    std::shared_ptr<Person> add(qint64 id, const QString &uid, const QString &name, const QString &scope,
                                const QString &realName = {}, const Birth &birth = {})
    {
        auto p = makePerson(id, uid, name, scope, realName, birth);
        // The record is inserted but not saved. check() finds it all the same; tests that need a
        // context without open changes call save() themselves.
        store->context().insert(p);
        return p;
    }
    std::shared_ptr<InboxItem> item(const QString &dedupeKey)
    {
        return store->inboxItem(dedupeKey);
    }
    // Answered questions stay in the store with their dismissed flag set, so counting all items
    // would not show whether one is still open.
    QList<std::shared_ptr<InboxItem>> openItems()
    {
        return store->all<InboxItem>(InboxItem::q(InboxItem::f_dismissed) == false);
    }

    // A test may put another store here, but only before it builds FamilyMerges, which is handed
    // *store and would be left with the destroyed one.
    std::unique_ptr<DataStore> store;
    FamilyLocal local;
};

} // namespace

// Equal legal names are enough by themselves. Otherwise the display names must match and both
// sides need the same year, month, day and calendar. Names are compared trimmed and without regard
// to case, so " Li ZHANG\n" equals "li zhang". Different legal names do not veto a match by name
// and birthday, and empty names match nothing even when the birthdays agree.
TEST(FamilyMergeRules, SamePersonByLegalNameOrByNameAndFullBirthday)
{
    const Birth born{1960, 3, 5};
    const struct {
        const char *what;
        // The order matters to the callers: p is the private side and f the family side, matching
        // the two halves of a pair key.
        std::shared_ptr<Person> p, f;
        bool same;
    } cases[] = {
        {"legal names match, folded", makePerson(1, "p", "妈", "personal", " Li ZHANG\n"),
         makePerson(2, "f", "别的", "family", "li zhang"), true},
        {"same name without birthdays", makePerson(1, "p", "妈妈", "personal"), makePerson(2, "f", "妈妈", "family"),
         false},
        {"same name, folded, same birthday", makePerson(1, "p", "  Mum ", "personal", {}, born),
         makePerson(2, "f", "mum", "family", {}, born), true},
        {"same name, one lunar", makePerson(1, "p", "妈妈", "personal", {}, born),
         makePerson(2, "f", "妈妈", "family", {}, {1960, 3, 5, true}), false},
        {"same name, no year", makePerson(1, "p", "妈妈", "personal", {}, {std::nullopt, 3, 5}),
         makePerson(2, "f", "妈妈", "family", {}, {std::nullopt, 3, 5}), false},
        {"same name, other day", makePerson(1, "p", "妈妈", "personal", {}, born),
         makePerson(2, "f", "妈妈", "family", {}, {1960, 3, 6}), false},
        {"legal names differ, names and birthday match", makePerson(1, "p", "妈妈", "personal", "张丽", born),
         makePerson(2, "f", "妈妈", "family", "王丽", born), true},
        {"both names empty", makePerson(1, "p", " ", "personal", "", born),
         makePerson(2, "f", " ", "family", "", born), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(isSamePerson(*c.p, *c.f), c.same) << c.what;
}

TEST(FamilyMergeRules, DetectionLeavesOutSelfDeclinedMergedAndSorts)
{
    const QList<std::shared_ptr<Person>> people{
        makePerson(1, "p2", "x", "personal", "张丽"),
        makePerson(2, "fB", "y", "family", "张丽"),
        makePerson(3, "p1", "z", "Family", "张丽"),    // scope must be exactly "family": a private one
        makePerson(4, "fA", "w", "family", "张丽"),
        makePerson(5, "self", "v", "family", "张丽"),  // the user's own family record
        makePerson(6, "gone", "u", "personal", "张丽"), // already merged
        makePerson(7, "fC", "t", "family", "别人"),
    };
    // The self record and the merged uid "gone" drop out, leaving p1 and p2 against fA and fB.
    // Pairs are sorted by family uid first and private uid second, so p2|fA comes before p1|fB.
    EXPECT_EQ(keysOf(detectMergePairs(people, QStringLiteral("self"), {}, {"gone"})),
              (QStringList{"p1|fA", "p2|fA", "p1|fB", "p2|fB"}));
    // Without a self uid that record is an ordinary family person, and "gone" is back too. Three
    // private and three family records make nine pairs, less the two declined ones: seven.
    EXPECT_EQ(keysOf(detectMergePairs(people, std::nullopt, {"p1|fA", "p2|fB"}, {})),
              (QStringList{"gone|fA", "p2|fA", "gone|fB", "p1|fB", "gone|self", "p1|self", "p2|self"}));
    // The last argument limits the family side to the given uids. fA is left out although it
    // matches, and fC is allowed but has another legal name.
    EXPECT_EQ(keysOf(detectMergePairs(people, QStringLiteral("self"), {}, {"gone"}, QSet<QString>{"fB", "fC"})),
              (QStringList{"p1|fB", "p2|fB"}));
}

TEST(FamilyMergeRules, FillMissingDetails)
{
    // A function rather than a shared object, because filling changes the target and each case
    // must start from one without details.
    const auto base = [] {
        return makePerson(1, "t", "妈妈", "family");
    };
    // setUp may edit both records, but check sees only the target. changed is the expected return
    // value, which must be false when nothing was copied.
    struct Case
    {
        const char *what;
        std::function<void(Person &target, Person &source)> setUp;
        std::function<void(const Person &target)> check;
        bool changed;
    };
    const Case cases[] = {
        {"empty phone filled as is, a set one kept",
         [](Person &t, Person &s) {
             // Blanks decide whether a target text counts as empty, but they are not stripped from
             // what is copied.
             s.setPhone(" 123 ");
             s.setAddress("上海");
             t.setAddress("北京");
         },
         [](const Person &t) {
             EXPECT_EQ(t.phone(), u" 123 ");
             EXPECT_EQ(t.address(), u"北京");
         },
         true},
        {"blank target text counts as empty",
         [](Person &t, Person &s) {
             t.setNote("  ");
             s.setNote("备注");
         },
         [](const Person &t) { EXPECT_EQ(t.note(), u"备注"); }, true},
        {"names, relation and scope stay",
         [](Person &t, Person &s) {
             // The target's name is emptied to show that even a missing name is not taken over,
             // and that such a difference does not count as a change.
             t.setName("");
             s.setName("妈");
             s.setRelation("母亲");
             s.setScope("personal");
         },
         [](const Person &t) {
             EXPECT_EQ(t.name(), QString());
             EXPECT_EQ(t.relation(), QString());
             EXPECT_EQ(t.scope(), u"family");
         },
         false},
        {"height only when missing",
         [](Person &t, Person &s) {
             t.setHeightCm(160.0);
             s.setHeightCm(170.0);
         },
         [](const Person &t) { EXPECT_EQ(t.heightCm(), 160.0); }, false},
        {"a birthday the target lacks comes whole, a missing year too",
         [](Person &t, Person &s) {
             // A lone year is not a birthday. Keeping 1950 beside the source's 8/15 would make a
             // date that neither record held, so the target's year is cleared and the month, day
             // and calendar come over together.
             t.setBirthYear(1950);
             s.setBirthMonth(8);
             s.setBirthDay(15);
             s.setLunarBirthday(true);
         },
         [](const Person &t) {
             EXPECT_EQ(t.birthYear(), std::nullopt);
             EXPECT_EQ(t.birthMonth(), 8);
             EXPECT_EQ(t.birthDay(), 15);
             EXPECT_TRUE(t.lunarBirthday());
         },
         true},
        {"the year joins a matching month and day",
         [](Person &t, Person &s) {
             // Month, day and calendar agree on both sides, so 1960 can only complete the same
             // date.
             t.setBirthMonth(3), t.setBirthDay(5);
             s.setBirthYear(1960), s.setBirthMonth(3), s.setBirthDay(5);
         },
         [](const Person &t) { EXPECT_EQ(t.birthYear(), 1960); }, true},
        {"no year from another day",
         [](Person &t, Person &s) {
             // The 5th and the 6th may be two different birthdays, so 1960 is not borrowed and the
             // target stays as it was.
             t.setBirthMonth(3), t.setBirthDay(5);
             s.setBirthYear(1960), s.setBirthMonth(3), s.setBirthDay(6);
         },
         [](const Person &t) {
             EXPECT_EQ(t.birthYear(), std::nullopt);
             EXPECT_EQ(t.birthDay(), 5);
         },
         false},
        {"no year from the other calendar",
         [](Person &t, Person &s) {
             // 3/5 in the lunar calendar is another day than 3/5 in the solar one, so equal
             // numbers are not enough to share the year.
             t.setBirthMonth(3), t.setBirthDay(5);
             s.setBirthYear(1960), s.setBirthMonth(3), s.setBirthDay(5), s.setLunarBirthday(true);
         },
         [](const Person &t) { EXPECT_EQ(t.birthYear(), std::nullopt); }, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        auto target = base();
        auto source = makePerson(2, "s", "source", "personal");
        c.setUp(*target, *source);
        EXPECT_EQ(fillMissingDetails(*target, *source), c.changed);
        c.check(*target);
    }
}

TEST(FamilyMergeRules, DeclinedListsReadTolerantlyAndGrowOnce)
{
    // Absent text, broken JSON and a top level that is not an array all decode to no value. In an
    // array the strings are kept and the rest is skipped: [1,"a|b",null,["x"]] gives a|b. This is
    // looser than the string sets of FamilyLocal, where one wrong element empties the result.
    const struct {
        std::optional<QString> stored;
        std::optional<QStringList> decoded;
        // The stored order is kept, a new pair goes last and a known one is not repeated. The
        // slash in "p/1" must be written as it is, not escaped as some JSON writers do.
        QString added; // after adding "p/1|f"
    } cases[] = {
        {std::nullopt, std::nullopt, R"(["p/1|f"])"},
        {QStringLiteral("not json"), std::nullopt, R"(["p/1|f"])"},
        {QStringLiteral(R"({"a":1})"), std::nullopt, R"(["p/1|f"])"},
        {QStringLiteral(R"("p/1|f")"), std::nullopt, R"(["p/1|f"])"},
        {QStringLiteral(R"([1,"a|b",null,["x"]])"), QStringList{"a|b"}, R"(["a|b","p/1|f"])"},
        {QStringLiteral(R"(["p/1|f","a|b"])"), QStringList{"p/1|f", "a|b"}, R"(["p/1|f","a|b"])"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.stored.value_or("(none)").toStdString());
        EXPECT_EQ(decodeStringList(c.stored), c.decoded);
        EXPECT_EQ(addDeclinedPair(c.stored, "p/1", "f"), c.added);
    }
    // A very long list is read whole and the pair appended at its end.
    const QString big = jsonList(50'000, "k");
    const auto decoded = decodeStringList(addDeclinedPair(big, "p", "f"));
    // A fatal check, because the lines below dereference the optional.
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->size(), 50'001);
    EXPECT_EQ(decoded->last(), u"p|f");
}

TEST_F(FamilyMergesTest, CheckAsksOncePerNewFamilyPersonAndPair)
{
    // Only p-mum has a counterpart at first, through the legal name. p-dad waits for a family
    // record that is added further down, and f-other matches nobody.
    add(1, "p-mum", "妈妈", "personal", "张丽");
    add(2, "p-dad", "爸爸", "personal", "王强");
    const auto famMum = add(3, "f-mum", "老妈", "family", "张丽");
    add(4, "f-other", "姑姑", "family");
    ASSERT_TRUE(store->save());
    FamilyMerges merges(*store, local);
    QSignalSpy spy(&merges, &FamilyMerges::askedChanged);

    // No "seenPeople" yet: every family person is examined.
    EXPECT_EQ(keysOf(merges.check()), QStringList{"p-mum|f-mum"});
    EXPECT_EQ(spy.count(), 1);
    EXPECT_EQ(merges.asked(), QSet<QString>{"p-mum|f-mum"});
    EXPECT_EQ(local.get("mergeAsked"), R"(["p-mum|f-mum"])");
    // f-other is marked as seen although it raised no question; being examined is what counts, not
    // being matched.
    EXPECT_EQ(local.get("seenPeople"), R"(["f-mum","f-other"])");
    const auto question = item("family_merge:p-mum|f-mum");
    ASSERT_TRUE(question);
    EXPECT_EQ(question->kind(), u"family_merge");
    // The item refers to the family person by numeric id; the uids of both sides are found in its
    // dedupe key.
    EXPECT_EQ(question->refId(), famMum->id());
    EXPECT_EQ(question->body(), QString());
    EXPECT_FALSE(question->read() || question->dismissed());
    EXPECT_EQ(keysOf(merges.pending(store->all<Person>(), store->profileValues())), QStringList{"p-mum|f-mum"});

    // A second check asks nothing; a private record added later for a seen person raises nothing.
    add(5, "p-aunt", "姑姑", "personal", "", {});
    // This record matches f-mum by legal name, so only the entry in "seenPeople" keeps a second
    // question about f-mum away.
    add(6, "p-mum2", "mum", "personal", "张丽");
    EXPECT_TRUE(merges.check().isEmpty());
    EXPECT_EQ(store->all<InboxItem>().size(), 1);
    EXPECT_EQ(spy.count(), 1);

    // A new family person is examined once.
    add(7, "f-dad", "老爸", "family", "王强");
    // p-dad is an old record, but f-dad is unseen, so their pair is found now. The pair of f-mum
    // is not reported again.
    EXPECT_EQ(keysOf(merges.check()), QStringList{"p-dad|f-dad"});
    EXPECT_EQ(local.get("seenPeople"), R"(["f-dad","f-mum","f-other"])");
    EXPECT_EQ(store->all<InboxItem>().size(), 2);
}

TEST_F(FamilyMergesTest, UnreadableStoredListsCountAsEmpty)
{
    add(1, "p", "妈妈", "personal", "张丽");
    add(2, "f", "老妈", "family", "张丽");
    const struct {
        const char *what;
        QString stored;
    } bad[] = {{"not json", "[oops"}, {"an object", R"({"f":1})"}, {"a number inside", R"(["f",1])"},
               {"a nested array", R"([["f"]])"}};
    for (const auto &c : bad) {
        SCOPED_TRACE(c.what);
        // Each round starts without the item of the round before, which has the same dedupe key.
        // The lists are stored before FamilyMerges is built, because it keeps its own copy of the
        // asked pairs.
        store->deleteAll<InboxItem>();
        local.set("seenPeople", c.stored);
        local.set("mergeAsked", c.stored);
        local.set("mergedPrivate", QStringLiteral(R"(["p",2])")); // unreadable: "p" is not merged
        FamilyMerges merges(*store, local);
        EXPECT_TRUE(merges.asked().isEmpty());
        EXPECT_EQ(keysOf(merges.check()), QStringList{"p|f"}) << "every family person is new again";
        EXPECT_EQ(local.get("seenPeople"), R"(["f"])");
        EXPECT_TRUE(item("family_merge:p|f"));
    }
    // A long list of other uids is read whole.
    local.set("seenPeople", jsonList(20'000, "u"));
    local.set("mergeAsked", jsonList(20'000, "a|"));
    FamilyMerges merges(*store, local);
    EXPECT_EQ(merges.asked().size(), 20'000);
    EXPECT_EQ(keysOf(merges.check()), QStringList{"p|f"});
    // The 20,000 planted uids survive and "f" joins them; a list cut short on reading would lose
    // entries when written back.
    EXPECT_EQ(local.stringSet("seenPeople").size(), 20'001);
}

TEST_F(FamilyMergesTest, TheSelfPersonAndDeclinedOrMergedPairsRaiseNoQuestion)
{
    add(1, "p1", "我", "personal", "王明");
    add(2, "self", "我", "family", "王明");
    add(3, "p2", "妈妈", "personal", "张丽");
    add(4, "f2", "妈妈", "family", "张丽");
    add(5, "p3", "爸爸", "personal", "王强");
    add(6, "f3", "爸爸", "family", "王强");
    // All three pairs match by legal name, and each is held back by a different list: p1|self by
    // the self uid, p3|f3 by the merged list and p2|f2 by the declined pairs. The declined pairs
    // live in the store's profile, the other two in FamilyLocal.
    local.set("selfPersonUid", QStringLiteral("self"));
    local.set("mergedPrivate", QStringLiteral(R"(["p3"])"));
    store->setProfile("family_merge_no", R"(["p2|f2"])");
    FamilyMerges merges(*store, local);
    EXPECT_TRUE(merges.check().isEmpty());
    EXPECT_TRUE(store->all<InboxItem>().isEmpty());
    EXPECT_EQ(merges.declined(), QSet<QString>{"p2|f2"});
}

TEST_F(FamilyMergesTest, MergeMovesDocumentsAndPlansAndFoldsThePrivateRecord)
{
    const auto priv = add(1, "p", "妈妈", "personal", "张丽");
    // For the relation the private word wins over the family one, unlike the city, where the
    // family value is kept. fillMissingDetails leaves relations alone, so a merge has to carry
    // this over separately.
    priv->setRelation(" 母亲 ");
    priv->setPhone("138");
    priv->setCity("上海");
    const auto fam = add(2, "f", "老妈", "family", "张丽");
    fam->setRelation("妈妈");
    fam->setCity("北京");
    const auto other = add(3, "o", "别人", "personal");
    // The last argument is the person id. This document belongs to the private record 1 and must
    // follow the merge to 2, while the next one has no person and must stay that way.
    auto doc = std::make_shared<Document>(10, "身份证", "妈妈的身份证", "", "", std::nullopt, std::nullopt, "",
                                          std::nullopt, QDateTime(), QDateTime(), 1);
    auto ownDoc = std::make_shared<Document>(11, "护照", "护照", "", "", std::nullopt, std::nullopt, "", std::nullopt,
                                             QDateTime(), QDateTime(), std::nullopt);
    // For plans the fifth argument is the person id: this one moves from 1 to 2, and the other
    // belongs to person 3 and stays.
    auto plan = std::make_shared<PlanRecord>(20, "iou", "借款", "{}", 1, false);
    auto otherPlan = std::make_shared<PlanRecord>(21, "iou", "别人的", "{}", 3, false);
    for (const auto &record : std::initializer_list<std::shared_ptr<PersistentRecord>>{doc, ownDoc, plan, otherPlan})
        store->context().insert(record);
    ASSERT_TRUE(store->save());
    FamilyMerges merges(*store, local);
    merges.check();
    ASSERT_TRUE(item("family_merge:p|f"));

    EXPECT_TRUE(merges.merge("p", "f"));
    EXPECT_FALSE(store->first<Person>(Person::q(Person::f_uid) == QStringLiteral("p")));
    EXPECT_EQ(store->document(10)->personId(), 2);
    EXPECT_EQ(store->document(11)->personId(), std::nullopt);
    EXPECT_EQ(store->all<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == 20).value(0)->personId(), 2);
    EXPECT_EQ(store->all<PlanRecord>(PlanRecord::q(PlanRecord::f_id) == 21).value(0)->personId(), 3);
    EXPECT_EQ(fam->relation(), u"母亲") << "the user's own word, trimmed";
    EXPECT_EQ(fam->phone(), u"138");
    EXPECT_EQ(fam->city(), u"北京");
    // Recorded so that detection leaves this uid out from now on.
    EXPECT_EQ(local.get("mergedPrivate"), R"(["p"])");
    EXPECT_TRUE(item("family_merge:p|f")->dismissed());
    EXPECT_FALSE(store->context().hasChanges()) << "saved";
    (void)other;

    // Nothing left to merge: no change but the merged list.
    EXPECT_FALSE(merges.merge("p", "f"));
    EXPECT_FALSE(merges.merge("o", "missing"));
    EXPECT_FALSE(merges.merge("f", "f")) << "the private side must not be a family record";
    // Calls that return false still note the private uid, so "f" and "o" join "p". The list is a
    // sorted set, so the repeated "p" appears once.
    EXPECT_EQ(local.get("mergedPrivate"), R"(["f","o","p"])");
    EXPECT_TRUE(store->first<Person>(Person::q(Person::f_uid) == QStringLiteral("o")));
}

TEST_F(FamilyMergesTest, AFailedMergeTakesEverythingBackAndKeepsEarlierChanges)
{
    // The store has to be a file here, so that a second SQLite connection can reach the same
    // database.
    const QString path = env.path("merge.store");
    QString error;
    store = DataStore::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    add(1, "p", "妈妈", "personal", "张丽")->setPhone("138");
    const auto fam = add(2, "f", "老妈", "family", "张丽");
    store->context().insert(std::make_shared<Document>(10, "身份证", "证", "", "", std::nullopt, std::nullopt, "",
                                                       std::nullopt, QDateTime(), QDateTime(), 1));
    ASSERT_TRUE(store->save());
    FamilyMerges merges(*store, local);
    merges.check();

    sqlite3 *db = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &db), SQLITE_OK);
    // The trigger refuses deletes on Person and nothing else, so the setup above is unaffected and
    // the merge fails when the private record is to be removed. It is part of the database schema
    // and stays in force after this connection closes.
    ASSERT_EQ(sqlite3_exec(db, "CREATE TRIGGER refuse BEFORE DELETE ON \"Person\" BEGIN SELECT RAISE(ABORT, 'refused'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    sqlite3_close(db);

    // An unrelated unsaved edit is not the merge's to take back.
    fam->setNote("刚写的");
    EXPECT_THROW(merges.merge("p", "f"), MergeSaveError);
    EXPECT_TRUE(store->first<Person>(Person::q(Person::f_uid) == QStringLiteral("p")));
    EXPECT_EQ(store->document(10)->personId(), 1);
    EXPECT_EQ(fam->phone(), QString());
    EXPECT_EQ(fam->note(), u"刚写的");
    // Nothing is left unsaved although the note survived, so the earlier edit has to be saved
    // apart from the merge's own changes. Rolling back everything at once would lose it.
    EXPECT_FALSE(store->context().hasChanges());
    // An entry here would hide "p" from later detection while its record still exists.
    EXPECT_EQ(local.get("mergedPrivate"), std::nullopt);
    EXPECT_FALSE(item("family_merge:p|f")->dismissed()) << "the question stays open";

    const LanguageOverride chinese(QStringLiteral("zh"));
    QStringList toasts;
    int changed = 0;
    // answerMerge turns the exception into a toast that carries the database's own message, and it
    // must not call the changed callback when the merge failed.
    answerMerge(merges, {"p", "f"}, true, [&] { ++changed; }, [&](const QString &text) { toasts << text; });
    // Fatal, because toasts[0] is read next and would be out of range in an empty list.
    ASSERT_EQ(toasts.size(), 1);
    EXPECT_TRUE(toasts[0].startsWith(u"没有成功：")) << toasts[0].toStdString();
    EXPECT_TRUE(toasts[0].contains(u"refused")) << toasts[0].toStdString();
    EXPECT_EQ(changed, 0);
}

TEST_F(FamilyMergesTest, DeclineIsWrittenOnceAndDismissesTheQuestion)
{
    add(1, "p", "妈妈", "personal", "张丽");
    add(2, "f", "老妈", "family", "张丽");
    // The planted list holds a number and a key with a slash. Writing the new pair drops the 7,
    // keeps a/b|c unescaped and in front, and puts p|f last.
    store->setProfile("family_merge_no", R"([7,"a/b|c"])");
    FamilyMerges merges(*store, local);
    merges.check();
    merges.decline("p", "f");
    EXPECT_EQ(store->profileValues().value("family_merge_no"), R"(["a/b|c","p|f"])");
    EXPECT_TRUE(item("family_merge:p|f")->dismissed());
    EXPECT_TRUE(merges.pending(store->all<Person>(), store->profileValues()).isEmpty());
    // A repeated answer must leave the stored list unchanged, without a second p|f.
    merges.decline("p", "f");
    EXPECT_EQ(store->profileValues().value("family_merge_no"), R"(["a/b|c","p|f"])");
}

TEST_F(FamilyMergesTest, QuestionsLeaveWhenTheirRecordsChange)
{
    const auto priv = add(1, "p", "妈妈", "personal", "张丽");
    add(2, "f", "老妈", "family", "张丽");
    add(3, "p2", "姨", "personal", "张美");
    const auto fam2 = add(4, "f2", "姨妈", "family", "张美");
    FamilyMerges merges(*store, local);
    merges.check();
    EXPECT_EQ(openItems().size(), 2);
    // The two questions go stale in different ways. Here 张莉 no longer equals 张丽, and the display
    // names differ as well, so no rule matches; the other pair loses its family record.
    priv->setRealName("张莉");   // no longer the same person
    store->context().remove(fam2); // deleted
    ASSERT_TRUE(store->save());
    merges.dismissStale();
    EXPECT_TRUE(openItems().isEmpty());

    // A reload of the asked list tells only on a change.
    QSignalSpy spy(&merges, &FamilyMerges::askedChanged);
    // The stored list still equals the copy in memory, so no signal is due. Once the key is
    // removed, the reload finds an empty set in place of the two asked pairs and signals once.
    // Dismissing stale questions does not by itself forget that they were asked.
    merges.reloadAsked();
    EXPECT_EQ(spy.count(), 0);
    local.set("mergeAsked", std::nullopt);
    merges.reloadAsked();
    EXPECT_EQ(spy.count(), 1);
    EXPECT_TRUE(merges.asked().isEmpty());
}

TEST_F(FamilyMergesTest, TheInboxAnswersTheQuestion)
{
    add(1, "p", "妈妈", "personal", "张丽");
    add(2, "f", "老妈", "family", "张丽");
    add(3, "p2", "姨", "personal", "张美");
    add(4, "f2", "姨妈", "family", "张美");
    FamilyMerges merges(*store, local);
    merges.check();
    const LanguageOverride chinese(QStringLiteral("zh"));
    QStringList toasts;
    int familyChanged = 0;
    InboxDeps environment;
    const auto toast = [&](const QString &text) { toasts << text; };
    const auto changed = [&] { ++familyChanged; };
    // Accepting passes both callbacks on, so answerMerge reports its own outcome. decline() takes
    // no callbacks, so the toast for a declined pair has to come from the model through
    // environment.toast.
    environment.answerMerge = [&](const MergePair &pair) { answerMerge(merges, pair, true, changed, toast); };
    environment.decline = [&](const MergePair &pair) { merges.decline(pair.privateUid, pair.familyUid); };
    environment.familyChanged = changed;
    environment.toast = toast;
    // Built last and so destroyed first, while the objects that the callbacks capture by reference
    // are still alive.
    InboxScreenModel inbox(store.get(), nullptr, environment);
    inbox.setActive(true);
    ASSERT_EQ(inbox.items()->count(), 2);

    // The model is given only the item's id and has to work out the pair of uids before it can
    // call the callbacks.
    inbox.acceptMerge(item("family_merge:p|f")->id());
    inbox.declineMerge(item("family_merge:p2|f2")->id());
    EXPECT_EQ(toasts, (QStringList{"已合并", "好的，不再问"}));
    EXPECT_EQ(familyChanged, 2);
    EXPECT_FALSE(store->first<Person>(Person::q(Person::f_uid) == QStringLiteral("p")));
    EXPECT_EQ(store->profileValues().value("family_merge_no"), R"(["p2|f2"])");
    // The list is read again before counting, so the zero reflects the dismissed flags in the
    // store.
    inbox.refresh();
    EXPECT_EQ(inbox.items()->count(), 0) << "both questions dismissed";
}
