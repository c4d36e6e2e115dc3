/*
 * Checks tools from their declaration to the title a user sees: lookup and listing in the
 * registry, parameter schemas, default policies, runs, and stored titles shown again in another
 * language. Tests that need a tool get it from makeTool and replace only what they are about. Runs
 * go through runTool, which turns a thrown ToolError into an outcome that can be compared.
 */
#include "AppLanguage.h"
#include "Tool.h"
#include "ToolShown.h"
#include "ToolText.h"
#include "ToolTestSupport.h"

#include <QCoro/QCoroTask>
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// The title and the call line are functions, not stored texts, so they are worked out in the
// language in force when they are called. The tests of stored titles rely on this to get Chinese
// and English from one tool.
Tool makeTool(const QString &name, const QString &description = {})
{
    Tool tool;
    tool.name = name;
    tool.titleFn = [] { return toolText(QStringLiteral("查找记忆")); };
    tool.description = description;
    tool.parameters = objectSchema();
    tool.describeFn = [](const JSONObject &args) { return textCallLine(args, QStringLiteral("查找记忆："), QStringLiteral("query")); };
    // Captures nothing and takes its parameters by value: a coroutine keeps copies of its
    // parameters, but not the lambda object and its captures.
    tool.runFn = [](JSONObject, ToolContext) -> QCoro::Task<QString> { co_return QStringLiteral("ok"); };
    return tool;
}

} // namespace

TEST(ToolRegistryTest, FirstOfANameWinsAndThePredicateIsAskedAtEachRead)
{
    // The predicate below holds this by reference, so a later change reaches the registry without
    // building it again.
    bool searchOn = false;
    ToolRegistry empty({}, [](const QString &) { return true; });
    EXPECT_TRUE(empty.specEntries().empty());
    EXPECT_EQ(empty.byName(QStringLiteral("x")), nullptr);

    ToolRegistry registry({makeTool("a", "first"), makeTool("web_search"), makeTool("a", "second")},
                          [&](const QString &name) { return name != QLatin1String("web_search") || searchOn; });
    // all() keeps both tools named "a", and it and byName() pass over the predicate: web_search is
    // found while it is switched off.
    EXPECT_EQ(registry.all().size(), 3u);
    ASSERT_NE(registry.byName("a"), nullptr);
    EXPECT_EQ(registry.byName("a")->description, QStringLiteral("first"));
    EXPECT_NE(registry.byName("web_search"), nullptr);

    auto names = [&] {
        QStringList out;
        for (const auto &entry : registry.specEntries())
            out << entry.name + ":" + entry.description;
        return out;
    };
    // Only the predicate filters this list, so the second "a" stays in it although byName() never
    // returns it.
    EXPECT_EQ(names(), (QStringList{"a:first", "a:second"}));
    searchOn = true;
    EXPECT_EQ(names(), (QStringList{"a:first", "web_search:", "a:second"}));

    // As the chat request sends it.
    const QList<ToolSpec> specs = registry.specs();
    // Three specs, because searchOn is still true. The test stops here on a mismatch, since
    // front() needs an entry.
    ASSERT_EQ(specs.size(), 3);
    // Compared as text, so the order of keys counts: they come out sorted by name.
    EXPECT_EQ(specs.front().toJson().dump(),
              R"({"function":{"description":"first","name":"a","parameters":{"properties":{},"required":[],"type":"object"}},"type":"function"})");
}

TEST(ToolSchemaTest, Builders)
{
    auto schema = stringParam("query", "检索关键词", true);
    EXPECT_EQ(objectSchema(schema), *JSON::parse(QStringLiteral(
        R"({"type":"object","properties":{"query":{"type":"string","description":"检索关键词"}},"required":["query"]})")));

    // Each builder adds to the schema passed last. Using "query" again replaces its property, so
    // the type changes from string to integer.
    schema = integerParam("query", "n", true, schema);
    schema = enumParam("kind", "k", {}, false, schema);
    schema = arrayParam("tags", "t", false, schema);
    // The inner call runs first, so amount is in the schema before lunar is added to it.
    schema = booleanParam("lunar", "l", false, numberParam("amount", "a", true, schema));
    const JSON built = objectSchema(schema);
    EXPECT_EQ((*built["properties"])["query"], JSON::object({{"type", "integer"}, {"description", "n"}}));
    EXPECT_EQ((*built["properties"])["kind"], JSON::object({{"type", "string"}, {"enum", JSON(JSONArray{})}, {"description", "k"}}));
    EXPECT_EQ(*(*(*built["properties"])["tags"])["items"], JSON::object({{"type", "string"}}));
    // Names stand in the order of the calls. "query" was required twice and is listed twice,
    // though it has one property.
    EXPECT_EQ(*built["required"], JSON::array({"query", "query", "amount"}));
}

