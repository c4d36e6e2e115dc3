// Leaving the family, clearing its data (also when the process ends half-way), and the
// user's own devices in the family circle.
#include "FamilyHarness.h"

#include "Eventually.h"

#include <QFile>

using namespace FamilyHarness;
using Mark = FamilySync::Mark;
using Fault = FaultProxy::Fault;

namespace {

class FamilyLeaveTest : public Fixture
{
protected:
    QString markOf(Node &node, Mark kind) { return node.family->mark(kind).value_or(QString()); }

    // Family ops waiting in the outbox that delete a member or a device row.
    int queuedRowDeletions(Node &node)
    {
        int count = 0;
        for (const auto &op : node.familyState->outboxOps(1000).value_or(QList<SyncOp>{}))
            if (!op.fields && (op.entity == QLatin1String("members") || op.entity == QLatin1String("familyDevices")))
                ++count;
        return count;
    }
};

QList<Fault> passes(int count, QList<Fault> then)
{
    QList<Fault> out;
    for (int i = 0; i < count; ++i)
        out << Fault::pass();
    return out + then;
}

} // namespace

TEST_F(FamilyLeaveTest, LeavingWithoutTheRelayFailsAndRestoresTheRowsThenLeavesWhenItIsBack)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get()}});
    const QString circle = familyKeys->circleId;
    const auto memberBefore = u1->member(memberUids[0]);
    ASSERT_TRUE(memberBefore);
    const QString memberName = memberBefore->name();
    const QDateTime joinedAt = memberBefore->joinedAt();
    const auto rowBefore = u1->deviceRow(u2->device());
    ASSERT_TRUE(rowBefore);
    const QString u2Key = rowBefore->pk();

    // No relay at all: the first pull fails and nothing changes.
    QList<Fault> down;
    for (int i = 0; i < 40; ++i)
        down << Fault::drop();
    proxy->script(down);
    EXPECT_NE(failureText(run(u1->family->leave(true))), QString());
    EXPECT_TRUE(u1->familyEngine->isEnabled());
    EXPECT_TRUE(u1->member(memberUids[0]));
    proxy->script({});

    // The relay answers the pull but not the push: the rows come back, the outbox holds no
    // deletion of them, and the family stays.
    const int before = proxy->requestCount();
    ASSERT_EQ(failureText(run(u1->family->rekeyer()->pullCurrent())), QString());
    const int pullRequests = proxy->requestCount() - before;
    proxy->script(passes(pullRequests, down));
    EXPECT_EQ(failureText(run(u1->family->leave(true))), FamilyError::leaveFailed().message());
    proxy->script({});
    EXPECT_TRUE(u1->familyEngine->isEnabled());
    const auto member = u1->member(memberUids[0]);
    ASSERT_TRUE(member);
    EXPECT_EQ(member->name(), memberName);
    EXPECT_EQ(member->joinedAt(), joinedAt);
    for (Node *device : {u1.get(), u2.get()}) {
        const auto row = u1->deviceRow(device->device());
        ASSERT_TRUE(row) << device->name().toStdString();
        EXPECT_EQ(row->memberUid(), memberUids[0]);
    }
    EXPECT_EQ(u1->deviceRow(u2->device())->pk(), u2Key);
    EXPECT_EQ(queuedRowDeletions(*u1), 0);
    EXPECT_EQ(markOf(*u1, Mark::pendingLeave), QString());
    // What went out before the failure never reached the others either.
    ASSERT_EQ(failureText(v1->familySync()), QString());
    EXPECT_TRUE(v1->member(memberUids[0]));

    // With the relay back the leave goes through and V learns of it.
    ASSERT_EQ(failureText(run(u1->family->leave(false))), QString());
    EXPECT_FALSE(u1->familyEngine->isEnabled());
    EXPECT_EQ(markOf(*u1, Mark::pendingLeave), QStringLiteral("wipe"));
    EXPECT_EQ(markOf(*u1, Mark::leftCircle), circle);
    EXPECT_EQ(markOf(*u1, Mark::pendingClear), QString());
    ASSERT_EQ(failureText(v1->familySync()), QString());
    EXPECT_FALSE(v1->member(memberUids[0]));
    EXPECT_FALSE(v1->deviceRow(u2->device()));
    EXPECT_FALSE(v1->family->removed());
}

