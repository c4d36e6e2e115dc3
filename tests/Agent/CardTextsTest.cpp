/*
 * Pins the exact wording that the card helpers make out of Chinese source lines, once for a
 * Chinese reader and once for an English one. Most tests pass literal text and a language code
 * straight to a function and compare the whole result, so a changed space or punctuation mark
 * fails too. Longer lists run as tables of input and expected text. Prompts that count days get
 * the current day as an argument, which keeps the results apart from the clock. Text the rules do
 * not know is expected back unchanged, not half translated.
 */
#include "CardEventLines.h"
#include "CardSuggestions.h"
#include "CardTexts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace {

// Language codes for the functions that render in either language. Some helpers, such as
// documentContext and planPromptText, take no code and are expected to give English.
const QString zh = QStringLiteral("zh");
const QString en = QStringLiteral("en");

// One table row. The tables fill both fields from plain narrow literals, which Qt reads as UTF-8,
// so this source has to stay saved in that encoding.
struct Case
{
    QString input;
    QString expected;
};

// Builds a suggestion for the prompt tests. Leaving out the prompt stores nullopt, which is not
// the same as an empty text: it is how a test reaches the case where the label stands in for the
// prompt.
chatcard::Suggestion suggestion(const QString &label, const QString &kind, std::optional<QString> prompt = std::nullopt)
{
    chatcard::Suggestion s;
    s.label = label;
    s.kind = kind;
    s.prompt = std::move(prompt);
    return s;
}

} // namespace

TEST(CardEventText, ChineseSpeaksToTheUserAndDropsTheMarker)
{
    EXPECT_EQ(cardEventText(QStringLiteral("[卡片操作] 用户把 07:30「起床」闹钟关闭了"), zh),
              QStringLiteral("你把 07:30「起床」闹钟关闭了"));
    // Only a leading 用户 turns into 你.
    EXPECT_EQ(cardEventText(QStringLiteral("[卡片操作] 提醒已完成，用户很开心"), zh), QStringLiteral("提醒已完成，用户很开心"));
    // The marker is optional: a line without it gets the same change of its leading word.
    EXPECT_EQ(cardEventText(QStringLiteral("用户删除了档案「护照」"), zh), QStringLiteral("你删除了档案「护照」"));
}

