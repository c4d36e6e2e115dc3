#include "ChatCardFormat.h"

#include <nlohmann/json.hpp>

#include <cmath>
#include <gtest/gtest.h>

using namespace chatcard;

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
    full.startMillis = 1700000000000;
    full.suggestions = {{QStringLiteral("保存"), QStringLiteral("ask"), QStringLiteral("p"), std::nullopt, std::nullopt, 3}};
    full.hasImage = true;
    EXPECT_EQ(ChatCard::fromJSON(full.jsonText()), full);

    full.amount = std::nan("");
    EXPECT_EQ(full.jsonText(), QStringLiteral("{}"));
    EXPECT_EQ(ChatCard::fromJSON(QStringLiteral("{}")), std::nullopt);
}

TEST(ChatCardFormat, DecodingRules)
{
    struct Case
    {
        const char *json;
        bool decodes;
    };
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
        SCOPED_TRACE(c.json);
        EXPECT_EQ(ChatCard::fromJSON(QString::fromUtf8(c.json)).has_value(), c.decodes);
    }
    const auto card = ChatCard::fromJSON(QStringLiteral(R"({"type":"reminder","title":"x","state":""})"));
    ASSERT_TRUE(card);
    EXPECT_EQ(card->state, QString());
    EXPECT_EQ(ChatCard::fromJSON(QStringLiteral(R"({"type":"a","title":"x"})"))->state, QStringLiteral("active"));
    EXPECT_EQ(ChatCard::fromJSON(std::nullopt), std::nullopt);
}

TEST(ChatCardFormat, TextsAndActions)
{
    EXPECT_EQ(cardAmountText(30.0), QStringLiteral("30"));
    EXPECT_EQ(cardAmountText(2.5), QStringLiteral("2.50"));
    EXPECT_EQ(cardAmountText(-3.0), QStringLiteral("-3"));
    EXPECT_EQ(cardAmountText(1.0 / 3), QStringLiteral("0.33"));
    ChatCard c;
    c.time = QStringLiteral("07:30");
    EXPECT_EQ(c.whenText(), QStringLiteral("07:30"));
    EXPECT_EQ(cardActionFromRaw(QStringLiteral("Dial")), std::nullopt);
    EXPECT_EQ(cardActionFromRaw(QString()), std::nullopt);
    EXPECT_EQ(cardActionFromRaw(QStringLiteral("copyNumber")), CardAction::copyNumber);
    EXPECT_EQ(rawValue(CardAction::delete_), QStringLiteral("delete"));
}
