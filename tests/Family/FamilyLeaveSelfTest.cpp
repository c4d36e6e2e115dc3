// Leaving with a copy, with two members who each have their own person in the family: the
// leaving user's "我" is the user alone.
#include "FamilyHarness.h"

using namespace FamilyHarness;

namespace {

class FamilyLeaveSelfTest : public Fixture
{
protected:
    static QStringList peopleOf(Node &node)
    {
        QStringList out;
        for (const auto &person : node.store->all<Person>())
            out << person->name() + u'/' + person->scope();
        out.sort();
        return out;
    }
};

} // namespace

// U creates the family with itself in it and V joins and claims "我不在列表里"; neither has a
// nickname, so both own people are named "我". V leaves keeping a copy: its own person gives
// way to V, U's person stays as V's private copy under U's member name, or "家人" when U has
// no other name.
TEST_F(FamilyLeaveSelfTest, TheOtherMembersOwnPersonIsNotKeptAsMe)
{
    struct Case
    {
        const char *what;
        QString laterNickname; // U's nickname set after the family was made, then claimed again
        QString kept;
    };
    const Case cases[] = {
        {"U has no name", QString(), QStringLiteral("家人")},
        {"U named itself later", QStringLiteral("小明"), QStringLiteral("小明")},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        makeDevices();
        ASSERT_EQ(failureText(run(u1->family->create(QStringLiteral("王家"), true, {}))), QString());
        if (!c.laterNickname.isEmpty()) {
            u1->store->setProfile(QStringLiteral("self_nickname"), c.laterNickname);
            ASSERT_EQ(failureText(run(u1->family->claimSelf(std::nullopt))), QString());
        }
        ASSERT_EQ(failureText(u1->familySync()), QString());
        ASSERT_TRUE(u1->familyEngine->admit(v1->device(), v1->trusted().signingKey, {}));
        ASSERT_EQ(failureText(run(v1->family->join(*u1->familyEngine->keys(), QStringLiteral("王家"),
                                                   u1->familyEngine->ownAnchor()))),
                  QString());
        ASSERT_EQ(failureText(run(v1->family->claimSelf(std::nullopt))), QString());
        ASSERT_EQ(failureText(v1->familySync()), QString());
        ASSERT_EQ(peopleOf(*v1), (QStringList{QStringLiteral("我/family"), QStringLiteral("我/family")}));
        v1->addDocument(9001, QStringLiteral("V 的驾照"), v1->family->selfPersonId());

        ASSERT_EQ(failureText(run(v1->family->leave(true))), QString());
        EXPECT_EQ(peopleOf(*v1), QStringList{c.kept + QStringLiteral("/personal")});
        ASSERT_TRUE(v1->document(QStringLiteral("V 的驾照")));
        EXPECT_EQ(v1->document(QStringLiteral("V 的驾照"))->personId(), std::nullopt) << "V's own document is V's";
        EXPECT_EQ(u1->person(QStringLiteral("我"))->scope(), QStringLiteral("family")) << "U's devices are untouched";
    }
}