TEST(CardEventText, EnglishRendersEveryShapeOfTheGrammar)
{
    // Fixed words are translated and the user's own names are kept: the default title 闹钟 becomes
    // Alarm, while 起床 stays. Only real ISO dates are rewritten, so 明天 and empty brackets pass
    // through as they are. Many rows share a beginning. What follows 用户操作了 decides between an
    // alarm, a reminder, an event, a call card and the plain “You used”, so a pattern made looser
    // can swallow a row meant for another.
    const QList<Case> cases = {
        {"[卡片操作] 用户把 07:30「起床」闹钟关闭了", "You turned off the 07:30 alarm “起床”"},
        {"[卡片操作] 用户把 「闹钟」闹钟关闭了", "You turned off the alarm “Alarm”"},
        {"用户重新开启了 07:30「起床」闹钟", "You turned the 07:30 alarm “起床” back on"},
        {"用户删除了 「闹钟」闹钟", "You deleted the alarm “Alarm”"},
        {"用户打开系统时钟查看了 06:00「跑步」闹钟", "You opened Clock to view the 06:00 alarm “跑步”"},
        {"用户操作了 06:00「跑步」闹钟", "You used the 06:00 alarm “跑步”"},
        {"用户把提醒「买菜」（2025-03-05）标记为已完成", "You marked reminder “买菜” (Mar 5, 2025) as done"},
        {"用户把提醒「交房租」（2025-03-05 09:00）推迟到 2025-03-06 09:00",
         "You postponed reminder “交房租” (Mar 5, 2025 09:00) to Mar 6, 2025 09:00"},
        {"用户删除了提醒「交房租」（明天）", "You deleted reminder “交房租” (明天)"},
        {"用户操作了提醒「交房租」（）", "You used reminder “交房租” ()"},
        {"用户打开系统日历查看了日程「牙医」（2025-03-05 15:00）", "You opened Calendar to view “牙医” (Mar 5, 2025 15:00)"},
        {"用户操作了日程「牙医」", "You used event “牙医”"},
        {"用户撤销了记账「 ¥?」", "You undid expense “ ¥?”"},
        {"用户删除了档案「妈妈的护照」", "You deleted document “妈妈's Passport”"},
        {"用户解锁后查看了「邮箱」的机密字段", "You unlocked and viewed the secret fields of “邮箱”"},
        {"用户解锁后复制了「邮箱」的机密字段", "You unlocked and copied a secret field of “邮箱”"},
        {"用户打开数字资产库查看了「邮箱」", "You opened Digital assets to view “邮箱”"},
        {"用户验证身份后查看了「护照」的完整号码（尾号 1234）", "You verified and viewed the full number of “Passport” (ending in 1234)"},
        {"用户验证身份后查看了「护照」的完整号码", "You verified and viewed the full number of “Passport”"},
        {"用户验证身份后复制了「护照」的号码（E12）", "You verified and copied the number of “Passport” (E12)"},
        {"用户验证身份后查看了「护照」的照片", "You verified and viewed the photos of “Passport”"},
        {"用户验证身份后分享了「护照」的照片", "You verified and shared the photos of “Passport”"},
        {"用户打开档案库查看了「护照」", "You opened “Passport” in the Vault"},
        {"用户删除了亲友「李华」", "You deleted “李华” from People"},
        {"用户查看了亲友「李华」", "You viewed “李华” in People"},
        {"用户拨打了「牙科诊所」的电话", "You called “牙科诊所”"},
        {"用户操作了「牙科诊所」的通话卡片", "You used the call card for “牙科诊所”"},
        {"用户在「护照」卡片上设了提醒「续办护照」（2025-02-01）", "You set reminder “Renew Passport” (Feb 1, 2025) from “Passport”"},
        {"用户选择「已续办·更新到期日」，打开了「护照」的编辑页", "You chose “Renewed · update expiry” and opened “Passport” to edit"},
        {"用户在「房贷」卡片上标记了已还（第 3 期）", "You marked “房贷” as paid (payment 3)"},
        {"用户在「房贷」卡片上标记了已还", "You marked “房贷” as paid"},
        {"用户选择明天再提醒「房贷」", "You'll be reminded about “房贷” tomorrow"},
        {"用户操作了「周末计划」", "You used “周末计划”"},
        // No rule: the Chinese line without its marker.
        {"[卡片操作] 看看这个", "看看这个"},
    };
    // EXPECT does not stop the loop, so one run reports every failing row, each with its input.
    for (const Case &c : cases)
        EXPECT_EQ(cardEventText(c.input, en), c.expected) << c.input.toStdString();
}

TEST(CardEventText, RegexGroupsReportsUnmatchedGroupsAndBadPatterns)
{
    // The optional group takes no part in matching “ac”, yet it keeps its place as an empty text.
    // The list is whole match, group 1, group 2, so callers can rely on fixed indexes.
    const auto groups = regexGroups(QStringLiteral("^a(b)?(c)$"), QStringLiteral("ac"));
    ASSERT_TRUE(groups);
    EXPECT_EQ(*groups, (QStringList{"ac", "", "c"}));
    // A pattern that does not compile, here for its open bracket, gives no value, just like a text
    // that does not match.
    EXPECT_FALSE(regexGroups(QStringLiteral("^a(b"), QStringLiteral("ab")));
    EXPECT_FALSE(regexGroups(QStringLiteral("^x$"), QStringLiteral("y")));
    // The cache is shared: concurrent first uses of one pattern all match.
    std::vector<std::thread> threads;
    // Atomic because four threads add to it. Each tries the texts for 0 to 49, all of which match,
    // so the total is 4 × 50 = 200.
    std::atomic<int> matched = 0;
    for (int i = 0; i < 4; ++i)
        threads.emplace_back([&matched] {
            for (int n = 0; n < 50; ++n)
                if (regexGroups(QStringLiteral("^(\\d+) 次$"), QStringLiteral("%1 次").arg(n)))
                    ++matched;
        });
    // The threads hold a reference to the counter, so they must be joined before it is read and
    // before it goes out of scope.
    for (auto &t : threads)
        t.join();
    EXPECT_EQ(matched, 200);
}

