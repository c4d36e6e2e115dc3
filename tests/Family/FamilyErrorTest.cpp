/*
 * Pins the user-visible texts of FamilyError and its equality. A table pairs factory-made errors
 * with their exact Chinese sentences, and one loop checks each pair through both message() and
 * what(), so changing a wording means changing its row here too.
 */
#include "FamilyError.h"

#include <gtest/gtest.h>

namespace {

TEST(FamilyErrorTest, MessagesOfEveryCase)
{
    const struct
    {
        FamilyError error;
        QString message;
    } cases[] = {
        {FamilyError::alreadyJoined(QStringLiteral("李家")), QStringLiteral("已经在家庭『李家』里")},
        {FamilyError::alreadyJoined(QString()), QStringLiteral("已经在家庭『』里")},
        {FamilyError::claimedSelf(QStringLiteral("妈妈")), QStringLiteral("这是妈妈本人的档案，只有他自己能移回或删除。")},
        // A name is an argument, never a format: placeholders inside it stay as typed.
        {FamilyError::claimedSelf(QStringLiteral("100%@ %1 %2")),
         QStringLiteral("这是100%@ %1 %2本人的档案，只有他自己能移回或删除。")},
        {FamilyError::otherOwnDevice(QStringLiteral("王家")), QStringLiteral("你的另一台设备已经在家庭『王家』里")},
        {FamilyError::noSuchPerson(), QStringLiteral("没有这个人")},
        {FamilyError::cannotRemoveSelf(), QStringLiteral("不能移出自己，请用退出家庭")},
        {FamilyError::notJoined(), QStringLiteral("这台设备还没有加入家庭")},
        {FamilyError::keyUpdating(), QStringLiteral("家庭密钥正在更新，请稍后再试")},
        {FamilyError::leaveFailed(), QStringLiteral("退出失败，请检查网络后重试")},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(c.error.message(), c.message);
        // what() hands out plain char bytes, so decoding them as UTF-8 shows that the Chinese text
        // survives the conversion.
        EXPECT_EQ(QString::fromUtf8(c.error.what()), c.message);
    }
}

TEST(FamilyErrorTest, EqualityComparesCaseAndName)
{
    EXPECT_EQ(FamilyError::keyUpdating(), FamilyError::keyUpdating());
    // Same case with different names, then different cases with the same name: a comparison that
    // looked at only one of the two would pass one line and fail the other.
    EXPECT_FALSE(FamilyError::alreadyJoined(QStringLiteral("a")) == FamilyError::alreadyJoined(QStringLiteral("b")));
    EXPECT_FALSE(FamilyError::alreadyJoined(QStringLiteral("a")) == FamilyError::otherOwnDevice(QStringLiteral("a")));
    // A copy keeps its text alive on its own.
    const FamilyError copy = [] { return FamilyError::claimedSelf(QStringLiteral("爸爸")); }();
    EXPECT_STREQ(copy.what(), "这是爸爸本人的档案，只有他自己能移回或删除。");
}

} // namespace
