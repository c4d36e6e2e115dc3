/*
 * Follows the form for a single service through its view model: adding, saving, testing the
 * connection, deleting the key, activating and removing. Tests set up the settings and the
 * keyring, queue the server's replies in the order the requests will come, and only then build the
 * screen or start the action. Navigation is read from the fixture: backs counts the requests to go
 * back, and opened lists the ids of the services to show. Keyring writes and network answers
 * arrive later, so their effects are awaited with waitFor.
 */
#include "ScreensFixture.h"

#include "AppDefaults.h"
#include "ProviderScreenModel.h"

#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

FakeLLMServer::Reply answer(const std::string &text)
{
    return FakeLLMServer::completion({{"role", "assistant"}, {"content", text}});
}

// Builds a model list reply from plain ids, which come back from the view model in the order given
// here.
FakeLLMServer::Reply modelsReply(std::initializer_list<const char *> ids)
{
    nlohmann::json data = nlohmann::json::array();
    for (const char *id : ids)
        data.push_back({{"id", id}, {"object", "model"}});
    return FakeLLMServer::json(200, {{"object", "list"}, {"data", data}});
}

} // namespace

class ProviderScreenTest : public ScreensTest
{
protected:
    std::unique_ptr<ProviderScreenModel> screen(const QString &id)
    {
        // Services and id are set before appear(), so the view model knows its service by the time
        // it is shown. The caller owns the result, while services stays with the fixture.
        auto vm = std::make_unique<ProviderScreenModel>();
        vm->setServices(services.get());
        vm->setProviderId(id);
        vm->appear();
        return vm;
    }

    // Only the connection test's own requests reach the server then.
    void withoutModelList()
    {
        // The assignment destroys the previous object. Call this before screen(), which hands the
        // raw pointer to a view model that would otherwise be left with a dangling one.
        services = std::make_unique<ModelServices>(*settings, *preferences, toasts, &session, nullptr, searchBackends.get());
    }
};

TEST_F(ProviderScreenTest, AddFormChecksNameAndAddress)
{
    // The id "new" stands for a service that does not exist yet, so there is nothing to activate,
    // no key to delete and nothing to remove.
    auto vm = screen(u"new"_qs);
    EXPECT_TRUE(vm->isCustom());
    EXPECT_EQ(vm->title(), u"添加自定义服务");
    EXPECT_FALSE(vm->showActivate());
    EXPECT_FALSE(vm->showDeleteKey());
    EXPECT_FALSE(vm->showRemove());
    EXPECT_FALSE(vm->canSave());

    // The name has 25 characters, two runs of ten and five letters, and is cut to 20.
    vm->setName(u"一二三四五六七八九十一二三四五六七八九十ABCDE"_qs);
    EXPECT_EQ(vm->name().size(), 20);

    vm->setBase(u"  https://api.example.com/v1 \n"_qs);
    EXPECT_EQ(vm->base(), u"https://api.example.com/v1");
    EXPECT_TRUE(vm->canSave());

    // An address needs http or https in any letter case and a host that is neither empty nor
    // contains a blank. An invalid one shows the error and blocks saving, so the three flags move
    // together.
    const struct
    {
        const char *base;
        bool valid;
    } cases[] = {
        {"ftp://api.example.com/v1", false}, {"api.example.com/v1", false}, {"HTTPS://API.EXAMPLE.COM/v1", true},
        {"http://127.0.0.1:8080/v1", true},  {"https://", false},           {"https:///v1", false},
        {"https://a b/v1", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.base);
        vm->setBase(QString::fromUtf8(c.base));
        EXPECT_EQ(vm->baseValid(), c.valid);
        EXPECT_EQ(vm->showBaseError(), !c.valid);
        EXPECT_EQ(vm->canSave(), c.valid);
    }
    vm->setBase(u"https://api.example.com/v1"_qs);
    // The address is valid again, so the blank name alone blocks saving. saveTapped() checks this
    // for itself: even when called directly it creates no service.
    vm->setName(u"   "_qs);
    EXPECT_FALSE(vm->canSave());
    vm->saveTapped();
    EXPECT_TRUE(settings->customs().isEmpty());
}