TEST(CardEventText, SmallTextsOfTheRenderings)
{
    // The possessive form needs an owner before 的 and a known document word after it. 房子的钥匙 lacks
    // the known word, 的ID lacks the owner and Tom的 lacks the document, so all three stay whole.
    const QList<Case> labels = {
        {"护照", "Passport"}, {"妈妈的护照", "妈妈's Passport"}, {"Tom的ID", "Tom's ID"},
        {"房子的钥匙", "房子的钥匙"}, {"的ID", "的ID"}, {"Tom的", "Tom的"},
    };
    for (const Case &c : labels)
        EXPECT_EQ(documentLabel(c.input, en), c.expected) << c.input.toStdString();
    EXPECT_EQ(documentLabel(QStringLiteral("护照"), zh), QStringLiteral("护照"));

    // The shape is right but February has no 30th day, so no day comes back. dateTimeText then
    // keeps the whole text, time included, instead of converting part of it.
    EXPECT_FALSE(isoDay(QStringLiteral("2025-02-30")));
    EXPECT_EQ(dateTimeText(QStringLiteral("2025-02-30 10:00"), en), QStringLiteral("2025-02-30 10:00"));
    EXPECT_EQ(dateTimeText(QStringLiteral("2025-03-05 09:00"), en), QStringLiteral("Mar 5, 2025 09:00"));
    EXPECT_EQ(dateTimeText(QStringLiteral("2025-03-05"), zh), QStringLiteral("2025-03-05"));

    // The verb in front becomes Renew and the rest is worded like a document label, so 妈妈的护照 turns
    // into 妈妈's Passport here too.
    EXPECT_EQ(reminderTitleText(QStringLiteral("续办妈妈的护照"), en), QStringLiteral("Renew 妈妈's Passport"));
    EXPECT_EQ(reminderTitleText(QStringLiteral("给妈妈准备生日礼物"), en), QStringLiteral("Get a birthday gift for 妈妈"));
    EXPECT_EQ(reminderTitleText(QStringLiteral("续办妈妈的护照"), zh), QStringLiteral("续办妈妈的护照"));
    EXPECT_EQ(reminderTitleText(QStringLiteral("交房租"), en), QStringLiteral("交房租"));

    EXPECT_EQ(suggestionLabelText(QStringLiteral("问问栖语"), en), QStringLiteral("Ask Velmor"));
    EXPECT_EQ(suggestionLabelText(QStringLiteral("问问栖语"), zh), QStringLiteral("问问栖语"));
    EXPECT_EQ(suggestionLabelText(QStringLiteral("随便"), en), QStringLiteral("随便"));
    // QString's comparison treats null and empty as equal, so this asks only for a text without
    // characters.
    EXPECT_EQ(numberTailText(QString()), QString());
    // With no space in it there is nothing to split off, and the label comes back whole.
    EXPECT_EQ(expenseLabelText(QStringLiteral("无空格")), QStringLiteral("无空格"));
}

