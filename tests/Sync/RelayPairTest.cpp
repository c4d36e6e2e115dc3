#include "RelayTestSupport.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "PairCode.h"
#include "SealedKeyBox.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QNetworkReply>

#include <gtest/gtest.h>

namespace {

class RelayPairTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        options.address = QHostAddress::LocalHost;
        options.port = 0;
        options.database = relayTestDatabase(dir);
        // The relay's clock, which a test moves on.
        options.clock = [this] { return QDateTime::currentMSecsSinceEpoch() + clockShift.load(); };
        server = std::make_unique<RelayServer>(options);
        QString error;
        ASSERT_TRUE(server->start(&error)) << error.toStdString();
        base = QUrl(QStringLiteral("http://127.0.0.1:%1/").arg(server->port()));
    }

    template<typename T>
    T await(QCoro::Task<T> task)
    {
        return QCoro::waitFor(std::move(task));
    }

    QTemporaryDir dir;
    RelayServer::Options options;
    std::atomic<qint64> clockShift{0};
    std::unique_ptr<RelayServer> server;
    QNetworkAccessManager session;
    QUrl base;
};

JoinOffer offer(const QString &name)
{
    return JoinOffer{LinkOffer::make(name, QDateTime::currentDateTimeUtc()), PairCode::make(), QStringLiteral("linux")};
}

QCoro::Task<void> refusedToOpen(QCoro::Task<std::optional<SyncKeys>> task, bool *refused)
{
    try {
        const auto keys = co_await std::move(task);
        Q_UNUSED(keys);
    } catch (const SealedKeyBox::Failure &) {
        *refused = true;
    }
}

} // namespace

TEST(PairCodeTest, CodesNormaliseDeriveAndCompareAlike)
{
    const struct
    {
        const char *typed;
        const char *code;
    } cases[] = {
        {"ab3d-7fgh", "AB3D7FGH"},   {" ab3d 7fgh\n", "AB3D7FGH"}, {"o1il-0000", "0111" "0000"},
        {"AB3D7FG", nullptr},        {"AB3D7FGU", nullptr},        {"AB3D7FGH9", nullptr},
        {"", nullptr},               {"AB3D-7FG!", nullptr},
    };
    for (const auto &c : cases) {
        const auto normal = PairCode::normalize(QString::fromUtf8(c.typed));
        EXPECT_EQ(normal, c.code ? std::optional<QString>(QString::fromLatin1(c.code)) : std::nullopt) << c.typed;
    }
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(PairCode::normalize(PairCode::make()).value_or(QString()).size(), 8);
    EXPECT_EQ(PairCode::display(QStringLiteral("AB3D7FGH")), QStringLiteral("AB3D-7FGH"));

    EXPECT_EQ(PairCode::channel(QStringLiteral("AB3D7FGH")), PairCode::channel(QStringLiteral("AB3D7FGH")));
    EXPECT_EQ(PairCode::channel(QStringLiteral("AB3D7FGH")).size(), 16);
    EXPECT_NE(PairCode::channel(QStringLiteral("AB3D7FGH")), PairCode::channel(QStringLiteral("AB3D7FGJ")));
    EXPECT_NE(PairCode::derive(QStringLiteral("AB3D7FGH"), CryptoLabels::pairRequest, 32).left(16),
              PairCode::channel(QStringLiteral("AB3D7FGH")));
    const QByteArray key = AssetCrypto::x25519KeyPair().publicKey;
    EXPECT_EQ(PairCode::sas(key), PairCode::sas(key));
    bool sawLeadingZero = false;
    for (int i = 0; i < 400; ++i) {
        const QString sas = PairCode::sas(AssetCrypto::randomBytes(32));
        ASSERT_EQ(sas.size(), 4);
        sawLeadingZero |= sas.startsWith(u'0');
    }
    EXPECT_TRUE(sawLeadingZero);
}

TEST(PairCodeTest, JoinRequestsReadBackOrAreRefused)
{
    JoinOffer ask = offer(QStringLiteral("书房 \"新\"/电脑"));
    const QByteArray withKind = PairCode::requestText(ask, QStringLiteral("family"));
    EXPECT_TRUE(withKind.startsWith("{\"v\":1,\"p\":\""));
    EXPECT_TRUE(withKind.contains("\"/"));
    EXPECT_TRUE(withKind.endsWith(",\"k\":\"family\"}"));
    const PairAsk read = PairCode::readRequest(QStringLiteral("CODE"), withKind);
    EXPECT_EQ(read.name, ask.link.deviceName);
    EXPECT_EQ(read.platform, QStringLiteral("linux"));
    EXPECT_EQ(read.epk, ask.link.publicKey);
    EXPECT_EQ(read.kind, QStringLiteral("family"));
    EXPECT_FALSE(PairCode::requestText(ask, QString()).contains("\"k\""));
    EXPECT_FALSE(PairCode::readRequest(QStringLiteral("CODE"), PairCode::requestText(ask, QString())).kind);

    const QString p = SealedKeyBox::toText(ask.link.publicKey);
    const QByteArray bad[] = {
        "[1]",
        "{\"v\":2,\"p\":\"" + p.toLatin1() + "\"}",
        "{\"v\":\"1\",\"p\":\"" + p.toLatin1() + "\"}",
        "{\"v\":1,\"p\":\"" + SealedKeyBox::toText(QByteArray(31, 1)).toLatin1() + "\"}",
        "{\"v\":1,\"p\":5}",
        "not json",
    };
    for (const auto &text : bad)
        EXPECT_THROW(PairCode::readRequest(QStringLiteral("CODE"), text), PairCode::Failure) << text.constData();

    const struct
    {
        const char *name;
        const char *shown;
    } names[] = {{"  书房电脑\t", "书房电脑"}, {"   ", "新设备"}, {"", "新设备"}};
    for (const auto &n : names)
    {
        PairAsk ask;
        ask.name = QString::fromUtf8(n.name);
        EXPECT_EQ(ask.displayName(), QString::fromUtf8(n.shown));
    }
    PairAsk longName;
    longName.name = QString(50, u'x');
    EXPECT_EQ(longName.displayName(), QString(40, u'x'));
}

