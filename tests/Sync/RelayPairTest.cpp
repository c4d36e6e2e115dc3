#include "RelayTestSupport.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "PairCode.h"
#include "SealedKeyBox.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>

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
    return JoinOffer{name, QStringLiteral("linux"), QStringLiteral("d00d0001"), AssetCrypto::randomBytes(32)};
}

LinkPairing::Admission admission(const QByteArray &secret)
{
    return {secret, DeviceAnchor{QStringLiteral("a11ce000"), AssetCrypto::randomBytes(32)}};
}

template<typename T>
QCoro::Task<void> failureOf(QCoro::Task<T> task, std::optional<PairCode::Failure::Kind> *kind)
{
    try {
        co_await std::move(task);
    } catch (const PairCode::Failure &failure) {
        *kind = failure.kind();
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

    // The first half names the channel, the second keys the run: the relay sees nothing of it.
    EXPECT_EQ(PairCode::channel(QStringLiteral("AB3D7FGH")).size(), 16);
    EXPECT_EQ(PairCode::channel(QStringLiteral("AB3D7FGH")), PairCode::channel(QStringLiteral("AB3DZZZZ")));
    EXPECT_NE(PairCode::channel(QStringLiteral("AB3D7FGH")), PairCode::channel(QStringLiteral("AB3E7FGH")));
    EXPECT_EQ(PairCode::password(QStringLiteral("AB3D7FGH")), QByteArray("7FGH"));
    // A QR secret keys the run whole.
    const QString qr = QString(43, u'x');
    EXPECT_EQ(PairCode::password(qr), qr.toUtf8());
    EXPECT_NE(PairCode::channel(qr), PairCode::channel(QString(43, u'y')));
    bool sawLeadingZero = false;
    for (int i = 0; i < 400; ++i) {
        const QString check = PairCode::runKeys(AssetCrypto::randomBytes(64)).check;
        ASSERT_EQ(check.size(), 6);
        sawLeadingZero |= check.startsWith(u'0');
    }
    EXPECT_TRUE(sawLeadingZero);
}

TEST(PairCodeTest, DisplayNamesAreTrimmedAndCut)
{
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

// The inviter speaks first, the joiner answers with its request sealed under the run's key, and
// the family key comes back to the channel the joiner chose; both show the same six digits.
TEST_F(RelayPairTest, ADevicePairsByCodeThroughTheChannel)
{
    const QString code = PairCode::make();
    const auto inviter = PairCode::host(code);
    ASSERT_TRUE(inviter);
    const JoinOffer joiner = offer(QStringLiteral("新 \"电脑\"/2"));
    // Before the inviter's share is there, the code is not found.
    const auto early = await(PairCode::ask(joiner, code, QStringLiteral("family"), base, &session));
    EXPECT_EQ(early.result.kind, LinkSendResult::failed);
    EXPECT_FALSE(early.join);

    EXPECT_EQ(await(PairCode::offer(*inviter, base, &session)).kind, LinkSendResult::sent);
    // The channel is taken: a second inviter under a code naming it draws another.
    EXPECT_EQ(await(PairCode::offer(*PairCode::host(code), base, &session)).kind, LinkSendResult::expired);
    EXPECT_FALSE(await(PairCode::fetchAsk(*inviter, base, &session)));

    const auto asked = await(PairCode::ask(joiner, code, QStringLiteral("family"), base, &session));
    ASSERT_EQ(asked.result.kind, LinkSendResult::sent);
    ASSERT_TRUE(asked.join);
    EXPECT_EQ(asked.join->check.size(), 6);
    // The answer slot is written once.
    EXPECT_EQ(await(PairCode::ask(offer(QStringLiteral("别人")), code, QStringLiteral("family"), base, &session)).result.kind,
              LinkSendResult::expired);

    const auto request = await(PairCode::fetchAsk(*inviter, base, &session));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->displayName(), joiner.name);
    EXPECT_EQ(request->platform, QStringLiteral("linux"));
    EXPECT_EQ(request->device, joiner.device);
    EXPECT_EQ(request->signingKey, joiner.signingKey);
    EXPECT_EQ(request->kind, QStringLiteral("family"));
    EXPECT_EQ(request->check, asked.join->check);

    // Another kind is never answered.
    const LinkPairing::Admission sent = admission(AssetCrypto::randomBytes(32));
    EXPECT_FALSE(await(PairCode::answer(*request, QStringLiteral("personal"), sent, base, &session)));
    EXPECT_FALSE(await(PairCode::fetchAnswer(*asked.join, base, &session)));
    EXPECT_EQ(await(PairCode::answer(*request, QStringLiteral("family"), sent, base, &session))->kind, LinkSendResult::sent);
    EXPECT_EQ(await(PairCode::answer(*request, QStringLiteral("family"), sent, base, &session))->kind, LinkSendResult::expired);
    const auto received = await(PairCode::fetchAnswer(*asked.join, base, &session));
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, sent);
}

