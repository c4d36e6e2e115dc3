#include "FamilyScreensFakes.h"

#include "AppLanguage.h"
#include "ClaimSelfModel.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

class ClaimSelfModelTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        fake.engine.people = {{u"p-a"_qs, u"Amy"_qs, QString(), QString(), QString()},
                              {u"p-b"_qs, u"妈妈"_qs, u"妈妈"_qs, u"妈妈"_qs, u"female"_qs}};
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeInviteScreens fake;
};

// The people and the count are read once, when the screen first shows.
TEST_F(ClaimSelfModelTest, PeopleAndDocumentsAreReadOnce)
{
    ClaimSelfModel model(fake.services.get());
    EXPECT_FALSE(model.loaded());
    EXPECT_EQ(model.mineText(), QString());
    fake.engine.ownDocuments = 3;
    model.appeared();
    ASSERT_TRUE(model.loaded());
    ASSERT_EQ(model.people().size(), 2);
    const QVariantMap first = model.people().at(0).toMap();
    EXPECT_EQ(first.value(u"uid"_qs), u"p-a"_qs);
    EXPECT_FALSE(first.value(u"subtitle"_qs).isValid());
    EXPECT_EQ(model.people().at(1).toMap().value(u"subtitle"_qs), u"妈妈"_qs);
    EXPECT_EQ(model.mineText(), u"你名下的 3 份证件也会放进家庭，家里每个人都能看到和修改。"_qs);

    fake.engine.people.clear();
    fake.engine.ownDocuments = 0;
    model.disappeared();
    model.appeared();
    EXPECT_EQ(model.people().size(), 2) << "not read again";
    EXPECT_EQ(model.mine(), 3);
}

// One claim at a time; none while a device of the own circle is too old; a success changes
// the family and closes the screen only while it shows; a failure is a toast.
TEST_F(ClaimSelfModelTest, ClaimsRunOneAtATime)
{
    ClaimSelfModel model(fake.services.get());
    int closes = 0;
    QObject::connect(&model, &ClaimSelfModel::closeRequested, [&] { ++closes; });
    model.appeared();

    SyncPeer old;
    old.id = u"d1"_qs;
    old.info.name = u"旧手机"_qs;
    fake.engine.outdated = {old};
    fake.engine.announce();
    ASSERT_EQ(model.outdated().size(), 1);
    EXPECT_EQ(model.outdated().at(0).toMap().value(u"warning"_qs), u"你的『旧手机』版本较旧，放进家庭前请先升级它。"_qs);
    model.claim(u"p-a"_qs);
    EXPECT_TRUE(fake.engine.calls.isEmpty());
    fake.engine.outdated.clear();

    fake.engine.holdClaim = true;
    model.claim(u"p-a"_qs);
    model.claim(u"p-b"_qs);
    EXPECT_TRUE(model.busy());
    fake.engine.holdClaim = false;
    ASSERT_EVENTUALLY(!model.busy());
    EXPECT_EQ(fake.engine.calls, (QStringList{u"claim p-a"_qs, u"familyChanged"_qs}));
    EXPECT_EQ(fake.engine.changes, 1);
    EXPECT_EQ(closes, 1);

    fake.engine.claimOutcome = FamilyOutcome::failure(FamilyOutcome::failed, u"没有这个人"_qs);
    model.claim(QVariant());
    ASSERT_EVENTUALLY(!model.busy());
    EXPECT_EQ(fake.engine.calls.last(), u"claim -"_qs);
    EXPECT_EQ(fake.toasts.shown, QStringList{u"没有成功：没有这个人"_qs});
    EXPECT_EQ(closes, 1);

    // Left before the claim ended: it still changes the family, and closes nothing.
    fake.engine.claimOutcome = FamilyOutcome::success();
    fake.engine.holdClaim = true;
    model.claim(u"p-b"_qs);
    model.disappeared();
    fake.engine.holdClaim = false;
    ASSERT_EVENTUALLY(!model.busy());
    EXPECT_EQ(fake.engine.changes, 2);
    EXPECT_EQ(closes, 1);
}