TEST(ToolPolicyTest, RawValuesAndDefaults)
{
    // Raw values match by exact case: upper case for policies, lower case for risks.
    EXPECT_EQ(policyFromRawValue("AUTO"), Policy::Auto);
    EXPECT_EQ(policyFromRawValue("DENY"), Policy::Deny);
    EXPECT_EQ(policyFromRawValue("auto"), std::nullopt);
    EXPECT_EQ(riskFromRawValue("external"), Risk::External);
    EXPECT_EQ(riskFromRawValue("Read"), std::nullopt);
    EXPECT_EQ(defaultPolicy(Risk::Read), Policy::Auto);
    EXPECT_EQ(defaultPolicy(Risk::Write), Policy::Auto);
    EXPECT_EQ(defaultPolicy(Risk::Delete), Policy::Ask);
    EXPECT_EQ(defaultPolicy(Risk::External), Policy::Ask);
}

TEST(ToolRunTest, ErrorsReachTheCaller)
{
    Tool tool = makeTool("fail");
    // With no id, requireArg throws inside the coroutine, and its message becomes the outcome's
    // text. A number is returned as text, so 4 gives "4".
    tool.runFn = [](JSONObject args, ToolContext) -> QCoro::Task<QString> {
        co_return requireArg(args, QStringLiteral("id"));
    };
    const auto failed = runTool(tool, {});
    EXPECT_TRUE(failed.failed);
    EXPECT_EQ(failed.text, QStringLiteral("缺少参数 id"));
    const auto done = runTool(tool, {{"id", JSON::number(4)}});
    EXPECT_FALSE(done.failed);
    EXPECT_EQ(done.text, QStringLiteral("4"));
}

TEST(ToolShownTest, StoredTitlesRenderAgain)
{
    const Tool tool = makeTool("search_memory");
    // This is what the tool's describeFn yields in Chinese for args. A stored line that matches it
    // can be rendered again in English.
    const QString line = QStringLiteral("查找记忆：香菜");
    const QString args = QStringLiteral("{\"query\":\"香菜\"}");
    // Chinese, or a tool that is gone: as stored.
    EXPECT_EQ(shownToolTitle(&tool, "search_memory", args, line, "zh"), line);
    EXPECT_EQ(shownToolTitle(nullptr, "search_memory", args, line, "en"), line);
    // With neither a tool nor a stored title, the name is all that is left to show.
    EXPECT_EQ(shownToolTitle(nullptr, "search_memory", std::nullopt, std::nullopt, "en"), QStringLiteral("search_memory"));

    EXPECT_EQ(shownToolTitle(&tool, "search_memory", args, line, "en"), QStringLiteral("Search memory: 香菜"));
    // Without arguments, the stored text is matched to the bare title. A text that fits neither
    // form, as in the next check, is shown as stored.
    EXPECT_EQ(shownToolTitle(&tool, "search_memory", std::nullopt, QStringLiteral("查找记忆"), "en"), QStringLiteral("Search memory"));
    EXPECT_EQ(shownToolTitle(&tool, "search_memory", args, QStringLiteral("别的"), "en"), QStringLiteral("别的"));

    QString prompt;
    {
        // The block ends the override before the English title is asked for.
        LanguageOverride chinese(QStringLiteral("zh"));
        prompt = deletePersonPrompt(QStringLiteral("小满"), "zh");
    }
    EXPECT_EQ(prompt, QStringLiteral("删除亲友「小满」？删除后，家里每个人的设备上都会删除小满和他的证件。"));
    // The prompt is recognised by its wording alone, without arguments; the person's name is taken
    // from it and put in both places of the English text.
    const QString english = shownToolTitle(&tool, "delete_item", std::nullopt, prompt, "en");
    EXPECT_EQ(english, QStringLiteral("Delete 小满? 小满 and their documents will be removed from every family member's devices."));
    // Only the beginning fits the prompt, which is not enough, so the text stays as stored.
    const QString partial = QStringLiteral("删除亲友「小满」？旧的说明");
    EXPECT_EQ(shownToolTitle(&tool, "delete_item", std::nullopt, partial, "en"), partial);
}