TEST_F(FamilyLeaveTest, KeepingACopyKeepsThePeopleTheirDocumentsAndImageFilesAndFoldsTheUsersOwnPerson)
{
    makeDevices();
    formFamily({{u1.get()}, {v1.get()}});
    const auto grandma = u1->addPerson(7001, QStringLiteral("奶奶"), QStringLiteral("family"));
    const auto me = u1->addPerson(7002, QStringLiteral("我自己"), QStringLiteral("family"));
    const auto colleague = u1->addPerson(7003, QStringLiteral("同事"), QStringLiteral("personal"));
    QFile image(QDir(u1->imagesDir()).filePath(QStringLiteral("passport.jpg")));
    ASSERT_TRUE(image.open(QIODevice::WriteOnly));
    image.write("jpeg");
    image.close();
    u1->addDocument(8001, QStringLiteral("奶奶的护照"), grandma->id(), QStringLiteral("passport.jpg"));
    u1->addDocument(8002, QStringLiteral("我的驾照"), me->id());
    u1->addDocument(8003, QStringLiteral("同事的名片"), colleague->id());
    u1->local().set(QStringLiteral("selfPersonUid"), me->uid());
    ASSERT_EQ(failureText(u1->familySync()), QString());

    ASSERT_EQ(failureText(run(u1->family->leave(true))), QString());
    const auto kept = u1->person(QStringLiteral("奶奶"));
    ASSERT_TRUE(kept);
    EXPECT_EQ(kept->scope(), QStringLiteral("personal"));
    EXPECT_EQ(kept->id(), 7001);
    const auto passport = u1->document(QStringLiteral("奶奶的护照"));
    ASSERT_TRUE(passport);
    EXPECT_EQ(passport->personId(), std::optional<qint64>(7001));
    EXPECT_EQ(passport->imagePath(), std::optional<QString>(QStringLiteral("passport.jpg")));
    EXPECT_TRUE(image.exists());
    // The user's own family person gives way to the user: its documents become the user's.
    EXPECT_FALSE(u1->person(QStringLiteral("我自己")));
    ASSERT_TRUE(u1->document(QStringLiteral("我的驾照")));
    EXPECT_EQ(u1->document(QStringLiteral("我的驾照"))->personId(), std::nullopt);
    EXPECT_TRUE(u1->person(QStringLiteral("同事")));
    EXPECT_TRUE(u1->document(QStringLiteral("同事的名片")));
    EXPECT_TRUE(u1->store->all<FamilyMeta>().isEmpty());
    EXPECT_FALSE(u1->local().get(QStringLiteral("memberUid")));
}

TEST_F(FamilyLeaveTest, DeletingRemovesTheFamilysPeopleAndDocumentsButNoPrivateOnes)
{
    makeDevices();
    formFamily({{u1.get()}, {v1.get()}});
    const auto grandma = u1->addPerson(7001, QStringLiteral("奶奶"), QStringLiteral("family"));
    const auto colleague = u1->addPerson(7003, QStringLiteral("同事"), QStringLiteral("personal"));
    u1->addDocument(8001, QStringLiteral("奶奶的护照"), grandma->id());
    u1->addDocument(8003, QStringLiteral("同事的名片"), colleague->id());
    u1->addDocument(8004, QStringLiteral("我的护照"), std::nullopt);
    ASSERT_EQ(failureText(u1->familySync()), QString());
    ASSERT_EQ(failureText(run(u1->family->leave(false))), QString());
    EXPECT_FALSE(u1->person(QStringLiteral("奶奶")));
    EXPECT_FALSE(u1->document(QStringLiteral("奶奶的护照")));
    EXPECT_TRUE(u1->person(QStringLiteral("同事")));
    EXPECT_TRUE(u1->document(QStringLiteral("同事的名片")));
    // Never shared: the family circle does not know it, so it is the user's.
    EXPECT_TRUE(u1->document(QStringLiteral("我的护照")));
}

