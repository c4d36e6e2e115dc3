/*
 * Checks the provider table, the builders that turn a base address into request addresses, the
 * picker's search and grouping, and the mapping of older settings onto provider ids. The expected
 * values are written out as literals, so a changed row, order or normalisation rule shows up as a
 * failed comparison. The cloud row exists only while the cloud_base_url default holds an address,
 * which is why the row count is tested in both states. The migration tests hand an Old value to
 * run and inspect the resulting plan, in which a key appears as the id it should go to.
 */
#include "ProviderCatalog.h"
#include "ProviderMigration.h"

#include "AppDefaults.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

const QString kArk = QStringLiteral("https://ark.cn-beijing.volces.com");

struct AddressCase
{
    const char *base;
    const char *chat;
    const char *models;
};

} // namespace

TEST(ProviderCatalog, HoldsEighteenRowsInOrder)
{
    TestEnvironment env;
    EXPECT_FALSE(Provider::find(QStringLiteral("ondrava_cloud"))) << "offered without a cloud address";
    EXPECT_EQ(Provider::catalog().size(), 17);
    // Setting the address adds one row, 17 to 18. Both find and catalog pick it up at once, so
    // neither may keep a list built earlier.
    appDefaults().setValue(QStringLiteral("cloud_base_url"), QStringLiteral("https://cloud.example.org/"));
    EXPECT_EQ(Provider::find(QStringLiteral("ondrava_cloud"))->baseURL, u"https://cloud.example.org/v1/ai");
    const auto rows = Provider::catalog();
    // Fatal on a wrong size, because the indexed reads below would run past a shorter list.
    ASSERT_EQ(rows.size(), 18);
    EXPECT_EQ(rows.first().id, u"ark_plan");
    EXPECT_EQ(rows.at(1).id, u"ondrava_cloud");
    EXPECT_EQ(rows.last().id, u"mistral");
    EXPECT_EQ(Provider::pickable().size(), 17);
    EXPECT_TRUE(Provider::find(QStringLiteral("deepseek")));
    // Ids are compared with their case, unlike the host part of an address.
    EXPECT_FALSE(Provider::find(QStringLiteral("DeepSeek")));
    for (const auto &row : rows)
        EXPECT_EQ(row.keyURL.isEmpty(), row.id == u"ondrava_cloud") << row.id.toStdString();
}

TEST(ProviderCatalog, BuildsRequestAddresses)
{
    // Spaces, query, fragment and trailing slashes are dropped first. "/v1" is added only when the
    // path has no version segment: "/v1beta/openai" has one and stays, while "/V1", "/v1.5" and a
    // host named v1 do not count. A base that already ends in "/chat/completions" keeps it for
    // chat but loses it for models, so "/x/chat/completions" leaves "/x" and gives "/x/v1/models".
    const AddressCase cases[] = {
        {" https://h.example/v1/?x=1#frag ", "https://h.example/v1/chat/completions", "https://h.example/v1/models"},
        {"https://h.example", "https://h.example/v1/chat/completions", "https://h.example/v1/models"},
        {"https://h.example/api/plan", "https://h.example/api/plan/v1/chat/completions", "https://h.example/api/plan/v1/models"},
        {"https://h.example/v1/chat/completions//", "https://h.example/v1/chat/completions", "https://h.example/v1/models"},
        {"https://h.example/x/chat/completions", "https://h.example/x/chat/completions", "https://h.example/x/v1/models"},
        {"https://h.example/v1beta/openai", "https://h.example/v1beta/openai/chat/completions", "https://h.example/v1beta/openai/models"},
        {"https://v1/api", "https://v1/api/v1/chat/completions", "https://v1/api/v1/models"},
        {"https://h.example/V1", "https://h.example/V1/v1/chat/completions", "https://h.example/V1/v1/models"},
        {"https://h.example/v1.5", "https://h.example/v1.5/v1/chat/completions", "https://h.example/v1.5/v1/models"},
        {"h.example/v1", "h.example/v1/chat/completions", "h.example/v1/models"},
    };
    for (const auto &c : cases) {
        // Names the failing base, since both comparisons share one line for the ten cases.
        SCOPED_TRACE(c.base);
        EXPECT_EQ(chatCompletionsURL(QString::fromUtf8(c.base)), QString::fromUtf8(c.chat));
        EXPECT_EQ(modelsURL(QString::fromUtf8(c.base)), QString::fromUtf8(c.models));
    }
}