TEST_F(ProviderScreenTest, AddingStoresTheKeyInTheKeyringOnlyAndOpensTheNewService)
{
    auto vm = screen(u"new"_qs);
    vm->setName(u"本地"_qs);
    vm->setBase(server.baseURL());
    vm->setKey(u"  sk-secret-abcdef123  "_qs);
    vm->setModel(u"local-model"_qs);
    vm->saveTapped();
    // The keyring is written off the GUI thread.
    ASSERT_TRUE(waitFor([&] { return backs == 1; }));

    ASSERT_EQ(settings->customs().size(), 1);
    // The first custom service gets the id custom_1, and its key is stored without the blanks
    // typed around it.
    EXPECT_EQ(storedKey(u"custom_1"_qs), u"sk-secret-abcdef123");
    EXPECT_EQ(testConfigs().llmConfig(u"custom_1"_qs).model, u"local-model");
    EXPECT_TRUE(vm->key().isEmpty());
    EXPECT_EQ(backs, 1);
    EXPECT_EQ(opened, QStringList{u"custom_1"_qs});
    // Nothing could answer before: the first service set up is the one the assistant uses.
    EXPECT_EQ(settings->activeProvider(), u"custom_1"_qs);
    EXPECT_EQ(toast(), u"已保存，本地 已设为当前服务");

    // Pending values are written to disk first. Without this the file could lack the key merely
    // because nothing had been flushed yet, and the check below would prove nothing.
    appDefaults().sync();
    QFile file(env.defaultsFile());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_FALSE(file.readAll().contains("sk-secret-abcdef123"));
}

TEST_F(ProviderScreenTest, SavingABuiltInServiceFollowsItsDefaultAndKeepsTheStoredKey)
{
    const auto row = Provider::find(u"deepseek"_qs);
    ASSERT_TRUE(row);
    // Its model list is asked for at the local server, never at the real service.
    settings->saveBase(u"deepseek"_qs, server.baseURL());
    // The list is queued before the key is stored and the screen is built, so that a reply is
    // ready whenever the fetch starts.
    server.enqueue(modelsReply({"deepseek-chat"}));
    putKey(u"deepseek"_qs, u"sk-old-key-000"_qs);
    settings->saveModel(u"deepseek"_qs, u"something-else"_qs);

    auto vm = screen(u"deepseek"_qs);
    ASSERT_TRUE(waitFor([&] { return !vm->storedFetched().isEmpty(); }));
    EXPECT_FALSE(vm->isCustom());
    EXPECT_EQ(vm->model(), u"something-else");
    EXPECT_TRUE(vm->hasKey());
    EXPECT_TRUE(vm->showDeleteKey());
    // Choosing the default model removes the stored override instead of saving the same name, so
    // the service goes on following its default.
    vm->setModel(row->defaultModel);
    vm->saveTapped();

    EXPECT_FALSE(testConfigs().storedValue(u"model"_qs, u"deepseek"_qs));
    // The key field was left empty, which means keep the stored key and not erase it. Nothing goes
    // to the keyring, so going back is checked at once, without a wait.
    EXPECT_EQ(storedKey(u"deepseek"_qs), u"sk-old-key-000");
    EXPECT_EQ(backs, 1);
    EXPECT_TRUE(opened.isEmpty());
}

TEST_F(ProviderScreenTest, ConnectionTestStoresTheTypedKeyFirstAndReportsLatencyAndReply)
{
    withoutModelList();
    const QString id = addFakeService();
    auto vm = screen(id);
    EXPECT_EQ(vm->name(), u"本地服务");
    vm->setModel(u"m1"_qs);
    vm->setKey(u"sk-typed-key-123"_qs);

    const QString longReply = QString(70, u'好');
    // The replies are used in order: the first answers the plain completion, the second the
    // picture check, where RED counts as seeing the image.
    server.enqueue(answer(longReply.toStdString()));
    server.enqueue(answer("RED"));
    vm->test();
    EXPECT_TRUE(vm->testing());
    // The key field empties once the typed key is stored, while the test itself is still running.
    // The second call therefore meets a running test, and the server sees two requests in total.
    ASSERT_TRUE(waitFor([&] { return vm->key().isEmpty(); }));
    vm->test(); // refused while one runs
    ASSERT_TRUE(waitFor([&] { return !vm->testing(); }));

    EXPECT_EQ(server.requests().size(), 2);
    EXPECT_EQ(server.requests()[0].headers.value("authorization"), "Bearer sk-typed-key-123");
    EXPECT_EQ(storedKey(id), u"sk-typed-key-123");
    ASSERT_TRUE(vm->hasResult());
    EXPECT_TRUE(vm->resultOk());
    // The latency differs from run to run, so the text is matched by a pattern and just the reply
    // is captured. Of its 70 characters the first 60 are shown.
    const QRegularExpression format(u"^连接正常（\\d+ms）：(.*)$"_qs);
    const auto match = format.match(vm->resultText());
    ASSERT_TRUE(match.hasMatch()) << vm->resultText().toStdString();
    EXPECT_EQ(match.captured(1), QString(60, u'好'));
    EXPECT_TRUE(vm->notes().isEmpty());
    EXPECT_EQ(testConfigs().caps(id).value(u"m1"_qs).vision, true);
    EXPECT_EQ(vm->capabilityText(), u"看图 ✓ · 不能联网");
}