TEST_F(FamilyLeaveTest, AClearCutShortIsFinishedAtTheNextStartWithNothingPersonalLost)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get()}});
    const auto grandma = u1->addPerson(7001, QStringLiteral("奶奶"), QStringLiteral("family"));
    const auto colleague = u1->addPerson(7003, QStringLiteral("同事"), QStringLiteral("personal"));
    u1->addDocument(8001, QStringLiteral("奶奶的护照"), grandma->id());
    u1->addDocument(8003, QStringLiteral("同事的名片"), colleague->id());
    ASSERT_EQ(failureText(u1->familySync()), QString());
    u1->personalSync();

    // The personal engine resets with deletion: the clear is scheduled, then the process ends.
    ASSERT_EQ(failureText(run(u1->family->scheduleClear(true))), QString());
    EXPECT_FALSE(u1->familyEngine->isEnabled());
    EXPECT_EQ(markOf(*u1, Mark::pendingClear), QStringLiteral("1"));
    EXPECT_EQ(markOf(*u1, Mark::pendingLeave), QStringLiteral("wipe"));
    EXPECT_EQ(markOf(*u1, Mark::leftCircle), familyKeys->circleId);
    EXPECT_FALSE(u1->local().get(QStringLiteral("memberUid")));
    EXPECT_EQ(u1->person(QStringLiteral("奶奶"))->scope(), QStringLiteral("family"));
    u1->stop();

    u1->start();
    EXPECT_EQ(markOf(*u1, Mark::pendingClear), QString());
    EXPECT_TRUE(u1->store->all<FamilyMember>().isEmpty());
    EXPECT_TRUE(u1->store->all<FamilyDevice>().isEmpty());
    ASSERT_TRUE(u1->person(QStringLiteral("奶奶")));
    EXPECT_EQ(u1->person(QStringLiteral("奶奶"))->scope(), QStringLiteral("personal"));
    EXPECT_TRUE(u1->document(QStringLiteral("奶奶的护照")));
    EXPECT_TRUE(u1->person(QStringLiteral("同事")));
    EXPECT_TRUE(u1->document(QStringLiteral("同事的名片")));
    // The family bookkeeping is empty, so no document counts as the family's any more.
    EXPECT_FALSE(u1->family->familyKnows(u1->document(QStringLiteral("奶奶的护照"))->uid()));
    // The people who became private reach the user's other device through the personal circle.
    u1->personalSync();
    u2->personalSync();
    ASSERT_TRUE(u2->person(QStringLiteral("同事")));

    // A second pending clear without anything to do only drops the mark.
    ASSERT_EQ(failureText(run(u1->family->applyPendingClear())), QString());
    EXPECT_EQ(markOf(*u1, Mark::pendingClear), QString());
}

TEST_F(FamilyLeaveTest, ClearingWithoutKeysWritesNoWipeMarkAndDropsTheRemovalMarks)
{
    u1 = node(QStringLiteral("U1"));
    u1->family->setMark(Mark::removed, QStringLiteral("1"));
    u1->family->setMark(Mark::removedFrom, QStringLiteral("王家"));
    ASSERT_EQ(failureText(run(u1->family->scheduleClear(true))), QString());
    EXPECT_EQ(markOf(*u1, Mark::pendingLeave), QString());
    EXPECT_EQ(markOf(*u1, Mark::leftCircle), QString());
    EXPECT_EQ(markOf(*u1, Mark::removed), QString());
    EXPECT_EQ(markOf(*u1, Mark::removedFrom), QString());
    // Without family keys an earlier leave only takes the latest choice.
    u1->family->setMark(Mark::pendingLeave, QStringLiteral("keep"));
    ASSERT_EQ(failureText(run(u1->family->leave(false))), QString());
    EXPECT_EQ(markOf(*u1, Mark::pendingLeave), QStringLiteral("wipe"));
}

TEST_F(FamilyLeaveTest, SigningOutDropsOnlyThisDeviceEvenWithoutTheRelay)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get()}});
    const auto grandma = u1->addPerson(7001, QStringLiteral("奶奶"), QStringLiteral("family"));
    u1->addPerson(7004, QStringLiteral("小姨"), QStringLiteral("family"));
    ASSERT_EQ(failureText(u1->familySync()), QString());
    // The personal circle also carries 奶奶 (a copy the user had before sharing).
    u1->personalState->setShadow(QStringLiteral("people"), grandma->uid(), SyncFields{});

    QList<Fault> down;
    for (int i = 0; i < 40; ++i)
        down << Fault::drop();
    proxy->script(down);
    ASSERT_EQ(failureText(run(u1->family->leaveThisDevice())), QString());
    proxy->script({});
    EXPECT_FALSE(u1->familyEngine->isEnabled());
    EXPECT_EQ(markOf(*u1, Mark::pendingLeave), QString());
    EXPECT_EQ(markOf(*u1, Mark::leftCircle), QString());
    EXPECT_EQ(markOf(*u1, Mark::pendingClear), QString());
    ASSERT_TRUE(u1->person(QStringLiteral("奶奶")));
    EXPECT_EQ(u1->person(QStringLiteral("奶奶"))->scope(), QStringLiteral("personal"));
    EXPECT_FALSE(u1->person(QStringLiteral("小姨")));
    // The user's other device stays in the family.
    ASSERT_EQ(failureText(u2->familySync()), QString());
    EXPECT_TRUE(u2->familyEngine->isEnabled());
    EXPECT_TRUE(u2->member(memberUids[0]));

    // Without family keys nothing changes.
    ASSERT_EQ(failureText(run(u1->family->leaveThisDevice())), QString());
    EXPECT_TRUE(u1->person(QStringLiteral("奶奶")));
}

