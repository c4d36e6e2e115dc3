/*
 * Drives the view models behind the service list, the two fallback sheets, the setup fields and
 * the pickers directly from C++, with no QML loaded. A test puts keys, models and measured
 * abilities into the fixture's settings, hands the view model the fixture's services, and then
 * compares the texts and rows it offers. Where a view model talks to a service, a reply is queued
 * on the local server before the call that sends the request, and waitFor lets the asynchronous
 * answer arrive. Expected texts are compared literally, so a change of wording in the models has
 * to be made here too.
 */
#include "ScreensFixture.h"

#include "AppDefaults.h"
#include "FallbackModels.h"
#include "ModelServicesScreenModel.h"
#include "PickerModels.h"
#include "ProviderRows.h"
#include "ProviderSetupModel.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Searches the rows of the sections in order and returns the first one with this id. An id found
// in no section gives an empty map, whose values read as null or as empty strings, so callers need
// no separate check before reading a field.
QVariantMap rowOf(const QVariantList &sections, const QString &id)
{
    for (const QVariant &section : sections) {
        for (const QVariant &row : section.toMap().value(u"rows"_qs).toList()) {
            if (row.toMap().value(u"id"_qs) == id)
                return row.toMap();
        }
    }
    return {};
}

FakeLLMServer::Reply servicesAnswer(const std::string &text)
{
    return FakeLLMServer::completion({{"role", "assistant"}, {"content", text}});
}

} // namespace

class ModelServicesScreenTest : public ScreensTest
{
};

TEST_F(ModelServicesScreenTest, RowsCardAndSearch)
{
    // Two services in opposite states: deepseek is active but has no key and an empty saved model,
    // while the custom one has a key and a model but is not active. The empty model matters at the
    // end, where the subtitle must be the catalogue's default.
    settings->setActiveProvider(u"deepseek"_qs);
    settings->saveModel(u"deepseek"_qs, QString());
    const QString custom = addFakeService();
    putKey(custom, u"sk-local-0000"_qs);
    settings->saveModel(custom, u"local-chat"_qs);

    ModelServicesScreenModel vm;
    vm.setServices(services.get());
    EXPECT_TRUE(vm.showSearch());
    EXPECT_TRUE(vm.hasCurrent());
    EXPECT_EQ(vm.currentName(), providerDisplayName(*Provider::find(u"deepseek"_qs)));
    // Without its key nothing answers: the screen says so instead of naming it as in use.
    EXPECT_TRUE(vm.noService());

    // The active service without a key keeps its regional group, marked current.
    const QVariantMap active = rowOf(vm.sections(), u"deepseek"_qs);
    EXPECT_EQ(active.value(u"subtitle"_qs).toString(), u"未配置");
    EXPECT_EQ(active.value(u"trailing"_qs).toString(), u"当前");
    // The configured group comes first. It holds one row, because being active does not count as
    // configured: deepseek still lacks its key and stays out.
    const QVariantMap setUp = vm.sections().first().toMap();
    EXPECT_EQ(setUp.value(u"title"_qs).toString(), u"已配置");
    EXPECT_EQ(setUp.value(u"rows"_qs).toList().size(), 1);

    const QVariantMap configured = rowOf(vm.sections(), custom);
    EXPECT_EQ(configured.value(u"subtitle"_qs).toString(), u"local-chat");
    EXPECT_EQ(configured.value(u"trailing"_qs).toString(), u"已配置");
    EXPECT_TRUE(rowOf(vm.sections(), u"openai"_qs).value(u"trailing"_qs).isNull());

    // The query is trimmed before it is used, which shows in the message: it quotes zzzz-nothing
    // without the surrounding spaces.
    vm.setQuery(u"  zzzz-nothing  "_qs);
    EXPECT_TRUE(vm.sections().isEmpty());
    EXPECT_EQ(vm.emptyText(), u"没有找到「zzzz-nothing」。换个关键词试试，或在模型设置里添加为自定义服务（OpenAI 兼容）。");

    // A new key redraws the rows.
    putKey(u"deepseek"_qs, u"sk-deep-0000"_qs);
    // The query has to be cleared before the rows are read again, since the earlier text still
    // filters every one of them out.
    vm.setQuery(QString());
    EXPECT_FALSE(vm.noService());
    EXPECT_EQ(vm.sections().first().toMap().value(u"title"_qs).toString(), u"已配置");
    EXPECT_EQ(rowOf(vm.sections(), u"deepseek"_qs).value(u"subtitle"_qs).toString(),
              Provider::find(u"deepseek"_qs)->defaultModel);
}

