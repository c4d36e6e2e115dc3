/*
 * Checks the model list against a fake server, then the helper functions around it: picker
 * choices, form checks, image shrinking and the vision probe. The list tests share a fixture whose
 * clock can be moved by hand, so cache expiry needs no waiting. Whether an answer came from the
 * cache is read from the number of requests the server recorded. The image tests build their
 * pictures in memory and compare dimensions, media types or exact bytes.
 */
#include "TestClock.h"
#include "FakeLLMServer.h"
#include "ImageEncoding.h"
#include "ModelList.h"
#include "OpenAIClient.h"

#include <QBuffer>
#include <QImage>
#include <QImageReader>
#include <QNetworkAccessManager>
#include <QTimeZone>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Quality -1 leaves the choice to Qt's image writer; JPEG takes 0 to 100.
QByteArray encoded(const QImage &image, const char *format, int quality = -1)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format, quality);
    return bytes;
}

// Asks the reader for the size without decoding the whole picture.
QSize sizeOf(const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    return QImageReader(&buffer).size();
}

nlohmann::json modelsBody(std::initializer_list<const char *> ids)
{
    nlohmann::json data = nlohmann::json::array();
    for (const char *id : ids)
        data.push_back({{"id", id}, {"object", "model"}});
    // Every body carries one entry that is not an object, so each successful fetch also shows that
    // such an entry is skipped without losing the others.
    data.push_back("not an object");
    return {{"object", "list"}, {"data", data}};
}

class ModelListTest : public ::testing::Test
{
protected:
    void SetUp() override { ASSERT_TRUE(server.start()); }

    QStringList fetch(const LLMConfig &config)
    {
        // Runs the event loop until the task ends, so a test can treat the fetch as a plain call.
        return QCoro::waitFor(list.models(config));
    }

    QNetworkAccessManager session;
    FakeLLMServer server;
    TestClock clock{QDateTime::fromSecsSinceEpoch(1700000000, Qt::UTC)};
    // A reference into the clock, so assigning to it moves the clock's own time. The clock must
    // stay declared before this and before the list, since members are initialised in order of
    // declaration.
    QDateTime &now = clock.at;
    ModelList list{&session, clock};
};

} // namespace

TEST_F(ModelListTest, FetchesFiltersAndCachesPerAddressAndKey)
{
    const LLMConfig config{server.baseURL(QStringLiteral("/v1")), QStringLiteral(" key-one "), QString(), QStringLiteral("F")};
    // A key of nothing but spaces counts as no key: the list is empty and no request goes out.
    EXPECT_TRUE(fetch({config.baseURL, QStringLiteral("  "), QString(), QString()}).isEmpty());
    EXPECT_TRUE(server.requests().isEmpty());

    // Six ids leave three: the models/ prefix is cut, the embedding model and the blank id are
    // dropped, and the repeated gpt-b is merged. GPT-B stays beside gpt-b because ids are compared
    // with case, and upper case sorts first.
    server.enqueue(FakeLLMServer::json(200, modelsBody({"models/gemini-x", "text-embedding-3", "gpt-b", "gpt-b", "GPT-B", " "})));
    EXPECT_EQ(fetch(config), (QStringList{QStringLiteral("GPT-B"), QStringLiteral("gemini-x"), QStringLiteral("gpt-b")}));
    EXPECT_EQ(server.lastRequest()->path, "/v1/models");
    EXPECT_EQ(server.lastRequest()->method, "GET");
    EXPECT_EQ(server.lastRequest()->headers.value("authorization"), "Bearer key-one");

    // Same service written differently, same key: from the cache.
    const QString upper = QStringLiteral("http://127.0.0.1:%1/v1/").arg(server.port()).replace(QStringLiteral("http"), QStringLiteral("HTTP"));
    // The scheme's case, a trailing slash and spaces around the key make no difference to the
    // cache entry. The count below stays at 1.
    EXPECT_EQ(fetch({upper, QStringLiteral("key-one"), QString(), QString()}).size(), 3);
    EXPECT_EQ(server.requests().size(), 1);

    // Another key at the same address has its own entry, since it may be offered other models.
    server.enqueue(FakeLLMServer::json(200, modelsBody({"other"})));
    EXPECT_EQ(fetch({config.baseURL, QStringLiteral("key-two"), QString(), QString()}), QStringList{QStringLiteral("other")});
    EXPECT_EQ(server.requests().size(), 2);

    // An entry exactly one day old, 86400 seconds, is no longer used, so the next fetch asks
    // again.
    now = now.addSecs(86400);
    server.enqueue(FakeLLMServer::json(200, modelsBody({"fresh"})));
    EXPECT_EQ(fetch(config), QStringList{QStringLiteral("fresh")});
    // The cache key tells API keys apart but must not contain one in readable form.
    EXPECT_FALSE(ModelList::cacheKey(config.baseURL, config.apiKey).contains(u"key-one"));
}

