/*
 * Drives the family home's view models against the fixture and checks texts, row order, navigation
 * and the exact engine calls. A test fills the store and saves it, sets engine fields, builds a
 * model, acts on it and compares the recorded lists. For the slow operations it first takes the
 * family lock through holdLock, starts the operation, looks at the busy state, then releases the
 * lock and waits with ASSERT_EVENTUALLY. Expected texts are Chinese because the test class
 * overrides the language; a few tests switch to English in an inner scope.
 */
#include "FamilyHomeFakes.h"

#include "AppLanguage.h"
#include "CreateFamilyModel.h"
#include "Eventually.h"
#include "FamilyAddModel.h"
#include "FamilyMemberModel.h"
#include "FamilyRecords.h"
#include "JoinedFamilyModel.h"
#include "Note.h"
#include "PersonFamilyMenuModel.h"
#include "ProfileEntry.h"
#include "RenameFamilyModel.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// An index past the end gives an empty map, so a wrong row count shows up as a failed comparison
// rather than an out-of-range access.
QVariantMap at(const QVariantList &list, int index)
{
    return list.value(index).toMap();
}

// A row without the key contributes an empty string, so the result has as many entries as the
// list.
QStringList column(const QVariantList &list, const char *key)
{
    QStringList values;
    for (const QVariant &value : list)
        values << value.toMap().value(QString::fromLatin1(key)).toString();
    return values;
}

// Holds the family lock the way a family sync pass does, until `release`.
QCoro::Task<void> holdLock(AsyncLock *lock, bool *held)
{
    // On a free lock this completes without suspending, so `held` is true as soon as the call
    // returns, which the tests assert. Nothing here gives the lock back: the test must call
    // release. `held` must live until the lock was acquired.
    co_await lock->acquire();
    *held = true;
}

} // namespace

class FamilyHomeModelsTest : public OndravaTest
{
protected:
    // Declared before the fixture, so the language is already in force when the services are built
    // and is still in force when they are destroyed.
    LanguageOverride chinese{QStringLiteral("zh")};
    HomeFixture f;
};

TEST_F(FamilyHomeModelsTest, JoinedFamilyShowsMembersPeopleAndQuestions)
{
    // Two people share the name 妈妈: u1 belongs to the family and u2 is private. Only u1 may become
    // a row, and u2 is the private side of the merge question below.
    auto mom = f.addPerson(1, QStringLiteral("妈妈"), QStringLiteral("family"), QStringLiteral("妈妈"));
    f.addPerson(2, QStringLiteral("妈妈"), QStringLiteral("personal"), QStringLiteral("妈妈"));
    f.addPerson(3, QStringLiteral("老王"));
    f.addDocument(1, 1);
    f.addDocument(2, 1);
    f.addDocument(3, std::nullopt); // the user's own
    f.store->setProfile(QStringLiteral("self_nickname"), QStringLiteral("小熊"));
    ASSERT_TRUE(f.store->save());
    // The three members cover three cases: the user, one bound to a person of the store, and one
    // without a person.
    f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我")),
                           f.member(QStringLiteral("m-mom"), QStringLiteral("李梅"), mom->uid()),
                           f.member(QStringLiteral("m-new"), QStringLiteral("阿姨"))};
    f.engine.deviceList = {f.device(QStringLiteral("m-mom"), QStringLiteral("aa11")),
                           f.device(QStringLiteral("m-mom"), QStringLiteral("bb22")),
                           f.device(QStringLiteral("m-self"), QStringLiteral("cc33"))};
    // The private uid comes first, the family uid second. u404 is not in the store, so of these
    // two pairs one is left to ask about.
    f.engine.pairs = {{QStringLiteral("u2"), QStringLiteral("u1")}, {QStringLiteral("u404"), QStringLiteral("u1")}};

    JoinedFamilyModel model(&f.services);
    ASSERT_EQ(model.members().size(), 3);
    const QVariantMap self = at(model.members(), 0);
    EXPECT_TRUE(self.value("isSelf").toBool());
    EXPECT_EQ(self.value("tile").toMap().value("symbol"), "person.crop.circle.fill");
    EXPECT_EQ(self.value("tile").toMap().value("tint"), "green");
    // Devices are matched by member uid: of the three, cc33 belongs to m-self, the other two to
    // m-mom and none to m-new.
    EXPECT_EQ(self.value("subtitle"), "1 台设备");
    // A member with a person shows the person's name; one without shows its own.
    EXPECT_EQ(at(model.members(), 1).value("title"), mom->displayName(QStringLiteral("zh")));
    EXPECT_EQ(at(model.members(), 1).value("subtitle"), "2 台设备");
    EXPECT_EQ(at(model.members(), 2).value("title"), "阿姨");
    EXPECT_EQ(at(model.members(), 2).value("subtitle"), "0 台设备");

    // m-mom gets no row of her own because person u1 already stands for her.
    EXPECT_EQ(column(model.rows(), "key"), (QStringList{"person:u1", "self", "member:m-new"}));
    const QVariantMap momRow = at(model.rows(), 0);
    // The relation, then the number of documents whose owner is person 1; documents 1 and 2 are
    // hers.
    EXPECT_EQ(momRow.value("subtitle"), "妈妈 · 2 份证件");
    EXPECT_TRUE(momRow.value("badge").toBool());
    const QVariantMap selfRow = at(model.rows(), 1);
    EXPECT_EQ(selfRow.value("subtitle"), "1 份证件"); // the documents without an owner
    EXPECT_FALSE(selfRow.value("badge").toBool());
    EXPECT_TRUE(selfRow.value("isSelf").toBool());
    EXPECT_EQ(at(model.rows(), 2).value("subtitle"), "成员 · 还没有档案");

    // A question whose person is gone is not shown.
    ASSERT_EQ(model.pairs().size(), 1);
    EXPECT_EQ(at(model.pairs(), 0).value("question").toString(),
              QStringLiteral("你的『妈妈』和家庭里的『妈妈』是同一个人吗？"));
    // The index refers to the list as shown, after the pair with the missing person was dropped.
    // The 1 at the end of the recorded call is the merge flag.
    model.answer(0, true);
    EXPECT_EQ(f.engine.calls.last(), "answer u2 u1 1");
    EXPECT_EQ(f.toasts.shown, QStringList{"answered"});

    // Rows open the person, the profile or the member screen.
    model.openRow(0);
    model.openRow(1);
    model.openRow(2);
    // There are three rows, so index 9 must open nothing. The expected routes below hold three
    // entries for four calls.
    model.openRow(9);
    EXPECT_EQ(f.routes, (QStringList{"person 1", "profile", "familyMember m-new"}));
}