TEST_F(ModelServicesScreenTest, FallbackSubtitlesAndConsent)
{
    ModelServicesScreenModel vm;
    vm.setServices(services.get());
    // With no fallback stored, both lines say that the current service is used.
    EXPECT_EQ(vm.visionSubtitle(), u"用当前服务");
    EXPECT_EQ(vm.searchSubtitle(), u"用当前服务");

    // An id that belongs to no known service is shown as it is in place of a name. The empty model
    // leaves nothing after the separator, hence the trailing blank in the expected text. The
    // search line has no model part, so it is just the display name.
    settings->setVisionFallbackModel(QString());
    settings->setVisionFallback(u"gone_service"_qs);
    settings->setSearchFallback(u"deepseek"_qs);
    EXPECT_EQ(vm.visionSubtitle(), u"gone_service · ");
    EXPECT_EQ(vm.searchSubtitle(), providerDisplayName(*Provider::find(u"deepseek"_qs)));

    preferences->setAiConsent(true);
    EXPECT_TRUE(vm.aiConsent());
    EXPECT_EQ(vm.consentText(), u"已同意：对话内容会发送给你选择的模型服务处理");
    // Revoking writes through to the preferences, so the stored consent, the view model's answer,
    // the text and the toast must all change together.
    vm.revoke();
    EXPECT_FALSE(preferences->aiConsent());
    EXPECT_FALSE(vm.aiConsent());
    EXPECT_EQ(vm.consentText(), u"未同意：开始第一次对话时会征求你的同意");
    EXPECT_EQ(toast(), u"已撤回，AI 功能已停用");
}

TEST_F(ModelServicesScreenTest, CapabilityLine)
{
    Provider visionRow;
    for (const Provider &row : Provider::catalog()) {
        for (const ProviderModel &m : row.models) {
            // Looks for a model listed as reading images in a service whose web search must be
            // probed. The isEmpty() test keeps the first match, as the loops run on to the end,
            // and the model is saved so that the configuration resolves to it.
            if (m.vision == true && row.search == SearchKind::probe && visionRow.id.isEmpty()) {
                visionRow = row;
                settings->saveModel(row.id, m.id);
            }
        }
    }
    ASSERT_FALSE(visionRow.id.isEmpty());
    // Measured abilities are stored per service and model, so the update below has to name the
    // very model the configuration resolves to.
    const QString model = testConfigs().llmConfig(visionRow.id).model;
    EXPECT_EQ(capabilityLine(*settings, visionRow), u"看图 ✓ · 联网未检测");
    // A measurement outranks the catalogue: the listed vision ability turns into 不能看图 once false
    // is stored, and the undetected web search turns into ✓.
    settings->updateCaps(visionRow.id, model, false, true, QDateTime::currentDateTimeUtc());
    EXPECT_EQ(capabilityLine(*settings, visionRow), u"不能看图 · 联网 ✓");

    const QString custom = addFakeService();
    // A custom service starts the other way round: vision is merely undetected, while web search
    // is ruled out from the start.
    EXPECT_EQ(capabilityLine(*settings, *settings->provider(custom)), u"看图未检测 · 不能联网");
}

TEST_F(ModelServicesScreenTest, FallbackOptions)
{
    const QString custom = addFakeService();
    putKey(custom, u"sk-local-0000"_qs);
    QString searching;   // a built-in service that searches by itself
    QString probing;     // one that must be probed
    for (const Provider &row : Provider::catalog()) {
        // The cloud service is passed over so that it can fill neither slot; the test needs two
        // services that it can set up with keys of its own.
        if (row.id == QString::fromUtf16(kCloudProviderId))
            continue;
        if (searching.isEmpty() && row.search != SearchKind::probe && row.search != SearchKind::none)
            searching = row.id;
        if (probing.isEmpty() && row.search == SearchKind::probe)
            probing = row.id;
    }
    ASSERT_FALSE(searching.isEmpty());
    ASSERT_FALSE(probing.isEmpty());
    putKey(searching, u"sk-search-000"_qs);
    putKey(probing, u"sk-probe-0000"_qs);
    settings->setActiveProvider(custom);

    auto ids = [](const QList<Provider> &rows) {
        QStringList list;
        for (const Provider &row : rows)
            list << row.id;
        return list;
    };
    // Three services have keys by now: custom, searching and probing. The vision list has three
    // entries, but the search list has one, because custom cannot search and probing has not been
    // shown to.
    EXPECT_EQ(ids(visionFallbackOptions(*settings)).size(), 3);
    EXPECT_EQ(ids(searchFallbackOptions(*settings)), QStringList{searching});
    // A positive search result for the model in use is what brings the probed service into the
    // list. No vision result is passed along with it.
    settings->updateCaps(probing, testConfigs().llmConfig(probing).model, std::nullopt, true, QDateTime::currentDateTimeUtc());
    EXPECT_TRUE(ids(searchFallbackOptions(*settings)).contains(probing));
    // A service cannot be its own search fallback: once it is the active one, it drops out of the
    // options.
    settings->setActiveProvider(searching);
    EXPECT_FALSE(ids(searchFallbackOptions(*settings)).contains(searching));

    SearchFallbackModel search;
    search.setServices(services.get());
    int done = 0;
    QObject::connect(&search, &SearchFallbackModel::done, [&] { ++done; });
    search.choose(probing);
    EXPECT_EQ(settings->searchFallback(), probing);
    // Choosing the empty id removes the stored entry instead of saving an empty string, so the
    // setting reads as unset and the key is gone from the defaults. Both choices emit done, which
    // makes the count 2.
    search.choose(QString());
    EXPECT_FALSE(settings->searchFallback());
    EXPECT_FALSE(appDefaults().contains(u"search_fallback"_qs));
    EXPECT_EQ(done, 2);
}