TEST(CardTexts, TapLinesInEnglish)
{
    // The count picks singular or plural: 1 天 gives “1 day” and 3 天 gives “3 days”, for birthdays
    // and for expiry. Dates written as 3月5日 carry no year, so the English has none either.
    const QList<Case> cases = {
        {"[用户从首页点开] 妈妈的生日还有 3 天", "妈妈's birthday is in 3 days"},
        {"妈妈的生日还有 1 天", "妈妈's birthday is in 1 day"},
        {"妈妈的生日就是今天", "妈妈's birthday is today"},
        {"妈妈的生日", "妈妈's birthday"},
        {"提醒：交房租（3月5日 9:00）", "Reminder: 交房租 (Mar 5 9:00)"},
        {"「房贷」", "“房贷”"},
        {"「房贷」：3月5日 金额未定", "“房贷”: Mar 5 amount not set"},
        {"「房贷」：3月5日 ¥5,000.00", "“房贷”: Mar 5 ¥5,000.00"},
        {"妈妈的护照 30 天后到期", "妈妈's Passport expires in 30 days"},
        {"护照 已过期 1 天", "Passport expired 1 day ago"},
        {"护照 今天到期", "Passport expires today"},
        {"看看这个", "看看这个"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(localizedCardLine(c.input, en), c.expected) << c.input.toStdString();
    // Chinese loses only the bracketed prefix.
    EXPECT_EQ(localizedCardLine(QStringLiteral("[用户从首页点开] 妈妈的生日还有 3 天"), zh), QStringLiteral("妈妈的生日还有 3 天"));
}

TEST(CardTexts, TitlesNotesAndBadges)
{
    EXPECT_EQ(openedFromText(QStringLiteral("首页"), zh), QStringLiteral("从首页点开"));
    EXPECT_EQ(openedFromText(QStringLiteral("首页"), en), QStringLiteral("Opened from Home"));
    // A page name without a translation still goes into the English sentence as it is.
    EXPECT_EQ(openedFromText(QStringLiteral("设置"), en), QStringLiteral("Opened from 设置"));
    // Each part between the dots is worded separately and keeps its position: document name,
    // birthday, age.
    EXPECT_EQ(cardNoteText(QStringLiteral("护照 · 3月5日生日 · 56 岁"), en), QStringLiteral("Passport · Birthday Mar 5 · age 56"));
    EXPECT_EQ(cardNoteText(QStringLiteral("生日 12月1日"), en), QStringLiteral("Birthday Dec 1"));
    EXPECT_EQ(cardNoteText(QStringLiteral("生日 12月1日"), zh), QStringLiteral("生日 12月1日"));
    EXPECT_EQ(loanEstimateTitle(QStringLiteral("贷款试算 · 等额本金（首月）"), en),
              QStringLiteral("Loan estimate · Equal principal (first month)"));
    // An unknown repayment method leaves the whole title in Chinese, including the first half that
    // could have been translated.
    EXPECT_EQ(loanEstimateTitle(QStringLiteral("贷款试算 · 其他"), en), QStringLiteral("贷款试算 · 其他"));
    EXPECT_FALSE(expiryPhrase(QStringLiteral("下周到期")));

    // One card is reused down to the end of the test, so every check depends on the type and title
    // set last. The type decides how the title is read.
    chatcard::ChatCard card;
    card.type = QStringLiteral("alarm");
    card.title = QStringLiteral("起床");
    // A name the user chose is kept. Only the default title 闹钟, checked next, is translated.
    EXPECT_EQ(cardTitleText(card, en), QStringLiteral("起床"));
    card.title = QStringLiteral("闹钟");
    EXPECT_EQ(cardTitleText(card, en), QStringLiteral("Alarm"));
    EXPECT_EQ(cardTitleText(card, zh), QStringLiteral("闹钟"));
    card.type = QStringLiteral("document");
    card.title = QStringLiteral("妈妈的护照");
    EXPECT_EQ(cardTitleText(card, en), QStringLiteral("妈妈's Passport"));
    card.type = QStringLiteral("plan");
    card.title = QStringLiteral("贷款试算 · 等额本息");
    EXPECT_EQ(cardTitleText(card, en), QStringLiteral("Loan estimate · Equal payments"));
}

TEST(CardSuggestionPrompt, ChineseSendsThePromptOrTheLabel)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("document");
    card.title = QStringLiteral("护照");
    // Year, month, day.
    const Day today{2025, 2, 3};
    EXPECT_EQ(suggestionPrompt(card, suggestion(QStringLiteral("问问怎么续办"), "ask", QStringLiteral("护照怎么续办？")), today, zh),
              QStringLiteral("护照怎么续办？"));
    // Without a prompt the label itself is sent.
    EXPECT_EQ(suggestionPrompt(card, suggestion(QStringLiteral("问问怎么续办"), "ask"), today, zh), QStringLiteral("问问怎么续办"));
    // English, label without a question: the Chinese prompt goes as it is.
    EXPECT_EQ(suggestionPrompt(card, suggestion(QStringLiteral("随便问问"), "ask", QStringLiteral("问点什么")), today, en),
              QStringLiteral("问点什么"));
}

TEST(CardSuggestionPrompt, DocumentContextCountsDaysAndOwners)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("document");
    card.title = QStringLiteral("护照");
    card.date = QStringLiteral("2025-03-05");
    const auto renew = suggestion(QStringLiteral("问问怎么续办"), "ask", QStringLiteral("怎么续办"));
    // Starts with a space because it is appended directly to the context sentence.
    const QString question = QStringLiteral(" How do I renew it? What do I need to prepare, where do I go, and how long does it take?");
    // In English the label selects the question and the card supplies the facts, so the Chinese
    // prompt is not sent. From Feb 3 to Mar 5, 2025 is 25 days left in February plus 5, hence 30.
    EXPECT_EQ(suggestionPrompt(card, renew, Day{2025, 2, 3}, en), QStringLiteral("My Passport expires on Mar 5 (in 30 days).") + question);
    EXPECT_EQ(documentContext(card, Day{2025, 3, 6}), QStringLiteral("My Passport expired on Mar 5 (1 day ago)."));
    EXPECT_EQ(documentContext(card, Day{2025, 3, 5}), QStringLiteral("My Passport expires today (Mar 5)."));
    // An owner on the card removes the “My” that would claim the document for the user.
    card.owner = QStringLiteral("妈妈");
    EXPECT_EQ(documentContext(card, Day{2025, 3, 5}), QStringLiteral("Passport expires today (Mar 5)."));
    // The dot between the two owner parts is dropped, the owner inside the title is not repeated,
    // and the note follows in brackets. With the date reset the sentence has no expiry clause.
    card.owner = QStringLiteral("妈妈 · 王芳");
    card.title = QStringLiteral("妈妈的护照");
    card.note = QStringLiteral("护照");
    card.date.reset();
    EXPECT_EQ(documentContext(card, Day{2025, 3, 5}), QStringLiteral("My 妈妈 王芳's Passport (Passport)."));
}

