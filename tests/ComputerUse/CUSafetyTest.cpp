/*
 * Checks the rules that stop an action on sensitive controls and hide long numbers in text. Small
 * UINode trees and plain strings are fed to the CUSafety functions, and the Block they return, or
 * its absence, is compared. The classification table fixes which kind wins when several fit; the
 * press and typing cases then show which texts of a node and its ancestors are looked at. The
 * masking table pairs a text and a list of known numbers with the exact masked result.
 */
#include "CUSafety.h"

#include <gtest/gtest.h>

using CUSafety::Block;

namespace {

// Without a title the field stays unset, which is not the same as an empty title.
UINode node(const QString &role, const QString &title = {})
{
    UINode n;
    n.role = role;
    if (!title.isEmpty())
        n.title = title;
    return n;
}

} // namespace

TEST(CUSafetyTest, ClassifiesWordsBeforePatterns)
{
    // Where two kinds fit, one must win: "提交并支付" is an order, "请输入支付密码" a payment. A space inside
    // a word does not hide it ("支 付"), while "paypal" shows that a longer word starting with "pay"
    // is not enough.
    const struct { QStringList texts; std::optional<Block> block; } cases[] = {
        {{"提交并支付"}, Block::submitOrder},
        {{"请输入支付密码"}, Block::payment},
        {{"Place Your Order"}, Block::submitOrder},
        {{"PIN码"}, Block::password},
        {{"支 付"}, Block::payment},
        {{"paypal"}, std::nullopt},
        {{"payment"}, Block::payment},
        {{"Check out"}, Block::payment},
        {{"Enter the OTP"}, Block::captcha},
        {{"CVV"}, Block::bankCard},
        // An earlier text with a pattern hit beats a later one with a word hit.
        {{"pay now", "验证码"}, Block::payment},
        {{"下一步", "  "}, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.texts.join('|').toStdString());
        EXPECT_EQ(CUSafety::classify(c.texts), c.block);
    }
}

TEST(CUSafetyTest, PressLooksAtTwoAncestorsTypingOnlyAtSecrets)
{
    UINode secure = node("AXTextField", "备注");
    // The title is harmless, so the subrole alone has to cause the block.
    secure.subrole = "AXSecureTextField";
    EXPECT_EQ(CUSafety::blockForPress(secure, {}), Block::secureField);
    EXPECT_EQ(CUSafety::blockForTyping(secure), Block::secureField);

    UINode amount = node("AXTextField");
    amount.placeholder = "请输入支付金额";
    EXPECT_EQ(CUSafety::blockForPress(amount, {}), Block::payment);
    // The same field is blocked for a press but not for typing: a payment text does not stop
    // typing, while a captcha text below does.
    EXPECT_EQ(CUSafety::blockForTyping(amount), std::nullopt);
    UINode code = node("AXTextField", "短信验证码");
    EXPECT_EQ(CUSafety::blockForTyping(code), Block::captcha);

    const UINode next = node("AXButton", "下一步");
    const UINode group = node("AXGroup", "确认付款");
    const UINode plain = node("AXGroup");
    EXPECT_EQ(CUSafety::blockForPress(next, {group}), Block::payment);
    EXPECT_EQ(CUSafety::blockForPress(next, {group, plain}), Block::payment);
    // Ancestors run from the outermost to the nearest, and the last two are looked at. Here group
    // is third from the end and no longer counts.
    EXPECT_EQ(CUSafety::blockForPress(next, {group, plain, plain}), std::nullopt);
    EXPECT_EQ(CUSafety::blockForPress(next, {node("AXWindow", "确认付款")}), std::nullopt);
    // A window in between still counts as one of the two.
    EXPECT_EQ(CUSafety::blockForPress(next, {group, node("AXWebArea"), plain}), std::nullopt);
}

TEST(CUSafetyTest, CheckoutControlIsTheFirstEnabledPayButtonOrLink)
{
    UINode root = node("AXWindow", "商店");
    UINode disabled = node("AXButton", "立即支付");
    disabled.enabled = false;
    UINode text = node("AXStaticText", "立即支付");
    UINode link = node("AXLink", "提交订单");
    // The other nodes keep an empty path, so this one identifies the link in the result.
    link.path = {3};
    // The link comes last, so the search must pass a disabled button, a text that cannot be
    // pressed and a harmless button to reach it.
    root.children = {disabled, text, node("AXButton", "下一步"), link};
    const auto found = CUSafety::checkoutControl(root);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->first.path, QList<int>{3});
    EXPECT_EQ(found->second, Block::submitOrder);
    EXPECT_FALSE(CUSafety::checkoutControl(std::nullopt));
    root.children = {disabled, text};
    EXPECT_FALSE(CUSafety::checkoutControl(root));
}

TEST(CUSafetyTest, MasksLongNumbersAndKnownNumbers)
{
    const QString id = "11010519491231002X";
    // Twelve digits are masked, the eleven of a phone number are not, nor are digits glued to a
    // letter as in "A1234567890123456". Known numbers match without regard to case or spaces,
    // except when as short as "ab12c". In the last row the longer known number must win: replacing
    // 1234567890 first would show tail 7890 and leave 12345 readable.
    const struct { QString text; QStringList known; QString masked; } cases[] = {
        {"", {}, ""},
        {"手机 13812345678", {}, "手机 13812345678"},
        {"卡号 123456789012", {}, "卡号 [尾号9012]"},
        {"A1234567890123456", {}, "A1234567890123456"},
        {"证件 " + id, {}, "证件 [尾号002X]"},
        {"123-45-6789", {}, "[尾号6789]"},
        {"x123-45-6789", {}, "x123-45-6789"},
        {"护照 E12345678 号", {}, "护照 [尾号5678] 号"},
        {"编号 ab12c", {"ab12c"}, "编号 ab12c"},
        {"编号 AB12CD34", {" ab12cd34\t"}, "编号 [尾号cd34]"},
        {"号 1101 0519 4912 3100 2X", {id}, "号 [尾号002X]"},
        {"号 123456789012345", {"1234567890", "123456789012345"}, "号 [尾号2345]"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(CUSafety::mask(c.text, c.known), c.masked);
    }
    // Spaces go before the last four characters are taken; a shorter text is shown whole.
    EXPECT_EQ(CUSafety::tailTag("12 34"), "[尾号1234]");
    EXPECT_EQ(CUSafety::tailTag("ab"), "[尾号ab]");
    EXPECT_TRUE(CUSafety::mentionsKnownNumber("证件号 1101 0519 4912 3100 2x", {id}));
    EXPECT_FALSE(CUSafety::mentionsKnownNumber("号 12345", {"12345"}));
    EXPECT_EQ(CUSafety::replaceMatches("a1b22", "\\d+", "#"), "a#b#");
    // A pattern that does not compile leaves the text unchanged.
    EXPECT_EQ(CUSafety::replaceMatches("a1b22", "(", "#"), "a1b22");
}