TEST_F(ModelListTest, FailuresGiveEmptyListsAndCacheNothing)
{
    const LLMConfig config{server.baseURL(QStringLiteral("/v1")), QStringLiteral("k"), QString(), QString()};
    // The body is usable each time, so the status alone decides; 201 is refused as well, though it
    // is a success code.
    for (int status : {201, 401, 500}) {
        server.enqueue(FakeLLMServer::json(status, modelsBody({"a"})));
        EXPECT_TRUE(fetch(config).isEmpty()) << status;
    }
    server.enqueue(FakeLLMServer::raw(200, "{not json"));
    EXPECT_TRUE(fetch(config).isEmpty());
    // Four fetches made four requests, so no failure was remembered as an empty list.
    EXPECT_EQ(server.requests().size(), 4);
    EXPECT_TRUE(fetch({QStringLiteral("http://203.0.113.5/v1"), QStringLiteral("k"), QString(), QString()}).isEmpty());
}

TEST(ModelHelpers, ChoicesOfThePicker)
{
    const Provider row = *Provider::find(QStringLiteral("zhipu"));
    QStringList further;
    for (int i = 0; i < 9; ++i)
        further << QStringLiteral("m%1").arg(i);
    // The current model, trimmed, plus the row's two and nine further ones make 12. The repeated
    // glm-5.3 is not counted again, and 12 still fits in one list.
    auto [shown, more] = modelChoices(row, QStringLiteral(" custom "), further + QStringList{QStringLiteral("glm-5.3")});
    EXPECT_EQ(shown.size(), 12);
    EXPECT_TRUE(more.isEmpty());
    // One more makes 1 + 2 + 10 = 13, which is too many. Only the current model and the row's own
    // stay in front, and the second list has 13 entries rather than just the ten left over.
    std::tie(shown, more) = modelChoices(row, QStringLiteral("custom"), further + QStringList{QStringLiteral("m9")});
    EXPECT_EQ(shown, (QStringList{QStringLiteral("custom"), QStringLiteral("glm-5.3"), QStringLiteral("glm-5v-turbo")}));
    EXPECT_EQ(more.size(), 13);
}

TEST(ModelHelpers, FormChecks)
{
    EXPECT_TRUE(isValidBaseURL(QStringLiteral(" HTTPS://api.example.com/v1 ")));
    // In turn: no host, a path but no host, a wrong scheme, a space in the host, and no scheme.
    for (const char *bad : {"https://", "https:///v1", "ftp://x", "https://a b", "api.example.com"})
        EXPECT_FALSE(isValidBaseURL(QString::fromUtf8(bad))) << bad;
    EXPECT_TRUE(isReadyToUse(true, QStringLiteral("m"), QStringLiteral("https://x")));
    EXPECT_FALSE(isReadyToUse(true, QStringLiteral(" "), QStringLiteral("https://x")));
    EXPECT_FALSE(isReadyToUse(false, QStringLiteral("m"), QStringLiteral("https://x")));
    EXPECT_FALSE(isReadyToUse(true, QStringLiteral("m"), std::nullopt));
}