TEST_F(ModelServicesScreenTest, VisionCheckSavesOnlyWhatReadsImages)
{
    const QString custom = addFakeService();
    putKey(custom, u"sk-local-0000"_qs);
    VisionFallbackModel vm;
    vm.setServices(services.get());
    int done = 0;
    QObject::connect(&vm, &VisionFallbackModel::done, [&] { ++done; });
    // With no service picked there is nothing to try out, so checking is allowed at once. Picking
    // a service blocks it until a model name is given.
    EXPECT_TRUE(vm.pickText().isEmpty());
    EXPECT_TRUE(vm.canCheck());

    vm.setPickText(custom);
    EXPECT_FALSE(vm.canCheck());
    vm.setModel(u"  eye-model "_qs);
    EXPECT_EQ(vm.model(), u"eye-model");

    // A colour other than red: the model does not read images, nothing is saved.
    server.enqueue(servicesAnswer("蓝色"));
    vm.check();
    // check() returns before the answer is in, so checking() is already true here and the outcome
    // can be read only after it has turned false.
    EXPECT_TRUE(vm.checking());
    ASSERT_TRUE(waitFor([&] { return !vm.checking(); }));
    EXPECT_TRUE(vm.unsupported());
    EXPECT_FALSE(settings->visionFallback());
    // The negative verdict is still kept as a measured ability of that model, even though the
    // fallback choice itself is not saved.
    EXPECT_EQ(testConfigs().caps(custom).value(u"eye-model"_qs).vision, false);
    EXPECT_EQ(done, 0);
    // The verdict belongs to the model that was tried, so typing another name takes the message
    // away.
    vm.setModel(u"eye-model-2"_qs);
    EXPECT_FALSE(vm.unsupported());

    // The answer need not be the bare word in a fixed case: capitals and a full stop are accepted.
    server.enqueue(servicesAnswer("RED."));
    vm.check();
    ASSERT_TRUE(waitFor([&] { return done == 1; }));
    EXPECT_EQ(settings->visionFallback(), custom);
    EXPECT_EQ(settings->visionFallbackModel(), u"eye-model-2");
    EXPECT_EQ(toast(), u"图片理解可用");

    // Closing the sheet during a check stores nothing.
    VisionFallbackModel again;
    again.setServices(services.get());
    // A fresh sheet starts from the stored choice, so the service is already picked and just the
    // model has to be changed.
    EXPECT_EQ(again.pickText(), custom);
    again.setModel(u"eye-model-3"_qs);
    server.enqueue(FakeLLMServer::stall());
    again.check();
    // The two earlier checks sent one request each, so the third one is this check's. Waiting for
    // it makes sure that cancel() meets a check in progress and not one that has yet to start.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 3; }));
    again.cancel();
    ASSERT_TRUE(waitFor([&] { return !again.checking(); }));
    EXPECT_EQ(settings->visionFallbackModel(), u"eye-model-2");
}