// A relay that sits between the two knows the channel and sees every message, but not the code's
// second half. The old check depended on the joiner's key alone, so ten thousand tries of its own
// key gave the relay one that showed the same four digits, and the owner let it in. Now nothing
// it can compute shows the inviter's digits: its answer under a guessed code does not open, the
// code is spent, and no family key is sealed to anything it holds. Its own share in front of
// the joiner fares no better: the joiner's request does not open for it.
TEST_F(RelayPairTest, ARelayThatGrindsTheCheckGetsNoFamilyKey)
{
    const QString code = PairCode::make();
    const auto inviter = PairCode::host(code);
    ASSERT_TRUE(inviter);
    ASSERT_EQ(await(PairCode::offer(*inviter, base, &session)).kind, LinkSendResult::sent);

    // The relay's side: the channel and the first half of the code are all it can learn.
    QString guess = code.left(4) + QStringLiteral("0000");
    if (guess == code)
        guess = code.left(4) + QStringLiteral("1111");
    const auto forged = await(PairCode::ask(offer(QStringLiteral("中间人")), guess, QStringLiteral("family"), base, &session));
    ASSERT_EQ(forged.result.kind, LinkSendResult::sent) << "the relay answers first, in the joiner's place";
    std::optional<PairCode::Failure::Kind> refused;
    QCoro::waitFor(failureOf(PairCode::fetchAsk(*inviter, base, &session), &refused));
    EXPECT_EQ(refused, PairCode::Failure::Kind::wrongCode);

    // The real joiner finds the slot taken and is told the code was used; nothing was sealed.
    const auto late = await(PairCode::ask(offer(QStringLiteral("新电脑")), code, QStringLiteral("family"), base, &session));
    EXPECT_EQ(late.result.kind, LinkSendResult::expired);
    EXPECT_FALSE(await(PairCode::fetchAnswer(*forged.join, base, &session)));

    // In front of a joiner, under a channel the relay controls: its own share with a guessed code.
    const QString second = PairCode::make();
    QString wrong = second.left(4) + QStringLiteral("0000");
    if (wrong == second)
        wrong = second.left(4) + QStringLiteral("1111");
    const auto fakeInviter = PairCode::host(wrong);
    ASSERT_EQ(await(PairCode::offer(*fakeInviter, base, &session)).kind, LinkSendResult::sent);
    const auto asked = await(PairCode::ask(offer(QStringLiteral("新电脑")), second, QStringLiteral("family"), base, &session));
    ASSERT_EQ(asked.result.kind, LinkSendResult::sent);
    std::optional<PairCode::Failure::Kind> unread;
    QCoro::waitFor(failureOf(PairCode::fetchAsk(*fakeInviter, base, &session), &unread));
    EXPECT_EQ(unread, PairCode::Failure::Kind::wrongCode);
}

TEST_F(RelayPairTest, AttemptsAreBoundedAndBodiesSmall)
{
    // Sent by hand and read for a bounded time: the relay may answer before the body is all
    // sent, and a network reply waiting on that has no bound (one held a run for 15 minutes).
    const QByteArray big = "PUT /v1/pair/" + PairCode::channelHex(PairCode::make()).toLatin1()
                           + "/req HTTP/1.1\r\nHost: x\r\nContent-Length: 5000\r\n\r\n" + QByteArray(5000, 1);
    const QByteArray answer = rawAnswerHead(server->port(), big);
    EXPECT_TRUE(answer.startsWith("HTTP/1.1 413")) << answer.toStdString();

    // Guessing codes: one client may touch only so many channels.
    int refused = 0;
    for (int i = 0; i < RelayStore::maxPairChannelsPerClient + 2; ++i) {
        const auto outcome =
            finish(PairCode::fetchAsk(*PairCode::host(PairCode::make()), base, &session));
        if (outcome.error) {
            EXPECT_EQ(*outcome.error, RelayError::http(429));
            ++refused;
        }
    }
    EXPECT_GE(refused, 1);
    EXPECT_EQ(await(PairCode::offer(*PairCode::host(PairCode::make()), base, &session)).kind, LinkSendResult::used);
    // Ten minutes on, the client may try again.
    clockShift = RelayStore::linkLifetimeMs + 1000;
    EXPECT_EQ(await(PairCode::offer(*PairCode::host(PairCode::make()), base, &session)).kind, LinkSendResult::sent);
}