TEST(ModelHelpers, ImagesAreShrunkForRequests)
{
    // Bytes of no known picture format are labelled JPEG as the fallback.
    EXPECT_EQ(imageMimeType(QByteArray("not a picture")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(imageMimeType(QByteArray("GIF89a")), QStringLiteral("image/gif"));
    // The length is given because the zero bytes would otherwise end the literal: 4 + 4 + 8 = 16.
    EXPECT_EQ(imageMimeType(QByteArray("RIFF\0\0\0\0WEBPVP8 ", 16)), QStringLiteral("image/webp"));
    EXPECT_EQ(thumbnailJPEG(QByteArray("not a picture")), QByteArray("not a picture"));

    QImage large(4000, 3000, QImage::Format_RGB32);
    large.fill(Qt::darkCyan);
    // Low quality keeps the file small, so only its dimensions can call for shrinking. The longer
    // side goes to 2048 and the other follows: 3000 * 2048 / 4000 = 1536.
    const QByteArray small = encoded(large, "JPEG", 10);
    const QByteArray shrunk = thumbnailJPEG(small);
    EXPECT_EQ(sizeOf(shrunk), QSize(2048, 1536)); // even when it grew in bytes
    EXPECT_EQ(imageMimeType(shrunk), QStringLiteral("image/jpeg"));

    QImage tiny(200, 100, QImage::Format_RGB32);
    tiny.fill(Qt::red);
    const QByteArray png = encoded(tiny, "PNG");
    // A picture already small enough is passed on byte for byte and stays a PNG.
    EXPECT_EQ(thumbnailJPEG(png), png);
    EXPECT_TRUE(imageDataURL(png).startsWith(u"data:image/png;base64,"));

    // A header that claims a huge picture is not decoded; the bytes go out unchanged.
    QByteArray bomb = encoded(tiny, "PNG");
    // A PNG starts with 8 signature bytes, then 4 of chunk length and 4 of chunk type, so the
    // big-endian width sits at 16 and the height at 20. Decoding 65536 by 65536 pixels at 4 bytes
    // each would take 16 GiB.
    bomb[16] = 0x00; bomb[17] = 0x01; bomb[18] = 0x00; bomb[19] = 0x00; // width 65536
    bomb[20] = 0x00; bomb[21] = 0x01; bomb[22] = 0x00; bomb[23] = 0x00; // height 65536
    EXPECT_EQ(thumbnailJPEG(bomb), bomb);
}

TEST(ModelHelpers, VisionProbe)
{
    QNetworkAccessManager session;
    FakeLLMServer server;
    ASSERT_TRUE(server.start());
    OpenAIClient client(&session, OpenAIClient::fixedConfig({server.baseURL(), QStringLiteral("k"), QStringLiteral("m"),
                                                             QStringLiteral("F")}));
    struct Case
    {
        FakeLLMServer::Reply reply;
        // Empty when the reply settles nothing about the model.
        std::optional<bool> expected;
    };
    // The colour counts in English or Chinese, whatever its case or punctuation. A wrong colour or
    // a refusal of the image is a firm no, while a rate limit says nothing about vision and must
    // not be taken for one.
    const QList<Case> cases = {
        {FakeLLMServer::completion({{"role", "assistant"}, {"content", "RED."}}), true},
        {FakeLLMServer::completion({{"role", "assistant"}, {"content", "红色"}}), true},
        {FakeLLMServer::completion({{"role", "assistant"}, {"content", "blue"}}), false},
        {FakeLLMServer::json(400, {{"error", {{"message", "image_url is not supported"}}}}), false},
        {FakeLLMServer::rateLimited(), std::nullopt},
    };
    for (const auto &c : cases) {
        server.enqueue(c.reply);
        EXPECT_EQ(QCoro::waitFor(probeVision(client)), c.expected);
    }
    const auto body = server.lastRequest()->json();
    EXPECT_EQ(body["messages"].size(), 1);
    EXPECT_TRUE(body["messages"][0]["content"][0]["image_url"]["url"].get<std::string>().starts_with("data:image/png;base64,"));
}