TEST(CardSuggestionPrompt, BirthdayReminderNoteAndPlanContexts)
{
    const QString gift = QStringLiteral("结合你记得的关于 TA 的信息，帮我想 3 个合适的礼物，说说理由和大概价位。");
    chatcard::ChatCard person;
    person.type = QStringLiteral("person");
    person.title = QStringLiteral("李华");
    person.note = QStringLiteral("妈妈 · 3月5日生日 · 56 岁");
    person.date = QStringLiteral("2025-03-05");
    // Only the facts, 喜欢园艺, survive from this prompt. The opening sentence and the closing request
    // are replaced by English wording.
    const auto ideas = suggestion(QStringLiteral("想想礼物"), "ask", QStringLiteral("李华快过生日了。TA 的情况：喜欢园艺。") + gift);
    EXPECT_EQ(suggestionPrompt(person, ideas, Day{2025, 3, 2}, en),
              QStringLiteral("李华 (my 妈妈) turns 56 on Mar 5, in 3 days. About them: 喜欢园艺. Based on what you remember "
                             "about them, suggest 3 good gifts, with reasons and rough prices."));
    // One day after the birthday the countdown is left out, so no negative number of days can
    // show.
    EXPECT_TRUE(suggestionPrompt(person, ideas, Day{2025, 3, 6}, en)
                    .startsWith(QStringLiteral("李华 (my 妈妈) turns 56 on Mar 5. About them: ")));
    // The relation and the age both come from the note. With the age alone, “(my …)” disappears.
    person.note = QStringLiteral("56 岁");
    EXPECT_EQ(birthdayContext(person, QString(), Day{2025, 3, 5}), QStringLiteral("李华 turns 56 on Mar 5, which is today."));
    // A note that merely repeats the name is not taken for a relation, and without an age the
    // sentence falls back to “has a birthday”.
    person.note = QStringLiteral("李华");
    EXPECT_EQ(birthdayContext(person, QString(), Day{2025, 3, 5}), QStringLiteral("李华 has a birthday on Mar 5, which is today."));

    chatcard::ChatCard reminder;
    reminder.type = QStringLiteral("reminder");
    reminder.title = QStringLiteral("交房租");
    reminder.time = QStringLiteral("09:00");
    // Only a time is set, so the sentence has “at 09:00” and no date.
    EXPECT_EQ(suggestionPrompt(reminder, suggestion(QStringLiteral("帮我看看"), "ask"), Day{2025, 3, 2}, en),
              QStringLiteral("I have a reminder “交房租” at 09:00. Take a look at this and tell me how to handle it."));

    chatcard::ChatCard note;
    note.type = QStringLiteral("note");
    note.title = QStringLiteral("周末计划");
    // An empty note adds nothing: the title, closed with a full stop, is followed directly by the
    // request.
    note.note = QString();
    EXPECT_EQ(suggestionPrompt(note, suggestion(QStringLiteral("帮我看看"), "ask"), Day{2025, 3, 2}, en),
              QStringLiteral("周末计划. Take a look at this and tell me how to handle it."));

    chatcard::ChatCard plan;
    plan.type = QStringLiteral("plan");
    plan.title = QStringLiteral("房贷");
    // With neither amount nor date the sentence says so instead of showing zero.
    EXPECT_EQ(suggestionPrompt(plan, suggestion(QStringLiteral("问问岚朵"), "ask"), Day{2025, 3, 2}, en),
              QStringLiteral("“房贷”: next payment amount not set. Help me plan for it and tell me whether I should prepay."));
    plan.amount = 1234.5;
    plan.date = QStringLiteral("2025-03-05");
    // The label decides what the amount means: outstanding money here, a statement to pay in the
    // check below.
    EXPECT_EQ(planPromptText(QStringLiteral("帮我想想怎么开口"), plan),
              QStringLiteral("“房贷” still has ¥1,234.50 outstanding, due back Mar 5. Help me write a tactful message that "
                             "reminds them to pay it back without hurting the relationship."));
    plan.amount = 1e30; // more fen than fit: the stored amount as it is
    // The digits are the exact value of the double nearest to 1e30, and this path adds no
    // thousands separators.
    EXPECT_TRUE(planPromptText(QStringLiteral("问问怎么还更划算"), plan)
                    .startsWith(QStringLiteral("“房贷”: this statement is ¥1000000000000000019884624838656.00, due Mar 5.")));

    // A Chinese full stop already counts as an ending, and empty text gets no lone full stop.
    EXPECT_EQ(sentenceEnded(QStringLiteral("好。")), QStringLiteral("好。"));
    EXPECT_EQ(sentenceEnded(QString()), QString());
    EXPECT_EQ(sentenceEnded(QStringLiteral("ok")), QStringLiteral("ok."));
    // Pieces are trimmed, empty ones skipped, and each is ended before joining: “ \ta ” becomes
    // “a.” and “b!” stays.
    EXPECT_EQ(joinedSentences({QStringLiteral(" \ta "), QString(), QStringLiteral("b!")}), QStringLiteral("a. b!"));
}
