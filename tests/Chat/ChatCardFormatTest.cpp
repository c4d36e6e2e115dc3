/*
 * Pins down the text forms of a chat card: its JSON, the amounts and times shown on it, and the
 * event lines that record what a user did with it. The cases run from strict decoding, through the
 * more lenient reader for stored rows, to the presenter that turns the JSON into a title and
 * subtitle. Stored conversations depend on these forms, so a changed expectation here affects data
 * already written. Nothing is shared between the tests, and no store or event loop is needed.
 */
#include "ChatCardFormat.h"
#include "ChatCard.h"
#include "ChatCardPresenter.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <gtest/gtest.h>

using namespace chatcard;

// Optional fields that are unset leave no key behind, while the flags, the state and the
// suggestion list are written even at their defaults.
TEST(ChatCardFormat, EncodesOnlyPresentFieldsAndRoundTrips)
{
    ChatCard bare;
    bare.type = QStringLiteral("note");
    bare.title = QStringLiteral("t");
    const auto j = nlohmann::json::parse(bare.jsonText().toStdString());
    std::vector<std::string> keys;
    for (auto it = j.begin(); it != j.end(); ++it)
        keys.push_back(it.key());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(keys, (std::vector<std::string>{"hasImage", "state", "suggestions", "suggestionsUsed", "title", "type"}));

    ChatCard full = bare;
    full.id = 42;
    full.amount = 2.5;
    full.date = QStringLiteral("2025-03-05");
    // Too large for 32 bits, so the round trip also shows that the value is not narrowed on the
    // way.
    full.startMillis = 1700000000000;
    // Suggestions are filled by position here and below: label, kind and prompt first, the date
    // fourth and the period last.
    full.suggestions = {{QStringLiteral("保存"), QStringLiteral("ask"), QStringLiteral("p"), std::nullopt, std::nullopt, 3}};
    full.hasImage = true;
    EXPECT_EQ(ChatCard::fromJSON(full.jsonText()), full);

    // JSON has no form for NaN. The whole card is then written as an empty object, which does not
    // decode because type and title are missing.
    full.amount = std::nan("");
    EXPECT_EQ(full.jsonText(), QStringLiteral("{}"));
    EXPECT_EQ(ChatCard::fromJSON(QStringLiteral("{}")), std::nullopt);
}

// Type and title are required, and a field of the wrong type rejects the whole card instead of
// being skipped. A null optional field counts as absent.
TEST(ChatCardFormat, DecodingRules)
{
    struct Case
    {
        const char *json;
        bool decodes;
    };
    // The large id is 2^64 - 1, which does not fit a signed 64-bit number and must be refused, not
    // wrapped round to -1. The suggestion without a kind makes the whole card invalid.
    const std::vector<Case> cases = {
        {R"({"type":"reminder","title":"x"})", true},
        {R"({"type":"reminder"})", false},
        {R"({"type":"reminder","title":"x","id":"7"})", false},
        {R"({"type":"reminder","title":"x","id":null,"state":null})", true},
        {R"({"type":"reminder","title":"x","suggestions":[{"label":"a"}]})", false},
        {R"({"type":"reminder","title":"x","amount":"3"})", false},
        {R"({"type":"reminder","title":"x","id":18446744073709551615})", false},
        {R"([1,2])", false},
        {R"({"type":"reminder","title":)", false},
    };
    for (const Case &c : cases) {
        // Names the JSON text in a failure message, since the cases share one check.
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ChatCard::fromJSON(QString::fromUtf8(c.json)).has_value(), c.decodes);
    }
    // An empty state is a value and is kept as it is. Only a missing one falls back to "active",
    // as the next check shows.
    const auto card = ChatCard::fromJSON(QStringLiteral(R"({"type":"reminder","title":"x","state":""})"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->state, QString());
    EXPECT_EQ(ChatCard::fromJSON(QStringLiteral(R"({"type":"a","title":"x"})"))->state, QStringLiteral("active"));
    EXPECT_EQ(ChatCard::fromJSON(std::nullopt), std::nullopt);
}

