// A family device started again over a keyring that may wait on the desktop, as the program's
// does: its engines read their keys after they are made.
#include "FamilyHarness.h"

using namespace FamilyHarness;

namespace {

class FamilyKeyringTest : public Fixture
{
};

} // namespace

// The first personal run after a start reads the family secrets record before anything read
// the family circle's own key: that record names the family this device is in, and is no
// invitation to join it anew, which emptied the family's own records (its name and members)
// and whom the device believed there.
TEST_F(FamilyKeyringTest, AStartBeforeTheFamilyKeyIsReadKeepsTheFamily)
{
    u1 = node(QStringLiteral("U1"), true);
    u2 = node(QStringLiteral("U2"));
    ASSERT_TRUE(runValue(u1->personalEngine->enable()).value_or(false));
    ASSERT_TRUE(u1->personalEngine->admit(u2->device(), u2->trusted().signingKey, {}));
    ASSERT_TRUE(runValue(u2->personalEngine->join(*u1->personalEngine->keys(), true, u1->personalEngine->ownAnchor()))
                    .value_or(false));
    formFamily({{u1.get(), u2.get()}});
    for (Node *device : {u1.get(), u2.get()})
        device->personalSync();
    const QString circle = *u1->familyCircle();
    const int trusted = int(u1->familyEngine->trust().all().size());
    ASSERT_EQ(trusted, 2);
    ASSERT_EQ(u1->store->all<FamilyMeta>().size(), 1);

    u1->stop();
    u1->start();
    ASSERT_FALSE(u1->familyEngine->isEnabled()) << "the key is read when first needed";
    u1->personalSync();
    EXPECT_EQ(u1->familyCircle(), circle);
    EXPECT_TRUE(u1->family->isEnabled());
    EXPECT_EQ(u1->store->all<FamilyMeta>().size(), 1);
    EXPECT_EQ(u1->store->all<FamilyMember>().size(), 1);
    EXPECT_EQ(int(u1->familyEngine->trust().all().size()), trusted);
    EXPECT_EQ(failureText(u1->familySync()), QString());
    EXPECT_EQ(u1->store->all<FamilyMeta>().size(), 1);
}
