/*
 * Checks the line, card and summary produced when a user taps a document or reminder, along with
 * the text helpers around them. The tests call the IntentCards functions directly with a fixed
 * today, so day counts and next occurrences don't depend on when they run.
 */
#include "IntentCards.h"

#include "Records.h"
#include "TestRecords.h"

#include <gtest/gtest.h>

namespace {
const Day today{2024, 8, 1};
} // namespace

TEST(IntentCardsTest, DocumentIntentOfThePassportExample)
{
    // August 1 to August 31 gives the 30 days in the line. The second suggestion's date, August
    // 24, lies seven days before the expiry.
    const auto doc = makeDocument(1, QStringLiteral("passport"), QStringLiteral("护照"), Day{2024, 8, 31});
    const auto intent = IntentCards::document(*doc, today, QStringLiteral("首页"), nullptr, false);
    EXPECT_EQ(intent.line, QStringLiteral("[用户从首页点开] 护照 30 天后到期"));
    ASSERT_EQ(intent.card.suggestions.size(), 3u);
    EXPECT_EQ(intent.card.suggestions[1].date, QStringLiteral("2024-08-24"));
    EXPECT_EQ(intent.card.suggestions[1].reminderTitle, QStringLiteral("续办护照"));
    EXPECT_EQ(intent.card.suggestions[2].prompt,
              QStringLiteral("我的护照8月31日到期（30 天后到期）。请告诉我怎么续办：需要准备什么材料、去哪里办、大概多久。"));
    EXPECT_TRUE(intent.summary.endsWith(QStringLiteral("。可选操作：已续办·更新到期日 / 设个续办提醒 / 问问怎么续办")));
    EXPECT_EQ(intent.card.masked, QStringLiteral("尾号 5678"));
}

TEST(IntentCardsTest, TextHelpers)
{
    EXPECT_EQ(IntentCards::dueText(-1), QStringLiteral("已过期 1 天"));
    EXPECT_EQ(IntentCards::dueText(0), QStringLiteral("今天到期"));
    EXPECT_EQ(IntentCards::dueText(1), QStringLiteral("1 天后到期"));
    // The result is the index of a candidate, not a yes or no. Here both candidates occur in the
    // text and have two characters, and index 0 is returned. In the next check the longer 护照本
    // beats 护照, and a single character doesn't match even itself.
    EXPECT_EQ(IntentCards::bestMatch(QStringLiteral("某甲的护照"), {{QStringLiteral("护照")}, {QStringLiteral("某甲")}}), 0);
    EXPECT_EQ(IntentCards::bestMatch(QStringLiteral("妈妈的护照本"), {{QStringLiteral("护照")}, {QStringLiteral("护照本")}}), 1);
    EXPECT_FALSE(IntentCards::bestMatch(QStringLiteral("甲"), {{QStringLiteral("甲")}}));
    EXPECT_EQ(cardTapSource(QStringLiteral("[用户从菜单栏点开] 护照")), QStringLiteral("菜单栏"));
    EXPECT_FALSE(cardTapSource(QStringLiteral("护照")));
    // A source of seven characters is not accepted as a tap prefix, so the text comes back
    // unchanged, brackets included.
    const QString seven = QStringLiteral("[用户从一二三四五六七点开] 护照");
    EXPECT_EQ(stripCardTapPrefix(seven), seven);

    // This prompt has 17 characters, and the suggestion shows a general label in its place while
    // keeping the full prompt. The short 再看看 added below serves as its own label.
    const auto generic = IntentCards::generic(QStringLiteral("t"), {}, QStringLiteral("一二三四五六七八九十一二三四五六七"), QStringLiteral("首页"));
    EXPECT_EQ(generic.card.suggestions[0].label, QStringLiteral("问问岚朵"));
    // Adding a prompt that the card already offers must return an equal intent, without a second
    // button.
    const auto same = IntentCards::addingPrompt(generic, *generic.card.suggestions[0].prompt);
    EXPECT_EQ(same, generic);
    const auto added = IntentCards::addingPrompt(generic, QStringLiteral("再看看"));
    EXPECT_TRUE(added.summary.endsWith(QStringLiteral("。可选操作：问问岚朵 / 再看看")));
}

TEST(IntentCardsTest, ReminderIntentUsesNextOccurrence)
{
    // The reminder started on March 5 and repeats monthly, so from August 1 the next occurrence is
    // August 5. 545 minutes after midnight is 09:05.
    const auto reminder = makeReminder(5, QStringLiteral("交房租"), Day{2024, 3, 5}, QStringLiteral("MONTHLY"), 545);
    const auto intent = IntentCards::reminder(*reminder, today, QStringLiteral("日历"));
    EXPECT_EQ(intent.line, QStringLiteral("[用户从日历点开] 提醒：交房租（8月5日 09:05）"));
}