TEST(ChatCardFormat, OlderStoredFormStillReads)
{
    // Cards were once stored with their suggestions as plain texts: each is read as a question.
    const QString older = QStringLiteral(R"({"type":"expense","id":4,"title":"午饭","amount":32.5,"state":"done",)"
                                         R"("suggestions":["再记一笔",7],"suggestionsUsed":true,"hasImage":true})");
    // The strict decoder refuses plain-text suggestions; reading them is left to
    // chatCardFromJSONText, which accepts both forms.
    EXPECT_FALSE(ChatCard::fromJSON(older));
    const auto card = chatCardFromJSONText(older);
    ASSERT_TRUE(card);
    EXPECT_EQ(card->id, 4);
    EXPECT_EQ(card->amount, 32.5);
    EXPECT_EQ(card->state, QStringLiteral("done"));
    EXPECT_TRUE(card->suggestionsUsed);
    EXPECT_TRUE(card->hasImage);
    // The old text serves as both label and prompt, so tapping the chip sends what it says. The
    // number 7 in the old list is not a text and is dropped.
    const Suggestion question{QStringLiteral("再记一笔"), QStringLiteral("ask"), QStringLiteral("再记一笔"),
                              std::nullopt, std::nullopt, std::nullopt};
    EXPECT_EQ(card->suggestions, std::vector<Suggestion>{question});

    // What a tool leaves is stored in the current form and reads back unchanged.
    ChatCard fromTool;
    fromTool.type = QStringLiteral("reminder");
    fromTool.title = QStringLiteral("交房租");
    fromTool.date = QStringLiteral("2025-03-07");
    fromTool.suggestions = {question};
    EXPECT_EQ(chatCardFromJSONText(chatCardJSONText(fromTool)), fromTool);
    // The lenient reader still insists on a type, and gives nothing when there is no text at all.
    EXPECT_FALSE(chatCardFromJSONText(QStringLiteral(R"({"title":"x"})")));
    EXPECT_FALSE(chatCardFromJSONText(std::nullopt));
}