TEST(ProviderCatalog, BuildsResponsesAddresses)
{
    // An existing version inside the path is kept, as in "/api/v3" and "/v1/ai". A path that is
    // just "/v1" is changed to "/v3", and one without a version, such as "/api/plan", gets "/v3"
    // added.
    EXPECT_EQ(responsesURL(kArk + QStringLiteral("/api/v3")), kArk + QStringLiteral("/api/v3/responses"));
    EXPECT_EQ(responsesURL(QStringLiteral("https://c.example/v1/ai")), QStringLiteral("https://c.example/v1/ai/responses"));
    EXPECT_EQ(responsesURL(QStringLiteral("https://c.example/v1")), QStringLiteral("https://c.example/v3/responses"));
    EXPECT_EQ(responsesURL(kArk + QStringLiteral("/api/plan")), kArk + QStringLiteral("/api/plan/v3/responses"));
}

TEST(ProviderCatalog, MatchKeysAndMatching)
{
    EXPECT_EQ(baseMatchKey(QStringLiteral("HTTPS://H.Example/v1/")), baseMatchKey(QStringLiteral("https://h.example")));
    EXPECT_NE(baseMatchKey(QStringLiteral("https://h.example/V1")), baseMatchKey(QStringLiteral("https://h.example")));
    EXPECT_EQ(baseMatchKey(QStringLiteral("https://H.example/Path")), QStringLiteral("https://h.example/Path"));
    // An added "/v1" disappears in the key and the row still matches; an added "/v3" is kept, so
    // ark_plan is not found.
    EXPECT_EQ(Provider::matching(Provider::find(QStringLiteral("ark_api"))->baseURL + QStringLiteral("/v1"))->id, u"ark_api");
    EXPECT_FALSE(Provider::matching(Provider::find(QStringLiteral("ark_plan"))->baseURL + QStringLiteral("/v3")));
    EXPECT_EQ(removingWhitespace(QStringLiteral(" a b\n\tc ")), QStringLiteral("abc"));
}

TEST(ProviderCatalog, PickerSearchAndGrouping)
{
    auto ids = [](const QList<Provider> &rows) {
        QStringList out;
        for (const auto &r : rows)
            out << r.id;
        return out;
    };
    const auto all = Provider::catalog();
    // A query of spaces alone filters nothing. The last argument decides which region leads: true
    // puts cn first, false puts intl first, as the final call here shows.
    auto sections = pickerSections(all, {}, std::nullopt, QStringLiteral("   "), true);
    ASSERT_EQ(sections.size(), 2);
    EXPECT_EQ(sections[0].first, PickerGroup::cn);
    EXPECT_EQ(sections[1].first, PickerGroup::intl);

    // The id "dashscope" contains nothing like this query, so the search has to look at more than
    // ids.
    sections = pickerSections(all, {}, std::nullopt, QStringLiteral("Bai Lian"), false);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(ids(sections[0].second), QStringList{QStringLiteral("dashscope")});

    sections = pickerSections(all, {}, std::nullopt, QStringLiteral("ARK"), true);
    ASSERT_EQ(sections.size(), 1);
    EXPECT_EQ(ids(sections[0].second),
              (QStringList{QStringLiteral("ark_plan"), QStringLiteral("ark_coding"), QStringLiteral("ark_api")}));

    // Both custom rows carry the same name, so only the id can tell the configured one from the
    // other.
    Provider custom;
    custom.id = QStringLiteral("custom_1");
    custom.name = custom.nameEn = QStringLiteral("Mine");
    Provider other = custom;
    other.id = QStringLiteral("custom_2");
    auto rows = all;
    rows << custom << other;
    sections = pickerSections(rows, {QStringLiteral("openai"), QStringLiteral("custom_1"), QStringLiteral("deepseek")},
                              QStringLiteral("openai"), QString(), false);
    ASSERT_EQ(sections.size(), 4);
    EXPECT_EQ(sections[0].first, PickerGroup::setUp);
    // The active provider comes first and the rest follow row order, not the order of the ids
    // passed in: deepseek precedes custom_1 although it was listed after it.
    EXPECT_EQ(ids(sections[0].second),
              (QStringList{QStringLiteral("openai"), QStringLiteral("deepseek"), QStringLiteral("custom_1")}));
    EXPECT_EQ(sections[1].first, PickerGroup::intl);
    EXPECT_EQ(sections[3].first, PickerGroup::other);
    EXPECT_EQ(ids(sections[3].second), QStringList{QStringLiteral("custom_2")});
}