TEST_F(ProviderScreenTest, ConnectionTestFailuresAndUndecidedProbe)
{
    withoutModelList();
    const QString id = addFakeService();
    putKey(id, u"sk-local-key-1"_qs);
    settings->saveModel(id, u"m1"_qs);
    auto vm = screen(id);

    // The completion works, the picture check gets no usable answer.
    server.enqueue(answer("你好"));
    // The error hits the second request, so the connection still counts as working. The picture
    // check stays undecided: a note suggests testing again, and the model is not recorded as
    // reading images.
    server.enqueue(FakeLLMServer::internalError());
    vm->test();
    ASSERT_TRUE(waitFor([&] { return !vm->testing(); }));
    EXPECT_TRUE(vm->resultOk());
    EXPECT_EQ(vm->notes(), QStringList{u"这次没能检测看图能力，稍后再测试一次。"_qs});
    EXPECT_FALSE(testConfigs().caps(id).value(u"m1"_qs).vision);

    // A refused key is a failure with the service's own message under the user text.
    server.enqueue(FakeLLMServer::unauthorized());
    vm->test();
    ASSERT_TRUE(waitFor([&] { return !vm->testing(); }));
    ASSERT_TRUE(vm->hasResult());
    EXPECT_FALSE(vm->resultOk());
    EXPECT_FALSE(vm->resultText().isEmpty());
    EXPECT_FALSE(vm->resultText().contains(u"sk-local-key-1"));
    EXPECT_TRUE(vm->notes().isEmpty());
}

TEST_F(ProviderScreenTest, LeavingDuringATestShowsNothing)
{
    withoutModelList();
    const QString id = addFakeService();
    putKey(id, u"sk-local-key-1"_qs);
    settings->saveModel(id, u"m1"_qs);
    auto vm = screen(id);
    server.enqueue(FakeLLMServer::stall());
    vm->test();
    // The stalled reply keeps the test open. Waiting until the request has reached the server
    // makes leave() interrupt a running test, which must end without a result or a note.
    ASSERT_TRUE(waitFor([&] { return server.requests().size() == 1; }));
    vm->leave();
    ASSERT_TRUE(waitFor([&] { return !vm->testing(); }));
    EXPECT_FALSE(vm->hasResult());
    EXPECT_TRUE(vm->notes().isEmpty());
}

TEST_F(ProviderScreenTest, StoredModelListKeyDeletionAndRemoval)
{
    const QString id = addFakeService();
    settings->saveModel(id, u"m1"_qs);
    server.enqueue(modelsReply({"alpha-chat", "beta-chat"}));
    putKey(id, u"sk-local-key-1"_qs);
    auto vm = screen(id);
    ASSERT_TRUE(waitFor([&] { return !vm->storedFetched().isEmpty(); }));
    EXPECT_EQ(vm->storedFetched(), (QStringList{u"alpha-chat"_qs, u"beta-chat"_qs}));
    EXPECT_TRUE(vm->canActivate());

    vm->deleteKey();
    // The deletion finishes later, and its toast marks the end. From then on the fetched model
    // list is gone as well, since it was obtained with that key.
    ASSERT_TRUE(waitFor([&] { return toast() == u"已删除 Key"; }));
    EXPECT_FALSE(vm->hasKey());
    EXPECT_FALSE(vm->showDeleteKey());
    EXPECT_FALSE(vm->canActivate());
    // Greyed out, 设为当前 says what it waits for.
    EXPECT_EQ(vm->activateHint(), u"填上 API Key 并保存后，才能设为当前");
    EXPECT_TRUE(vm->storedFetched().isEmpty());
    EXPECT_EQ(toast(), u"已删除 Key");
    EXPECT_TRUE(storedKey(id).isEmpty());

    // The key is stored without the form this time. activate() accepts it, so what counts is the
    // keyring and not what was typed on the screen.
    putKey(id, u"sk-local-key-2"_qs);
    server.enqueue(modelsReply({"gamma-chat"}));
    vm->activate();
    EXPECT_EQ(settings->activeProvider(), id);
    EXPECT_EQ(toast(), u"已切换到 本地服务");
    EXPECT_FALSE(vm->showActivate());

    // Removing the active service makes ark_plan the active one, erases the key along with the
    // entry and goes back once.
    vm->removeService();
    EXPECT_EQ(settings->activeProvider(), u"ark_plan");
    EXPECT_TRUE(settings->customs().isEmpty());
    EXPECT_TRUE(storedKey(id).isEmpty());
    EXPECT_EQ(backs, 1);
}

TEST_F(ProviderScreenTest, UnknownIdShowsNoFieldsButATestButton)
{
    // An id that matches no service leaves the screen without a provider, but it is not mistaken
    // for the form that adds one.
    auto vm = screen(u"nobody"_qs);
    EXPECT_TRUE(vm->title().isEmpty());
    EXPECT_FALSE(vm->effectiveProvider().isValid());
    EXPECT_FALSE(vm->isNew());
    EXPECT_FALSE(vm->hasFoundRow());
}