TEST_F(ModelServicesScreenTest, SetupFieldsFetchAfterAPauseAndOfferChoices)
{
    const QString custom = addFakeService();
    // Builds a model list of twelve entries, chat-1 to chat-12, in the shape a list request is
    // answered with. It is queued once, as the test expects a single fetch.
    nlohmann::json data = nlohmann::json::array();
    for (int i = 1; i <= 12; ++i)
        data.push_back({{"id", "chat-" + std::to_string(i)}, {"object", "model"}});
    server.enqueue(FakeLLMServer::json(200, {{"object", "list"}, {"data", data}}));

    ProviderSetupModel vm;
    vm.setServices(services.get());
    vm.setProvider(providerToVariant(*settings->provider(custom)));
    vm.setModel(u"my-model"_qs);
    EXPECT_EQ(vm.keyPlaceholder(), u"粘贴 API Key");

    vm.setKey(u"sk-1234"_qs); // 7 characters: never fetched
    // The condition never holds, so waitFor runs for its whole time. That gives a fetch the chance
    // to start, and the empty request list then shows that none did.
    waitFor([] { return false; }, 120);
    EXPECT_TRUE(server.requests().isEmpty());
    // Both keys are long enough (8 and 9 characters), but the second arrives during the pause
    // after the first. One request goes out, and it carries the later key.
    vm.setKey(u"sk-12345"_qs);
    vm.setKey(u"sk-123456"_qs);
    ASSERT_TRUE(waitFor([&] { return !vm.fetched().isEmpty(); }));
    ASSERT_EQ(server.requests().size(), 1);
    EXPECT_EQ(server.requests()[0].headers.value("authorization"), "Bearer sk-123456");

    // The current model and 12 fetched ids make 13: the chips keep the current model only.
    EXPECT_EQ(vm.shortList().size(), 1);
    EXPECT_EQ(vm.fullList().size(), 13);
    // chat-1 is among the fetched ids, so the choices shrink from 13 to 12. Twelve still fit as
    // chips, and the full list is then empty because it would add nothing.
    vm.setModel(u"chat-1"_qs);
    EXPECT_EQ(vm.shortList().size(), 12);
    EXPECT_TRUE(vm.fullList().isEmpty());

    // Another base address hides what was fetched for the old one.
    QVariantMap moved = vm.provider();
    moved.insert(u"baseURL"_qs, u"ftp://elsewhere/v1"_qs);
    vm.setProvider(moved);
    EXPECT_TRUE(vm.fetched().isEmpty());
    EXPECT_EQ(vm.shortList().size(), 1);
}

TEST_F(ModelServicesScreenTest, PickerFiltering)
{
    ProviderPickerModel picker;
    picker.setProviders(providersToVariant(Provider::pickable()));
    picker.setHasNoneRow(true);
    // A query of blanks counts as no query: the row for choosing nothing stays and the sections
    // are complete. Any real text, as in the next step, hides that row.
    picker.setQuery(u"   "_qs);
    EXPECT_TRUE(picker.showNone());
    EXPECT_FALSE(picker.sections().isEmpty());
    picker.setQuery(u"deepseek"_qs);
    EXPECT_FALSE(picker.showNone());
    EXPECT_EQ(picker.firstId(), u"deepseek");
    picker.setQuery(u" qqqq "_qs);
    EXPECT_TRUE(picker.firstId().isEmpty());
    EXPECT_TRUE(picker.emptyText().contains(u"「qqqq」"));

    const struct
    {
        const char *base;
        const char *host;
    } hosts[] = {{"https://api.example.com/v1", "api.example.com"},
                 {"http://127.0.0.1:8080/v1?x=1", "127.0.0.1:8080"},
                 {"api.example.com/v1", "api.example.com"},
                 {"https://host?q", "host"}};
    for (const auto &h : hosts)
        EXPECT_EQ(hostHint(QString::fromUtf8(h.base)), QString::fromUtf8(h.host)) << h.base;

    ModelPickerModel models;
    models.setIds({u"gpt-x"_qs, u"m-2"_qs});
    models.setLabels({{u"m-2"_qs, u"Vision Two"_qs}});
    // The query matches the label regardless of case. Since the row is then shown by its label,
    // its hint carries the id m-2.
    models.setQuery(u"vision two"_qs);
    ASSERT_EQ(models.rows().size(), 1);
    EXPECT_EQ(models.firstId(), u"m-2");
    EXPECT_EQ(models.rows().first().toMap().value(u"hint"_qs).toString(), u"m-2");
    models.setQuery(QString());
    // With the query cleared the first row is gpt-x, which has no label; its hint stays empty, as
    // the id is already what the row shows.
    EXPECT_TRUE(models.rows().first().toMap().value(u"hint"_qs).toString().isEmpty());
    models.setQuery(u"none-such"_qs);
    EXPECT_TRUE(models.firstId().isEmpty());
    EXPECT_EQ(models.emptyText(), u"没有找到「none-such」。可以直接在「模型名称」里填写。");
}