TEST_F(RelayPairTest, ADevicePairsByCodeThroughTheChannel)
{
    JoinOffer asking = offer(QStringLiteral("新电脑"));
    const QString code = asking.code;
    const QString hex = PairCode::channelHex(code);
    const QByteArray familyLabel(CryptoLabels::familyLink);
    EXPECT_FALSE(await(PairCode::fetch(hex, QStringLiteral("req"), base, &session)));

    EXPECT_EQ(await(PairCode::ask(asking, code, QStringLiteral("family"), base, &session)).kind, LinkSendResult::sent);
    // The slot is written once.
    EXPECT_EQ(await(PairCode::ask(offer(QStringLiteral("别人")), code, QStringLiteral("family"), base, &session)).kind,
              LinkSendResult::expired);

    const auto sealed = await(PairCode::fetch(hex, QStringLiteral("req"), base, &session));
    ASSERT_TRUE(sealed);
    EXPECT_THROW(PairCode::openOffer(QStringLiteral("ZZZZZZZZ"), *sealed), SyncCryptoFailure);
    const PairAsk request = PairCode::openOffer(code, *sealed);
    EXPECT_EQ(request.displayName(), QStringLiteral("新电脑"));
    EXPECT_EQ(PairCode::sas(request.epk), PairCode::sas(asking.link.publicKey));

    // Another kind is never answered.
    const QByteArray secret = AssetCrypto::randomBytes(32);
    EXPECT_FALSE(await(PairCode::answer(request, QStringLiteral("personal"), familyLabel, secret, base, &session)));
    EXPECT_FALSE(await(PairCode::fetchAnswer({code}, asking.link.privateKey, familyLabel, base, &session)));

    const auto sent = await(PairCode::answer(request, QStringLiteral("family"), familyLabel, secret, base, &session));
    ASSERT_TRUE(sent);
    EXPECT_EQ(sent->kind, LinkSendResult::sent);
    EXPECT_EQ(await(PairCode::answer(request, QStringLiteral("family"), familyLabel, secret, base, &session))->kind,
              LinkSendResult::expired);

    // The asking device tries its older code first, then the one answered.
    const auto keys = await(PairCode::fetchAnswer({PairCode::make(), code}, asking.link.privateKey, familyLabel, base,
                                                  &session));
    ASSERT_TRUE(keys);
    EXPECT_EQ(keys->secret, secret);
    // A key that is not the offer's cannot open the answer. (Caught inside: a throwing task never ends waitFor.)
    bool refused = false;
    QCoro::waitFor(refusedToOpen(
        PairCode::fetchAnswer({code}, AssetCrypto::x25519KeyPair().privateKey, familyLabel, base, &session), &refused));
    EXPECT_TRUE(refused);
}

TEST_F(RelayPairTest, AttemptsAreBoundedAndBodiesSmall)
{
    QNetworkRequest big(QUrl(base.toString() + QStringLiteral("v1/pair/%1/req").arg(PairCode::channelHex(PairCode::make()))));
    QNetworkReply *reply = session.put(big, QByteArray(5000, 1));
    QEventLoop loop;
    QObject::connect(reply, &QNetworkReply::finished, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(reply->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt(), 413);
    reply->deleteLater();

    // Guessing codes: one client may touch only so many channels.
    int refused = 0;
    for (int i = 0; i < RelayStore::maxPairChannelsPerClient + 2; ++i) {
        const auto outcome =
            finish(PairCode::fetch(PairCode::channelHex(PairCode::make()), QStringLiteral("req"), base, &session));
        if (outcome.error) {
            EXPECT_EQ(*outcome.error, RelayError::http(429));
            ++refused;
        }
    }
    EXPECT_GE(refused, 1);
    EXPECT_EQ(await(PairCode::ask(offer(QStringLiteral("x")), PairCode::make(), QString(), base, &session)).kind,
              LinkSendResult::used);
    // Ten minutes on, the client may try again.
    clockShift = RelayStore::linkLifetimeMs + 1000;
    EXPECT_EQ(await(PairCode::ask(offer(QStringLiteral("x")), PairCode::make(), QString(), base, &session)).kind,
              LinkSendResult::sent);
}