TEST(ProviderMigration, MapsOlderConfigurations)
{
    using namespace ProviderMigration;
    auto r = run(Old{});
    EXPECT_EQ(r.active, u"ark_plan");
    EXPECT_EQ(r.models, (QMap<QString, QString>{{QStringLiteral("ark_plan"), QStringLiteral("ark-code-latest")}}));
    EXPECT_TRUE(r.customs.isEmpty());
    // One false result covers all four optionals, so an empty configuration moves no key and sets
    // no fallback.
    EXPECT_FALSE(r.mainKeyTo || r.visionKeyTo || r.copyMainKeyTo || r.visionFallback);

    Old old;
    // Spaces, capitals, the endpoint path and the last slash all have to go before this is
    // recognised as a built-in provider; otherwise it would become a custom one.
    old.baseURL = QStringLiteral(" HTTPS://API.MOONSHOT.CN/v1/chat/completions/ ");
    old.hasKey = true;
    r = run(old);
    EXPECT_EQ(r.active, u"moonshot");
    EXPECT_TRUE(r.customs.isEmpty());
    EXPECT_EQ(r.mainKeyTo, QStringLiteral("moonshot"));

    old = Old{};
    // Two unknown addresses become custom_1 for the main service and custom_2 for vision. A name
    // comes from the host; the vision address has no scheme and gets the generic name instead.
    // With no vision key of its own, the second service receives a copy of the main key.
    old.baseURL = QStringLiteral("https://llm.example.org/v1");
    old.visionBase = QStringLiteral("api.other.example/v1");
    old.visionModel = QStringLiteral(" vl ");
    old.hasKey = true;
    r = run(old);
    ASSERT_EQ(r.customs.size(), 2);
    EXPECT_EQ(r.customs[0], (CustomProvider{QStringLiteral("custom_1"), QStringLiteral("llm.example.org"),
                                            QStringLiteral("https://llm.example.org/v1")}));
    EXPECT_EQ(r.customs[1].name, QStringLiteral("自定义"));
    // value returns an empty string for a missing entry too, so this accepts either form of "no
    // model".
    EXPECT_EQ(r.models.value(QStringLiteral("custom_1")), QString());
    EXPECT_EQ(r.models.value(QStringLiteral("custom_2")), QStringLiteral("vl"));
    EXPECT_EQ(r.copyMainKeyTo, QStringLiteral("custom_2"));
    EXPECT_FALSE(r.visionKeyTo);

    old = Old{};
    // A vision model without a vision address is assigned to ark_api.
    old.visionModel = QStringLiteral("doubao-vision");
    old.hasKey = true;
    r = run(old);
    EXPECT_EQ(r.visionFallback, (Fallback{QStringLiteral("ark_api"), QStringLiteral("doubao-vision")}));
    EXPECT_EQ(r.copyMainKeyTo, QStringLiteral("ark_api"));

    // The previous Old is changed, not reset, so its model and main key still apply. The vision
    // address now resolves to ark_plan, the same provider an empty main address maps to, and no
    // key is moved or copied even though a vision key exists.
    old.visionBase = Provider::find(QStringLiteral("ark_plan"))->baseURL + QStringLiteral("/");
    old.hasVisionKey = true;
    r = run(old);
    EXPECT_EQ(r.visionFallback, (Fallback{QStringLiteral("ark_plan"), QStringLiteral("doubao-vision")}));
    EXPECT_FALSE(r.visionKeyTo || r.copyMainKeyTo);
}

TEST(ProviderMigration, CapsAndCustomsJson)
{
    Caps caps;
    caps.vision = true;
    // Unset capabilities are left out of the JSON instead of being written as null or false.
    EXPECT_EQ(caps.toJson().dump(), R"({"vision":true})");
    // A null reads as unset and an unknown field is ignored, so neither makes the whole read fail.
    auto read = Caps::fromJson(nlohmann::json::parse(R"({"search":true,"searchAt":1700000000,"vision":null,"x":1})"));
    ASSERT_TRUE(read);
    EXPECT_FALSE(read->vision);
    EXPECT_EQ(read->search, true);
    EXPECT_EQ(read->searchAt, 1700000000.0);

    // A missing or non-text baseURL gives no list at all, which callers can tell apart from an
    // empty one.
    EXPECT_FALSE(CustomProvider::listFromJson(R"([{"id":"custom_1","name":"A"}])"));
    EXPECT_FALSE(CustomProvider::listFromJson(R"([{"id":"custom_1","name":"A","baseURL":3}])"));
    const QList<CustomProvider> list{{QStringLiteral("custom_1"), QStringLiteral("A"), QStringLiteral("https://a")}};
    EXPECT_EQ(CustomProvider::listFromJson(CustomProvider::listToJson(list)), list);
}