TEST_F(FamilyLeaveTest, RemovingAnOwnDeviceRekeysTheFamilyWithoutIt)
{
    makeDevices();
    formFamily({{u1.get(), u2.get()}, {v1.get()}});
    ASSERT_EQ(failureText(run(u1->family->removeOwnDevice(u2->device()))), QString());
    EXPECT_NE(u1->familyCircle(), familyKeys->circleId);
    EXPECT_FALSE(u1->deviceRow(u2->device()));
    EXPECT_TRUE(u1->member(memberUids[0]));
    ASSERT_EQ(failureText(v1->familySync()), QString());
    EXPECT_EQ(v1->familyCircle(), u1->familyCircle());
    EXPECT_FALSE(v1->deviceRow(u2->device()));
    // The removed device gets no key and is not told it left the family: its user did not.
    ASSERT_EQ(failureText(u2->familySync()), QString());
    EXPECT_NE(u2->familyCircle(), u1->familyCircle());
    EXPECT_FALSE(u2->family->removed());
}

TEST_F(FamilyLeaveTest, ThisDevicesRowFollowsItsNameAndItsId)
{
    makeDevices();
    formFamily({{u1.get()}, {v1.get()}});
    u1->defaults->setValue(QStringLiteral("sync.deviceName"), QStringLiteral("书房电脑"));
    ASSERT_EQ(failureText(run(u1->family->refreshOwnDevice())), QString());
    EXPECT_EQ(u1->deviceRow(u1->device())->name(), QStringLiteral("书房电脑"));

    const QString old = u1->device();
    const QString renewed = QStringLiteral("0badc0de");
    ASSERT_EQ(failureText(run(u1->family->changeDevice(renewed))), QString());
    EXPECT_EQ(u1->family->device(), renewed);
    EXPECT_EQ(u1->familyEngine->device(), renewed);
    EXPECT_FALSE(u1->deviceRow(old));
    ASSERT_TRUE(u1->deviceRow(renewed));
    EXPECT_EQ(u1->deviceRow(renewed)->memberUid(), memberUids[0]);
    ASSERT_EQ(failureText(u1->familySync()), QString());
    ASSERT_EQ(failureText(v1->familySync()), QString());
    EXPECT_TRUE(v1->deviceRow(renewed));
    EXPECT_FALSE(v1->deviceRow(old));

    // Outside a family only the ids change.
    ASSERT_EQ(failureText(run(v1->family->leave(true))), QString());
    const int rows = int(v1->store->all<FamilyDevice>().size());
    ASSERT_EQ(failureText(run(v1->family->changeDevice(QStringLiteral("00c0ffee")))), QString());
    EXPECT_EQ(v1->family->device(), QStringLiteral("00c0ffee"));
    EXPECT_EQ(v1->familyEngine->device(), QStringLiteral("00c0ffee"));
    EXPECT_EQ(int(v1->store->all<FamilyDevice>().size()), rows);
}

TEST_F(FamilyLeaveTest, ThePersonalRunsFamilyStepsDoNothingOnceTheFamilyObjectIsGone)
{
    u1 = node(QStringLiteral("U1"));
    SyncEngine &personal = *u1->personalEngine;
    ASSERT_TRUE(runValue(personal.enable()).value_or(false));
    u1->family.reset();
    // Every step that calls on family sharing: the run's end, a capture, a rename, a new id,
    // an erase.
    u1->addDocument(1, QStringLiteral("护照"), std::nullopt);
    u1->personalSync();
    EXPECT_EQ(personal.lastError(), QString());
    personal.renameDevice(QStringLiteral("新名字"));
    EXPECT_EQ(run(personal.renewDeviceId()), nullptr);
    EXPECT_TRUE(runValue(personal.eraseEverywhere()).value_or(false));
    u1->personalSync();
    EXPECT_EQ(personal.lastError(), QString());
    EXPECT_TRUE(personal.isEnabled());
}