TEST_F(FamilyHomeModelsTest, JoinedFamilyTitlesClaimAndLoading)
{
    // Name, members and the user's own member are all missing. The title falls back to a general
    // word, while the leave question keeps its empty quotation marks.
    f.engine.familyName.clear();
    f.engine.memberList.clear();
    f.engine.selfMember.reset();
    f.engine.error = QStringLiteral("网络错误");
    JoinedFamilyModel model(&f.services);
    EXPECT_EQ(model.title(), "家庭");
    EXPECT_EQ(model.leaveTitle(), "退出家庭『』？");
    EXPECT_TRUE(model.needsClaim());
    EXPECT_TRUE(model.loading());
    EXPECT_EQ(model.lastErrorText(), "上次同步没有成功：网络错误");
    // Both actions are plain navigation: the fake engine is not asked for anything yet.
    model.claim();
    model.invite();
    EXPECT_EQ(f.routes, (QStringList{"familyClaim", "familyInvite"}));
}

TEST_F(FamilyHomeModelsTest, RowsAreBuiltOncePerChange)
{
    // Fifty family people and the self row make the 51 rows expected below; the single member is
    // the user and adds none.
    for (int i = 1; i <= 50; ++i)
        f.addPerson(i, QStringLiteral("人%1").arg(i), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我"))};
    JoinedFamilyModel model(&f.services);
    // Taken after construction, so the checks count what later changes cost and not the first
    // build.
    const int builds = model.builds();
    // Reading the lists, as every draw does, builds nothing.
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(model.rows().size(), 51);
        EXPECT_EQ(model.members().size(), 1);
        EXPECT_TRUE(model.pairs().isEmpty());
    }
    EXPECT_EQ(model.builds(), builds);
    // The build is expected as soon as emit returns, with no wait, so the model has to react
    // within the signal.
    emit f.engine.changed();
    EXPECT_EQ(model.builds(), builds + 1);
    // Insert and save together cost one build. The new family person brings the rows from 51 to
    // 52.
    f.addPerson(99, QStringLiteral("新人"), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    EXPECT_EQ(model.builds(), builds + 2);
    EXPECT_EQ(model.rows().size(), 52);
}

// A change reaches the view as the rows that differ: a changed person updates its row in place,
// a new one is inserted and a deleted one removed, while saves of other records and a family
// change that moves nothing build or send nothing.
TEST_F(FamilyHomeModelsTest, AChangeUpdatesOnlyTheRowsThatDiffer)
{
    // The pointers are kept because the test later edits, removes and renames these same objects
    // in the store.
    std::shared_ptr<Person> people[5];
    for (int i = 0; i < 5; ++i)
        people[i] = f.addPerson(i + 1, QStringLiteral("人%1").arg(i + 1), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我"))};
    JoinedFamilyModel model(&f.services);
    KeyedRowsModel *rows = model.rowModel();
    // Five people and the self row.
    ASSERT_EQ(rows->rowCount(), 6);
    // The spies start after the model is built, so the first fill is not counted. A modelReset
    // would make a view drop its delegates, which is why its count has to stay at zero throughout.
    QSignalSpy changed(rows, &QAbstractItemModel::dataChanged);
    QSignalSpy inserted(rows, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(rows, &QAbstractItemModel::rowsRemoved);
    QSignalSpy reset(rows, &QAbstractItemModel::modelReset);
    QSignalSpy members(&model, &JoinedFamilyModel::membersChanged);
    QSignalSpy pairs(&model, &JoinedFamilyModel::pairsChanged);
    // Reads the keys through the item model's role, the way a view does, so it checks what the row
    // signals left behind and not the list that rows() returns.
    const auto keys = [&] {
        QStringList out;
        for (int i = 0; i < rows->rowCount(); ++i)
            out << rows->data(rows->index(i), KeyedRowsModel::RowRole).toMap().value("key").toString();
        return out;
    };

    // Person 3 sits at row 2. A new relation changes the subtitle but not the place, so one
    // dataChanged is expected and no move.
    people[2]->setRelation(QStringLiteral("妈妈"));
    ASSERT_TRUE(f.store->save());
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.first().at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(at(model.rows(), 2).value("subtitle"), "妈妈");

    const int builds = model.builds();
    // A note is no part of this screen, so saving one must not even start a build.
    f.store->context().insert(std::make_shared<Note>(1, QStringLiteral("笔记"), QStringLiteral("内容"), QString(), false,
                                                     QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(f.store->save());
    EXPECT_EQ(model.builds(), builds);
    // The engine's signal does cause a build, but its result equals the rows shown. The
    // dataChanged count checked further down is therefore still 1.
    emit f.engine.changed();
    EXPECT_EQ(model.builds(), builds + 1);

    // 人35 sorts between 人3 and 人4, so u9 must land in the middle and not at the end. That tells an
    // ordered insert from an append.
    f.addPerson(9, QStringLiteral("人35"), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    f.store->context().remove(people[0]);
    ASSERT_TRUE(f.store->save());
    EXPECT_EQ(keys(), (QStringList{"person:u2", "person:u3", "person:u9", "person:u4", "person:u5", "self"}));
    // One insert for u9 and one removal for u1. The order of keys would also be right after a full
    // refill, so the signal counts are what prove the small update.
    EXPECT_EQ(inserted.count(), 1);
    EXPECT_EQ(removed.count(), 1);
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(reset.count(), 0);
    // Members and questions did not change during all this, so their signals must not fire.
    EXPECT_EQ(members.count(), 0);
    EXPECT_EQ(pairs.count(), 0);

    // A rename that moves a row moves that row alone: it leaves its old place and is inserted
    // at its new one, and every other row keeps its delegate.
    people[4]->setName(QStringLiteral("人0"));
    ASSERT_TRUE(f.store->save());
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(removed.count(), 2);
    ASSERT_EQ(inserted.count(), 2);
    // The arguments of rowsRemoved and rowsInserted are parent, first and last. Before the rename
    // u5 was at index 4 of u2, u3, u9, u4, u5, self; as 人0 it sorts to index 0. The counts are 2
    // because the earlier insert and removal are included.
    EXPECT_EQ(removed.last().at(1).toInt(), 4);
    EXPECT_EQ(removed.last().at(2).toInt(), 4);
    EXPECT_EQ(inserted.last().at(1).toInt(), 0);
    EXPECT_EQ(inserted.last().at(2).toInt(), 0);
    EXPECT_EQ(keys(), (QStringList{"person:u5", "person:u2", "person:u3", "person:u9", "person:u4", "self"}));
}

// A family sync reuses the rows it leaves as they were, but a member renamed there changes its
// row, and another interface language makes every text again.
TEST_F(FamilyHomeModelsTest, ReusedRowsFollowTheFamilyAndTheLanguage)
{
    f.addPerson(1, QStringLiteral("人1"), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我")),
                           f.member(QStringLiteral("m-v"), QStringLiteral("小V"))};
    JoinedFamilyModel model(&f.services);
    ASSERT_EQ(column(model.rows(), "key"), (QStringList{"person:u1", "self", "member:m-v"}));
    // Remembered in Chinese, to be compared once in English and once after the language was
    // switched back.
    const QString memberSubtitle = at(model.rows(), 2).value("subtitle").toString();
    QSignalSpy changed(model.rowModel(), &QAbstractItemModel::dataChanged);

    // The family reports a change although nothing differs, so the view must hear nothing.
    emit f.engine.changed();
    EXPECT_EQ(changed.count(), 0);

    // A new object with the same uid. The key member:m-v is unchanged, so the row is updated in
    // place at index 2.
    f.engine.memberList[1] = f.member(QStringLiteral("m-v"), QStringLiteral("小V改"));
    emit f.engine.changed();
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(changed.last().at(0).value<QModelIndex>().row(), 2);
    EXPECT_EQ(at(model.rows(), 2).value("title"), "小V改");

    {
        LanguageOverride english(QStringLiteral("en"));
        // The test asks for the rebuild itself after the switch. Rows whose data is unchanged must
        // still be made anew, or the old language would stay on screen.
        model.rebuild();
        EXPECT_NE(at(model.rows(), 2).value("subtitle").toString(), memberSubtitle);
    }
    // The inner override has ended here, so this build is Chinese again and must give back the
    // first subtitle exactly.
    model.rebuild();
    EXPECT_EQ(at(model.rows(), 2).value("subtitle").toString(), memberSubtitle);
}

TEST_F(FamilyHomeModelsTest, RemovingAMember)
{
    // V's own record reads "我" (V's word for themselves): here V goes by their member name.
    f.addPerson(41, QStringLiteral("我"), QStringLiteral("family"));
    f.store->save();
    // The second member is bound to u41, the person named 我. Showing that name would make another
    // member look like the user.
    f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我")),
                           f.member(QStringLiteral("m-v"), QStringLiteral("小V"), QStringLiteral("u41"))};
    JoinedFamilyModel model(&f.services);
    // Read through the property system, as QML does, so the property has to be declared under this
    // name as well as work from C++.
    const QVariantList members = model.property("members").toList();
    ASSERT_EQ(members.size(), 2);
    EXPECT_EQ(members.at(1).toMap().value("title").toString(), u"小V");

    // The user's own member is never offered.
    model.requestRemove(QStringLiteral("m-self"));
    EXPECT_FALSE(model.removing());

    model.requestRemove(QStringLiteral("m-v"));
    EXPECT_EQ(model.removeTitle(), "移出小V？");
    // Held behind a sync pass, a second confirm starts nothing.
    bool held = false;
    auto hold = holdLock(&f.engine.lock, &held);
    ASSERT_TRUE(held);
    // The engine records the call and then waits for the lock, which keeps the model busy until
    // the release below.
    model.confirmRemove();
    EXPECT_TRUE(model.busy());
    // Asking, confirming and leaving again while busy must do nothing. If one of them got through,
    // a second "remove m-v" or a "leave 1" would appear in the call list below.
    model.requestRemove(QStringLiteral("m-v"));
    model.confirmRemove();
    model.leave(true);
    f.engine.lock.release();
    ASSERT_EVENTUALLY(!model.busy());
    // familyChanged has to follow the finished removal, since it tells the screens to read the
    // family anew.
    EXPECT_EQ(f.engine.calls, (QStringList{"remove m-v", "familyChanged"}));
    EXPECT_EQ(f.toasts.shown, QStringList{"已移出小V"});

    struct Case
    {
        FakeHomeError error;
        QString toast;
    };
    // A key rotation under way is shown with its own text, because trying later is enough. Other
    // failures get the prefix 移出失败： in front of the engine's text.
    const Case cases[] = {
        {FakeHomeError("家庭密钥正在更新，请稍后再试", true), QStringLiteral("家庭密钥正在更新，请稍后再试")},
        {FakeHomeError("不能移出自己，请用退出家庭"), QStringLiteral("移出失败：不能移出自己，请用退出家庭")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.toast.toStdString());
        f.toasts.shown.clear();
        f.engine.calls.clear();
        // Made from a FakeHomeError value, so the pointer keeps that type and isKeyUpdating can
        // catch it and read the flag.
        f.engine.removeFailure = std::make_exception_ptr(c.error);
        model.requestRemove(QStringLiteral("m-v"));
        model.confirmRemove();
        ASSERT_EVENTUALLY(!model.busy());
        EXPECT_EQ(f.toasts.shown, QStringList{c.toast});
        // A failed removal changed nothing, so the family must not be announced as changed.
        EXPECT_FALSE(f.engine.calls.contains("familyChanged"));
    }
}

TEST_F(FamilyHomeModelsTest, LeavingPopsOnlyAShownScreen)
{
    JoinedFamilyModel model(&f.services);
    // Leaving goes back only while the screen is shown, so the test has to say that it is.
    model.setShown(true);
    model.leave(false);
    ASSERT_EVENTUALLY(!model.busy());
    EXPECT_EQ(f.engine.calls, (QStringList{"leave 0", "familyChanged"}));
    EXPECT_EQ(f.toasts.shown, QStringList{"已退出家庭"});
    EXPECT_EQ(f.routes, QStringList{"back"});

    // Finished after the user went elsewhere: the navigation stays.
    f.routes.clear();
    bool held = false;
    auto hold = holdLock(&f.engine.lock, &held);
    model.leave(true);
    // Set while the leave still waits for the lock. What counts is whether the screen is shown
    // when the leave ends, not when it began.
    model.setShown(false);
    f.engine.lock.release();
    ASSERT_EVENTUALLY(!model.busy());
    EXPECT_TRUE(f.routes.isEmpty());

    // Any failure reads the same; the screen stays.
    f.toasts.shown.clear();
    f.engine.calls.clear();
    // The engine's own text must not reach the user here: the toast has a fixed wording that
    // points to the network.
    f.engine.leaveFailure = std::make_exception_ptr(FakeHomeError("relay down"));
    model.setShown(true);
    model.leave(true);
    ASSERT_EVENTUALLY(!model.busy());
    EXPECT_EQ(f.toasts.shown, QStringList{"退出失败，请检查网络后重试"});
    EXPECT_TRUE(f.routes.isEmpty());
    // Without familyChanged, as the user is still in the family after the failure.
    EXPECT_EQ(f.engine.calls, QStringList{"leave 1"});
}

// A remove or a leave that ends after its screen closed still refreshes the family state
// (reminders, the follow-up sync) and says how it went.
TEST_F(FamilyHomeModelsTest, ARemoveOrLeaveOutlivesItsScreen)
{
    f.engine.memberList = {f.member(QStringLiteral("m-self"), QStringLiteral("我")),
                           f.member(QStringLiteral("m-v"), QStringLiteral("小V"))};
    const struct
    {
        // Each case names the way to start the operation, the calls it must leave behind and the
        // toast at its end; the loop then closes the screen in the middle of both.
        const char *name;
        std::function<void(JoinedFamilyModel &)> start;
        QStringList calls;
        QString toast;
    } cases[] = {
        {"remove",
         [](JoinedFamilyModel &model) {
             model.requestRemove(QStringLiteral("m-v"));
             model.confirmRemove();
         },
         {"remove m-v", "familyChanged"}, QStringLiteral("已移出小V")},
        {"leave", [](JoinedFamilyModel &model) { model.leave(true); }, {"leave 1", "familyChanged"},
         QStringLiteral("已退出家庭")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        f.engine.calls.clear();
        f.toasts.shown.clear();
        f.routes.clear();
        bool held = false;
        auto hold = holdLock(&f.engine.lock, &held);
        ASSERT_TRUE(held);
        auto model = std::make_unique<JoinedFamilyModel>(&f.services);
        model->setShown(true);
        c.start(*model);
        ASSERT_TRUE(model->busy());
        // The model is destroyed while the operation waits for the lock. What is still to run must
        // not touch the model, so the member's name for the toast has to be held elsewhere.
        model.reset();
        f.engine.lock.release();
        // There is no model left to ask whether it is busy, so the test waits for the calls
        // themselves.
        ASSERT_EVENTUALLY_EQ(f.engine.calls, c.calls);
        EXPECT_EQ(f.toasts.shown, QStringList{c.toast});
        // The model had been marked as shown, yet with the screen gone the end of the operation
        // must not navigate.
        EXPECT_TRUE(f.routes.isEmpty());
    }
}

TEST_F(FamilyHomeModelsTest, CreatingAFamily)
{
    // The family name suggested below is made from this real name: 熊小明 gives 熊家. The
    // failing-create test has no profile name and gets 我的家.
    f.store->setProfile(QStringLiteral("self_real_name"), QStringLiteral("熊小明"));
    f.addPerson(1, QStringLiteral("Bob"));
    f.addPerson(2, QStringLiteral("Anna"));
    f.addPerson(3, QStringLiteral("共享的"), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    f.engine.enabled = false;

    CreateFamilyModel model(&f.services);
    // Sorted by name, not by insertion, and without person 3, who is in the family already.
    EXPECT_EQ(column(model.picks(), "title"), (QStringList{"Anna", "Bob"}));
    EXPECT_TRUE(model.includeSelf());
    EXPECT_EQ(model.selfTitle(), "熊小明");
    EXPECT_TRUE(model.selfTagged());
    model.appear();
    EXPECT_EQ(model.name(), "熊家");
    // Only once per screen.
    model.setName(QStringLiteral("我们家"));
    model.appear();
    EXPECT_EQ(model.name(), "我们家");

    // 25 characters, cut to the first 20.
    model.setName(QStringLiteral("一二三四五六七八九十一二三四五六七八九十多出五个字"));
    EXPECT_EQ(model.name().size(), 20);
    // Blanks alone are no name. Blanks around a name are accepted here and trimmed by the time the
    // engine gets it, as createdName shows.
    model.setName(QStringLiteral("   "));
    EXPECT_FALSE(model.canCreate());
    model.setName(QStringLiteral(" 熊家 "));
    EXPECT_TRUE(model.canCreate());
    // An iOS device with 1.0.9 blocks the create and one with 1.1.0 does not. The model must
    // follow peersChanged while the screen is open, without being built again.
    f.engine.setPeers({homePeer(QStringLiteral("p1"), QStringLiteral("ios"), QStringLiteral("1.0.9"))});
    EXPECT_FALSE(model.canCreate());
    EXPECT_EQ(model.oldDevices().size(), 1);
    f.engine.setPeers({homePeer(QStringLiteral("p1"), QStringLiteral("ios"), QStringLiteral("1.1.0"))});
    EXPECT_TRUE(model.canCreate());

    // Person 1 is toggled once and person 2 three times. Both counts are odd, so both end up
    // picked.
    model.toggle(1);
    model.toggle(2);
    model.toggle(2);
    model.toggle(2);
    EXPECT_EQ(model.picked(), (QSet<qint64>{1, 2}));
    // The user is included by default, so one toggle takes them out and createdWithSelf must be
    // false.
    model.toggleSelf();

    // A family sync holds the family lock: the create waits for it, then runs.
    bool held = false;
    auto hold = holdLock(&f.engine.lock, &held);
    model.create();
    EXPECT_TRUE(model.busy());
    EXPECT_FALSE(model.canCreate());
    // Lets the event loop run for a while, so a create that ignored the lock would have had time
    // to finish before busy is checked again.
    QTest::qWait(20);
    EXPECT_TRUE(model.busy());
    f.engine.lock.release();
    ASSERT_EVENTUALLY(!model.busy());
    EXPECT_EQ(f.engine.createdName, "熊家");
    EXPECT_FALSE(f.engine.createdWithSelf);
    EXPECT_EQ(f.engine.createdPeople, (QList<qint64>{2, 1})); // in the list's order
    // The reload must come after the create and before the screens are told, or they would read
    // the state from before the family existed.
    EXPECT_EQ(f.engine.calls, (QStringList{"create", "reload", "familyChanged"}));
    // The create screen is left first and the invitation opened after it, so going back from the
    // invitation does not return to the form.
    EXPECT_EQ(f.routes, (QStringList{"back", "familyInvite"}));
    // The create took the lock after the test released it, and has to have given it back as well.
    EXPECT_FALSE(f.engine.lock.isBusy());
}

TEST_F(FamilyHomeModelsTest, AFailedCreateKeepsTheInput)
{
    CreateFamilyModel model(&f.services);
    EXPECT_EQ(model.selfTitle(), "我");
    EXPECT_FALSE(model.selfTagged());
    model.appear();
    EXPECT_EQ(model.name(), "我的家");
    struct Case
    {
        const char *error;
        QString toast;
    };
    // The second failure has an empty text. The screen then falls back to 创建失败 instead of showing
    // an empty toast.
    for (const Case &c : {Case{"已经在家庭『熊家』里", QStringLiteral("已经在家庭『熊家』里")}, Case{"", QStringLiteral("创建失败")}}) {
        f.toasts.shown.clear();
        f.engine.createFailure = std::make_exception_ptr(FakeHomeError(c.error));
        model.create();
        ASSERT_EVENTUALLY(!model.busy());
        EXPECT_EQ(f.toasts.shown, QStringList{c.toast});
        // The name and the screen stay, so the user can try again without typing it anew.
        EXPECT_EQ(model.name(), "我的家");
        EXPECT_TRUE(f.routes.isEmpty());
    }
}

TEST_F(FamilyHomeModelsTest, RenamingStoresTheTrimmedName)
{
    RenameFamilyModel model(&f.services);
    // Takes the current name from the engine into the field.
    model.appear();
    EXPECT_EQ(model.name(), "熊家");
    model.setName(QStringLiteral("   "));
    EXPECT_FALSE(model.canSave());
    // 30 characters are cut to 20, the same limit as when creating a family.
    model.setName(QString(30, QChar(u'家')));
    EXPECT_EQ(model.name(), QString(20, QChar(u'家')));

    // Without a family record one is made.
    QSignalSpy dismissed(&model, &RenameFamilyModel::dismissRequested);
    model.setName(QStringLiteral("  新家  "));
    model.save();
    auto metas = f.store->all<FamilyMeta>();
    ASSERT_EQ(metas.size(), 1);
    EXPECT_EQ(metas.first()->name(), "新家");
    // The trimmed name is kept twice: in the family record and in the engine's local value.
    EXPECT_EQ(f.engine.locals.value("familyName"), "新家");
    EXPECT_EQ(f.engine.calls, QStringList{"familyChanged"});
    EXPECT_EQ(dismissed.count(), 1);

    // With several, only the first takes the name.
    auto second = std::make_shared<FamilyMeta>(QStringLiteral("旧的"));
    // A different uid makes this a second record beside the one that the first save created.
    second->setUid(QStringLiteral("other"));
    f.store->context().insert(second);
    ASSERT_TRUE(f.store->save());
    const auto before = f.store->all<FamilyMeta>();
    model.setName(QStringLiteral("再改"));
    model.save();
    const auto after = f.store->all<FamilyMeta>();
    ASSERT_EQ(after.size(), 2);
    EXPECT_EQ(after[0]->name(), "再改");
    EXPECT_EQ(after[1]->name(), before[1]->name());
}

TEST_F(FamilyHomeModelsTest, AddSheetPicksPrivatePeople)
{
    f.addPerson(1, QStringLiteral("Bob"));
    f.addPerson(2, QStringLiteral("Anna"));
    // An empty scope counts as private, so this person is offered together with the two that are
    // marked personal. Zed is in the family and is not.
    f.addPerson(3, QStringLiteral("An"), QString());
    f.addPerson(4, QStringLiteral("Zed"), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    FamilyAddModel model(&f.services);
    QSignalSpy dismissed(&model, &FamilyAddModel::dismissRequested);
    EXPECT_FALSE(model.picking());
    model.pick();
    EXPECT_TRUE(model.picking());
    EXPECT_EQ(column(model.candidates(), "title"), (QStringList{"An", "Anna", "Bob"}));
    // With nobody picked there is nothing to put into the family, so confirming is not possible
    // yet.
    EXPECT_FALSE(model.canConfirm());
    model.toggle(1);
    model.toggle(2);
    model.toggle(3);
    EXPECT_EQ(model.confirmText(), "放进家庭（3）");
    // A second toggle takes the person out again, and the count in the button goes from 3 to 2.
    model.toggle(3);
    EXPECT_EQ(model.confirmText(), "放进家庭（2）");
    // For macOS 1.4.9 is still too old. The peer's name is given because the warning quotes it.
    f.engine.setPeers({homePeer(QStringLiteral("p1"), QStringLiteral("macos"), QStringLiteral("1.4.9"), QStringLiteral("旧电脑"))});
    EXPECT_FALSE(model.canConfirm());
    EXPECT_EQ(at(model.oldDevices(), 0).value("warning"), "你的『旧电脑』版本较旧，放进家庭前请先升级它。");
    // Called directly although the button is disabled: the model itself must refuse, not just the
    // view.
    model.confirm();
    EXPECT_TRUE(f.engine.shared.isEmpty());
    f.engine.setPeers({});
    model.confirm();
    // One call with both people, in the order of the list (Anna, then Bob) although Bob was
    // toggled first.
    EXPECT_EQ(f.engine.shared, (QList<QList<qint64>>{{2, 1}}));
    EXPECT_EQ(f.engine.calls, (QStringList{"share", "familyChanged"}));
    EXPECT_EQ(f.toasts.shown, QStringList{"已放进家庭『熊家』"});
    EXPECT_EQ(dismissed.count(), 1);

    // A new person: the sheet closes before the form opens.
    FamilyAddModel second(&f.services);
    QStringList order;
    // Writes down the routes known at the moment of dismissal. Nothing after the colon proves that
    // the form had not been opened yet.
    QObject::connect(&second, &FamilyAddModel::dismissRequested, [&] { order << "dismiss:" + f.routes.join(","); });
    f.routes.clear();
    second.newPerson();
    EXPECT_EQ(order, QStringList{"dismiss:"});
    EXPECT_EQ(f.routes, QStringList{"familyNewPerson"});
}

TEST_F(FamilyHomeModelsTest, MemberScreenFollowsTheEngine)
{
    f.engine.memberList = {f.member(QStringLiteral("m-v"), QStringLiteral("我"))};
    FamilyMemberModel model(&f.services, QStringLiteral("m-v"));
    EXPECT_TRUE(model.found());
    // "我" is what that member calls themselves: here they are another member.
    EXPECT_EQ(model.title(), "家人");
    // Just the start is compared, so the test does not depend on how the join date is written.
    EXPECT_TRUE(model.subtitle().startsWith("0 台设备 · 加入于 "));
    // The second device belongs to m-x and must not be counted for m-v, so the number is 1 and not
    // 2.
    f.engine.deviceList = {f.device(QStringLiteral("m-v"), QStringLiteral("aa")), f.device(QStringLiteral("m-x"), QStringLiteral("bb"))};
    f.engine.memberList = {f.member(QStringLiteral("m-v"), QStringLiteral("我")), f.member(QStringLiteral("m-x"), QStringLiteral("X"))};
    emit f.engine.changed();
    EXPECT_TRUE(model.subtitle().startsWith("1 台设备 · "));
    {
        LanguageOverride english(QStringLiteral("en"));
        model.reload();
        EXPECT_EQ(model.title(), "Family member");
    }
    f.engine.memberList = {f.member(QStringLiteral("m-v"), QStringLiteral("小红"))};
    emit f.engine.changed();
    EXPECT_EQ(model.title(), "小红");
    // The member disappears while their screen is open. The model must report that and clear the
    // title instead of keeping the last one.
    f.engine.memberList.clear();
    emit f.engine.changed();
    EXPECT_FALSE(model.found());
    EXPECT_TRUE(model.title().isEmpty());
}

TEST_F(FamilyHomeModelsTest, PersonMenuShowsWhereAMoveMakesSense)
{
    f.addPerson(1, QStringLiteral("老王"));
    f.addPerson(2, QStringLiteral("妈妈"), QStringLiteral("family"));
    f.addPerson(3, QStringLiteral("小V"), QStringLiteral("family"));
    ASSERT_TRUE(f.store->save());
    // Binds person u3 to the member m-v. Such a person is not offered for moving out, as the third
    // person's case below expects.
    f.engine.claimed.insert(QStringLiteral("u3"), QStringLiteral("m-v"));
    struct Case
    {
        qint64 person;
        bool enabled;
        bool shown;
        const char *item;
    };
    // A private person can move in only while the family is enabled, but a family person can be
    // moved back even when it is not. Person 404 does not exist: nothing is shown, and the text is
    // the one for moving in.
    const Case cases[] = {
        {1, false, false, "放进家庭"}, {1, true, true, "放进家庭"}, {2, false, true, "移回私人"},
        {2, true, true, "移回私人"},   {3, true, false, "移回私人"}, {404, true, false, "放进家庭"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.person);
        f.engine.enabled = c.enabled;
        PersonFamilyMenuModel model(&f.services, c.person);
        EXPECT_EQ(model.shown(), c.shown);
        EXPECT_EQ(model.itemText(), QString::fromUtf8(c.item));
    }
}

TEST_F(FamilyHomeModelsTest, MovingAPersonOutAndIn)
{
    f.addPerson(2, QStringLiteral("妈妈"), QStringLiteral("family"));
    f.addPerson(5, QStringLiteral("老王"));
    ASSERT_TRUE(f.store->save());
    PersonFamilyMenuModel out(&f.services, 2);
    EXPECT_EQ(out.moveOutTitle(), "把妈妈移回私人？");

    // Person 5 plays the private copy that the engine hands back; its id is where the screen goes
    // after "back".
    f.engine.moveResult = f.store->person(5);
    // The engine's moveOut is synchronous, so the results can be checked right away.
    out.moveOut();
    EXPECT_EQ(f.engine.calls, (QStringList{"moveOut 2", "familyChanged"}));
    EXPECT_EQ(f.toasts.shown, QStringList{"已移回私人"});
    EXPECT_EQ(f.routes, (QStringList{"back", "person 5"}));

    // No copy: only back.
    f.routes.clear();
    f.engine.moveResult.reset();
    out.moveOut();
    EXPECT_EQ(f.routes, QStringList{"back"});

    f.routes.clear();
    f.toasts.shown.clear();
    f.engine.calls.clear();
    // The reason comes from the engine and is shown after a prefix, because the user cannot see
    // from the screen why the move was refused.
    f.engine.moveFailure = std::make_exception_ptr(FakeHomeError("这是小V本人的档案，只有他自己能移回或删除。"));
    out.moveOut();
    EXPECT_EQ(f.toasts.shown, QStringList{"没有成功：这是小V本人的档案，只有他自己能移回或删除。"});
    // The attempt is recorded, but neither familyChanged nor a route follows it.
    EXPECT_EQ(f.engine.calls, QStringList{"moveOut 2"});
    EXPECT_TRUE(f.routes.isEmpty());

    f.toasts.shown.clear();
    f.engine.calls.clear();
    f.engine.familyName.clear();
    PersonFamilyMenuModel in(&f.services, 5);
    QSignalSpy done(&in, &PersonFamilyMenuModel::moveInDone);
    EXPECT_EQ(in.moveInTitle(), "把老王和他的 0 份证件放进家庭『』？");
    // The title counts the documents each time it is read, so the same model goes from 0 to 1
    // after the save.
    f.addDocument(7, 5);
    ASSERT_TRUE(f.store->save());
    EXPECT_EQ(in.moveInTitle(), "把老王和他的 1 份证件放进家庭『』？");
    // A peer without an app version is treated as too old, so it blocks the move.
    f.engine.setPeers({homePeer(QStringLiteral("p1"), QStringLiteral("ios"), QStringLiteral(""))});
    EXPECT_FALSE(in.canMoveIn());
    // Refused inside the model, so nothing is shared even when the view calls it anyway.
    in.moveIn();
    EXPECT_TRUE(f.engine.shared.isEmpty());
    // The device is upgraded while the sheet is open.
    f.engine.setPeers({homePeer(QStringLiteral("p1"), QStringLiteral("ios"), QStringLiteral("1.2"))});
    EXPECT_TRUE(in.canMoveIn());
    in.moveIn();
    EXPECT_EQ(f.engine.shared, (QList<QList<qint64>>{{5}}));
    EXPECT_EQ(f.toasts.shown, QStringList{"已放进家庭『』"});
    // Counted over both calls: the refused moveIn must not have signalled that it was done.
    EXPECT_EQ(done.count(), 1);
}

TEST_F(FamilyHomeModelsTest, HomeSummaryAndRemovalNotice)
{
    f.engine.memberList = {f.member(QStringLiteral("a"), QStringLiteral("A")), f.member(QStringLiteral("b"), QStringLiteral("B"))};
    EXPECT_EQ(f.services.summaryText(), "熊家 · 2 位成员");
    // With the family off, the summary no longer uses the name or the members, although the engine
    // still has both.
    f.engine.enabled = false;
    f.engine.removedName = QStringLiteral("熊家");
    EXPECT_EQ(f.services.summaryText(), "和家人共用档案");
    // The me tab words the notice from the engine's name; the home ends it.
    QSignalSpy changed(&f.services, &FamilyHomeScreens::changed);
    f.services.acknowledgeRemoval();
    // The engine's notice is gone, and the services emitted `changed` once. The fake's
    // acknowledgeRemoval emits nothing, so that signal comes from the services.
    EXPECT_FALSE(f.services.deps().engine->removedFrom());
    EXPECT_EQ(changed.count(), 1);
}