TEST(ChatCardFormat, TextsAndActions)
{
    // Whole amounts are shown without decimals and others with two, rounded: 1/3 becomes 0.33.
    EXPECT_EQ(cardAmountText(30.0), QStringLiteral("30"));
    EXPECT_EQ(cardAmountText(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(cardAmountText(-3.0), QStringLiteral("-3"));
    EXPECT_EQ(cardAmountText(1.0 / 3), QStringLiteral("0.33"));
    ChatCard c;
    // With no date set, the time stands alone, without a leading space.
    c.time = QStringLiteral("07:30");
    EXPECT_EQ(c.whenText(), QStringLiteral("07:30"));
    // Action names must match exactly, including case. An unknown or empty name gives no action,
    // so a caller has to handle that.
    EXPECT_EQ(cardActionFromRaw(QStringLiteral("Dial")), std::nullopt);
    EXPECT_EQ(cardActionFromRaw(QString()), std::nullopt);
    EXPECT_EQ(cardActionFromRaw(QStringLiteral("copyNumber")), CardAction::copyNumber);
    // The enumerator has an underscore because delete is a C++ keyword; the stored name does not.
    EXPECT_EQ(rawValue(CardAction::delete_), QStringLiteral("delete"));
}

namespace {

// Takes UTF-8 literals and sets the two required fields, leaving the rest unset so that each row
// shows how a line reads without them.
ChatCard card(const char *type, const char *title)
{
    ChatCard c;
    c.type = QString::fromUtf8(type);
    c.title = QString::fromUtf8(title);
    return c;
}

} // namespace

// The wording depends on the card's type and the action together. A pair with no wording of its
// own, such as dialling an alarm, gets a general line saying the user operated on the card.
TEST(CardEventLines, ButtonLinesByTypeAndAction)
{
    ChatCard alarm = card("alarm", "起床");
    alarm.time = QStringLiteral("07:30");
    ChatCard reminder = card("reminder", "买菜");
    reminder.date = QStringLiteral("2025-03-05");
    ChatCard expense = card("expense", "午饭");
    expense.category = QStringLiteral("餐饮");
    expense.amount = 35;
    expense.note = QStringLiteral("午饭");
    ChatCard document = card("document", "护照");
    document.masked = QStringLiteral("尾号 1234");
    ChatCard calendar = card("calendar", "牙医");
    calendar.date = QStringLiteral("2025-03-05");
    calendar.time = QStringLiteral("15:00");

    struct Row
    {
        ChatCard card;
        CardAction action;
        const char *line;
    };
    // Missing values leave visible traces that are part of the expected text: an alarm without a
    // time keeps the space before its title, and an expense without an amount shows a question
    // mark. The last row has "Alarm" with a capital, which is not the type "alarm" and so gets the
    // general line.
    const QList<Row> rows = {
        {alarm, CardAction::turnOff, "用户把 07:30「起床」闹钟关闭了"},
        {card("alarm", "起床"), CardAction::turnOff, "用户把 「起床」闹钟关闭了"},
        {alarm, CardAction::turnOn, "用户重新开启了 07:30「起床」闹钟"},
        {alarm, CardAction::dial, "用户操作了 07:30「起床」闹钟"},
        {reminder, CardAction::complete, "用户把提醒「买菜」（2025-03-05）标记为已完成"},
        {reminder, CardAction::delete_, "用户删除了提醒「买菜」（2025-03-05）"},
        {calendar, CardAction::open, "用户打开系统日历查看了日程「牙医」（2025-03-05 15:00）"},
        {calendar, CardAction::delete_, "用户操作了日程「牙医」"},
        {expense, CardAction::delete_, "用户撤销了记账「餐饮 ¥35 午饭」"},
        {card("expense", "x"), CardAction::open, "用户查看了记账「 ¥?」"},
        {document, CardAction::copyNumber, "用户验证身份后复制了「护照」的号码（尾号 1234）"},
        {document, CardAction::reveal, "用户验证身份后查看了「护照」的完整号码（尾号 1234）"},
        {document, CardAction::delete_, "用户删除了档案「护照」"},
        {document, CardAction::open, "用户打开档案库查看了「护照」"},
        {card("account", "邮箱"), CardAction::revealSecret, "用户解锁后查看了「邮箱」的机密字段"},
        {card("person", "李华"), CardAction::delete_, "用户删除了亲友「李华」"},
        {card("call", "牙科诊所"), CardAction::dial, "用户拨打了「牙科诊所」的电话"},
        {card("plan", "房贷"), CardAction::open, "用户操作了「房贷」"},
        {card("Alarm", "起床"), CardAction::turnOff, "用户操作了「起床」"},
    };
    for (const Row &row : rows)
        EXPECT_EQ(cardEventLine(row.card, row.action, std::nullopt), QStringLiteral("[卡片操作] ") + QString::fromUtf8(row.line))
            << row.line;

    // With the note gone, the line ends right after the amount and leaves no trailing space.
    expense.amount = 2.5;
    expense.note.reset();
    EXPECT_EQ(cardEventLine(expense, CardAction::delete_, std::nullopt), QStringLiteral("[卡片操作] 用户撤销了记账「餐饮 ¥2.50」"));

    reminder.time = QStringLiteral("09:00");
    // Postponing is the one action here that uses the third argument: the card as it is after the
    // change, which supplies the new date and time.
    ChatCard later = reminder;
    later.date = QStringLiteral("2025-03-06");
    EXPECT_EQ(cardEventLine(reminder, CardAction::postpone, later),
              QStringLiteral("[卡片操作] 用户把提醒「买菜」（2025-03-05 09:00）推迟到 2025-03-06 09:00"));
    // Without the changed card, the line falls back to the old card's own date and time for the
    // target.
    EXPECT_EQ(cardEventLine(reminder, CardAction::postpone, std::nullopt),
              QStringLiteral("[卡片操作] 用户把提醒「买菜」（2025-03-05 09:00）推迟到 2025-03-05 09:00"));
}

// Suggestion lines follow the chip's kind. The period is mentioned only when it is set.
TEST(CardEventLines, SuggestionLines)
{
    const ChatCard loan = card("plan", "房贷");
    Suggestion paid{QStringLiteral("已还"), QStringLiteral("paid"), std::nullopt, std::nullopt, std::nullopt, 3};
    EXPECT_EQ(cardActionLine(loan, paid), QStringLiteral("[卡片操作] 用户在「房贷」卡片上标记了已还（第 3 期）"));
    paid.period.reset();
    EXPECT_EQ(cardActionLine(loan, paid), QStringLiteral("[卡片操作] 用户在「房贷」卡片上标记了已还"));
    // With no reminder title the label takes its place, and with no date the brackets stay empty.
    const Suggestion remind{QStringLiteral("提前一周提醒"), QStringLiteral("remind"), std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt};
    EXPECT_EQ(cardActionLine(card("document", "护照"), remind),
              QStringLiteral("[卡片操作] 用户在「护照」卡片上设了提醒「提前一周提醒」（）"));
    const Suggestion edit{QStringLiteral("已续办·更新到期日"), QStringLiteral("edit"), std::nullopt, std::nullopt, std::nullopt,
                          std::nullopt};
    EXPECT_EQ(cardActionLine(card("document", "护照"), edit),
              QStringLiteral("[卡片操作] 用户选择「已续办·更新到期日」，打开了「护照」的编辑页"));
    const Suggestion snooze{QStringLiteral("明天再提醒"), QStringLiteral("snooze"), std::nullopt, std::nullopt, std::nullopt,
                            std::nullopt};
    EXPECT_EQ(cardActionLine(loan, snooze), QStringLiteral("[卡片操作] 用户选择明天再提醒「房贷」"));
    // An "ask" chip has no line, as the prompt itself becomes the user's message. An unknown kind
    // has none either.
    EXPECT_FALSE(cardActionLine(loan, {QStringLiteral("问问"), QStringLiteral("ask"), QStringLiteral("p"), std::nullopt,
                                       std::nullopt, std::nullopt}));
    EXPECT_FALSE(cardActionLine(loan, {QStringLiteral("x"), QStringLiteral("other"), std::nullopt, std::nullopt, std::nullopt,
                                       std::nullopt}));
}

// The amount takes the title's place, with grouped thousands and two decimals. Changing the
// language after the JSON is set must reword the due day.
TEST(ChatCardFormat, PlanRowShowsMoneyAndDueDay)
{
    ChatCard plan;
    plan.type = QStringLiteral("plan");
    plan.title = QStringLiteral("车贷");
    plan.amount = 1234.5;
    plan.date = QStringLiteral("2025-03-07");
    ChatCardPresenter presenter;
    presenter.setJson(plan.jsonText());
    presenter.setLanguage(QStringLiteral("en"));
    EXPECT_EQ(presenter.titleText(), QStringLiteral("¥1,234.50"));
    EXPECT_TRUE(presenter.subtitleText().endsWith(QStringLiteral("Due Mar 7"))) << presenter.subtitleText().toStdString();
    presenter.setLanguage(QStringLiteral("zh"));
    EXPECT_TRUE(presenter.subtitleText().endsWith(QStringLiteral("3月7日到期"))) << presenter.subtitleText().toStdString();

    // Too large for fen: shown as it is stored.
    plan.amount = -1e30;
    presenter.setJson(plan.jsonText());
    // These are the digits of the double nearest to -1e30, written in full and without grouping.
    EXPECT_EQ(presenter.titleText(), QStringLiteral("¥-1000000000000000019884624838656.00"));
}
