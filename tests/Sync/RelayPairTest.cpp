#include "RelayTestSupport.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "Base64Url.h"
#include "Cpace.h"
#include "PairCode.h"
#include "PairIntruder.h"
#include "SealedBox.h"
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

    // The whole code names the channels and keys the run: a code that shares either half with
    // another names channels of its own, and a QR secret keys the run whole too.
    const PairCode::Channels channels = PairCode::channels(QStringLiteral("AB3D7FGH"));
    EXPECT_EQ(channels.first.size(), 16);
    EXPECT_EQ(channels.second.size(), 16);
    EXPECT_NE(channels.first, channels.second);
    EXPECT_EQ(PairCode::channel(QStringLiteral("AB3D7FGH")), channels.first);
    EXPECT_NE(PairCode::channel(QStringLiteral("AB3D7FGH")), PairCode::channel(QStringLiteral("AB3DZZZZ")));
    EXPECT_NE(PairCode::channel(QStringLiteral("AB3D7FGH")), PairCode::channel(QStringLiteral("ZZZZ7FGH")));
    EXPECT_EQ(PairCode::password(QStringLiteral("AB3D7FGH")), QByteArray("AB3D7FGH"));
    const QString qr = QString(43, u'x');
    EXPECT_EQ(PairCode::password(qr), qr.toUtf8());
    EXPECT_NE(PairCode::channel(qr), PairCode::channel(QString(43, u'y')));
    bool sawLeadingZero = false;
    for (int i = 0; i < 400; ++i) {
        const QString check = PairCode::runKeys(SecureBytes::copyOf(AssetCrypto::randomBytes(64))).check;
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

// The inviter commits to its share, the joiner answers with its own, the inviter shows its
// share, and the joiner its request sealed under the run's key; the family key comes back to the
// channel the joiner chose. Both show the same six digits.
TEST_F(RelayPairTest, ADevicePairsByCodeThroughTheChannel)
{
    const QString code = PairCode::make();
    const auto inviter = PairCode::host(code);
    ASSERT_TRUE(inviter);
    const JoinOffer joiner = offer(QStringLiteral("新 \"电脑\"/2"));
    // Before the inviter's commitment is there, the code is not found.
    const auto early = await(PairCode::ask(joiner, code, QStringLiteral("family"), base, &session));
    EXPECT_EQ(early.result.kind, LinkSendResult::failed);
    EXPECT_TRUE(early.notShown);
    EXPECT_FALSE(early.join);

    EXPECT_EQ(await(PairCode::offer(*inviter, base, &session)).kind, LinkSendResult::sent);
    // The channel is taken: a second inviter under a code naming it draws another.
    EXPECT_EQ(await(PairCode::offer(*PairCode::host(code), base, &session)).kind, LinkSendResult::expired);
    EXPECT_FALSE(await(PairCode::fetchAsk(*inviter, base, &session)));

    const auto asked = await(PairCode::ask(joiner, code, QStringLiteral("family"), base, &session));
    ASSERT_EQ(asked.result.kind, LinkSendResult::sent);
    ASSERT_TRUE(asked.join);
    EXPECT_FALSE(asked.join->completed());
    // The answer slot is written once.
    EXPECT_EQ(await(PairCode::ask(offer(QStringLiteral("别人")), code, QStringLiteral("family"), base, &session)).result.kind,
              LinkSendResult::expired);
    // The inviter's share is not there before the inviter saw the joiner's.
    EXPECT_FALSE(await(PairCode::complete(*asked.join, base, &session)));
    EXPECT_FALSE(await(PairCode::fetchAsk(*inviter, base, &session)));
    const auto join = await(PairCode::complete(*asked.join, base, &session));
    ASSERT_TRUE(join && join->completed());
    EXPECT_EQ(join->check.size(), 6);

    const auto request = await(PairCode::fetchAsk(*inviter, base, &session));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->displayName(), joiner.name);
    EXPECT_EQ(request->platform, QStringLiteral("linux"));
    EXPECT_EQ(request->device, joiner.device);
    EXPECT_EQ(request->signingKey, joiner.signingKey);
    EXPECT_EQ(request->kind, QStringLiteral("family"));
    EXPECT_EQ(request->check, join->check);

    // Another kind is never answered.
    const LinkPairing::Admission sent = admission(AssetCrypto::randomBytes(32));
    EXPECT_FALSE(await(PairCode::answer(*request, QStringLiteral("personal"), sent, base, &session)));
    EXPECT_FALSE(await(PairCode::fetchAnswer(*join, base, &session)));
    EXPECT_EQ(await(PairCode::answer(*request, QStringLiteral("family"), sent, base, &session))->kind, LinkSendResult::sent);
    EXPECT_EQ(await(PairCode::answer(*request, QStringLiteral("family"), sent, base, &session))->kind, LinkSendResult::expired);
    const auto received = await(PairCode::fetchAnswer(*join, base, &session));
    ASSERT_TRUE(received);
    EXPECT_EQ(*received, sent);
}

// Someone who sees the relay's channels but has not the code: the old code named its channel by
// its first half and keyed the run with the second, so the relay knew half the code from the
// channel and guessed the rest one time in 2^20. Now the whole code keys the run. Answering in
// the joiner's place under a wrong guess, the intruder gets the inviter's share and nothing it
// opens: its request does not open there, the code is spent and no family key is sealed. In front
// of the joiner, with its own commitment, it gets a request it cannot open and seals no answer
// the joiner takes.
TEST_F(RelayPairTest, AnIntruderWithoutTheCodeGetsNoFamilyKey)
{
    const QString code = PairCode::make();
    const auto inviter = PairCode::host(code);
    ASSERT_TRUE(inviter);
    ASSERT_EQ(await(PairCode::offer(*inviter, base, &session)).kind, LinkSendResult::sent);
    const PairCode::Channels channels = PairCode::channels(code);

    // A share under a guessed code, in the joiner's place.
    const QByteArray sid = channels.first;
    QString guess = code.left(7) + (code.endsWith(u'0') ? u'1' : u'0');
    auto own = Cpace::start(guess.toUtf8(), QByteArray(CryptoLabels::pairRun), sid);
    ASSERT_TRUE(own);
    ASSERT_EQ(await(PairIntruder::put(&session, PairIntruder::slot(base, sid, "ans"), PairIntruder::message("Y", own->share))),
              201);
    EXPECT_FALSE(await(PairCode::fetchAsk(*inviter, base, &session)));
    const auto shown = await(PairIntruder::get(&session, PairIntruder::slot(base, channels.second, "req")));
    ASSERT_TRUE(shown);
    const auto inviterShare = PairIntruder::field(*shown, "Y");
    ASSERT_TRUE(inviterShare);
    const auto k = Cpace::secret(own->scalar, *inviterShare);
    ASSERT_TRUE(k);
    const PairCode::RunKeys guessed = PairCode::runKeys(Cpace::sessionKey(sid, *k, *inviterShare, {}, own->share, {}));
    const QByteArray forged = *SealedBox::seal(guessed.request.toByteArray(),
                                               QByteArray(R"({"v":2,"n":"中间人","pl":"linux","d":"c0ffee00","s":")")
                                                   + Base64Url::encode(AssetCrypto::randomBytes(32)).toLatin1()
                                                   + R"(","c":"00112233445566778899aabbccddeeff","k":"family"})");
    ASSERT_EQ(await(PairIntruder::put(&session, PairIntruder::slot(base, channels.second, "ans"),
                                      PairIntruder::message("r", forged))),
              201);
    std::optional<PairCode::Failure::Kind> refused;
    QCoro::waitFor(failureOf(PairCode::fetchAsk(*inviter, base, &session), &refused));
    EXPECT_EQ(refused, PairCode::Failure::Kind::wrongCode);
    // The real joiner finds the slot taken and is told the code was used.
    const auto late = await(PairCode::ask(offer(QStringLiteral("新电脑")), code, QStringLiteral("family"), base, &session));
    EXPECT_EQ(late.result.kind, LinkSendResult::expired);

    // In front of a joiner: a commitment of the intruder's own on the channel of the code the
    // joiner types, under a guessed code.
    const QString second = PairCode::make();
    const PairCode::Channels secondChannels = PairCode::channels(second);
    auto fake = Cpace::start(QByteArray("00000000"), QByteArray(CryptoLabels::pairRun), secondChannels.first);
    ASSERT_TRUE(fake);
    ASSERT_EQ(await(PairIntruder::put(&session, PairIntruder::slot(base, secondChannels.first, "req"),
                                      PairIntruder::message("c", PairCode::commitment(secondChannels.first, fake->share)))),
              201);
    const auto asked = await(PairCode::ask(offer(QStringLiteral("新电脑")), second, QStringLiteral("family"), base, &session));
    ASSERT_EQ(asked.result.kind, LinkSendResult::sent);
    ASSERT_EQ(await(PairIntruder::put(&session, PairIntruder::slot(base, secondChannels.second, "req"),
                                      PairIntruder::message("Y", fake->share))),
              201);
    const auto join = await(PairCode::complete(*asked.join, base, &session));
    ASSERT_TRUE(join && join->completed());
    const auto joinerAnswer = await(PairIntruder::get(&session, PairIntruder::slot(base, secondChannels.first, "ans")));
    ASSERT_TRUE(joinerAnswer);
    const auto joinerShare = PairIntruder::field(*joinerAnswer, "Y");
    const auto fakeK = Cpace::secret(fake->scalar, *joinerShare);
    ASSERT_TRUE(fakeK);
    const PairCode::RunKeys fakeKeys =
        PairCode::runKeys(Cpace::sessionKey(secondChannels.first, *fakeK, fake->share, {}, *joinerShare, {}));
    const auto sealedRequest = await(PairIntruder::get(&session, PairIntruder::slot(base, secondChannels.second, "ans")));
    ASSERT_TRUE(sealedRequest);
    EXPECT_FALSE(SealedBox::open(fakeKeys.request.toByteArray(), *PairIntruder::field(*sealedRequest, "r")));
    EXPECT_NE(fakeKeys.check, join->check);
    // An answer sealed under the intruder's key on the joiner's answer channel does not open.
    const auto box = SealedBox::seal(fakeKeys.answer.toByteArray(), LinkPairing::encodeAdmission(admission(AssetCrypto::randomBytes(32))));
    QCoro::waitFor(LinkPairing::send(LinkPairing::channelName(join->answerChannel), *box, base, &session));
    std::optional<PairCode::Failure::Kind> unread;
    QCoro::waitFor(failureOf(PairCode::fetchAnswer(*join, base, &session), &unread));
    EXPECT_EQ(unread, PairCode::Failure::Kind::wrongCode);
}

// A relay that has the code (it ground the channels' Argon2id, or was told) and stands between
// the two, each side's run its own, rewriting its database between the passes. The old run let
// the inviter's share out first, so the relay picked its share towards the inviter knowing the
// joiner's digits and could grind for equal ones. Now the inviter's share is on the relay only
// after a joiner's share was fixed, and the relay's commitment towards the joiner before the
// joiner's share: the digits the two owners compare are drawn from shares the relay could not
// choose, and differ.
TEST_F(RelayPairTest, ARelayThatHasTheCodeCannotMatchTheDigits)
{
    if (!qEnvironmentVariableIsEmpty("ONDRAVA_RELAY_TEST_DATABASE"))
        GTEST_SKIP() << "the relay's rows are changed in its SQLite file";
    const QString code = PairCode::make();
    const PairCode::Channels channels = PairCode::channels(code);
    const auto inviter = PairCode::host(code);
    ASSERT_TRUE(inviter);
    ASSERT_EQ(await(PairCode::offer(*inviter, base, &session)).kind, LinkSendResult::sent);
    // All the relay holds of the inviter so far is a commitment: no share to key a run with.
    EXPECT_FALSE(await(PairIntruder::get(&session, PairIntruder::slot(base, channels.second, "req"))));
    const auto committed = await(PairIntruder::get(&session, PairIntruder::slot(base, channels.first, "req")));
    ASSERT_TRUE(committed);
    EXPECT_FALSE(PairIntruder::field(*committed, "Y"));

    // The relay's run with the inviter, as a joiner that has the code.
    const auto towardsInviter = await(PairCode::ask(offer(QStringLiteral("中间人")), code, QStringLiteral("family"), base, &session));
    ASSERT_EQ(towardsInviter.result.kind, LinkSendResult::sent);
    EXPECT_FALSE(await(PairCode::fetchAsk(*inviter, base, &session)));
    const auto relayJoin = await(PairCode::complete(*towardsInviter.join, base, &session));
    ASSERT_TRUE(relayJoin && relayJoin->completed());
    const auto inviterSees = await(PairCode::fetchAsk(*inviter, base, &session));
    ASSERT_TRUE(inviterSees);
    EXPECT_EQ(inviterSees->check, relayJoin->check);

    // The relay clears the channels and runs the joiner's side as an inviter of its own.
    {
        QString error;
        auto store = RelayStore::open(relayTestDatabase(dir), [] { return qint64(0); }, &error);
        ASSERT_TRUE(store) << error.toStdString();
        for (const QByteArray &channel : {channels.first, channels.second})
            ASSERT_TRUE(store->connection().execute("DELETE FROM links WHERE channel LIKE 'pair/"
                                                    + AssetCrypto::hexString(channel).toStdString() + "/%'"));
    }
    const auto relayHost = PairCode::host(code);
    ASSERT_EQ(await(PairCode::offer(*relayHost, base, &session)).kind, LinkSendResult::sent);
    const auto asked = await(PairCode::ask(offer(QStringLiteral("妈妈的电脑")), code, QStringLiteral("family"), base, &session));
    ASSERT_EQ(asked.result.kind, LinkSendResult::sent);
    EXPECT_FALSE(await(PairCode::fetchAsk(*relayHost, base, &session)));
    const auto joiner = await(PairCode::complete(*asked.join, base, &session));
    ASSERT_TRUE(joiner && joiner->completed());
    const auto relaySees = await(PairCode::fetchAsk(*relayHost, base, &session));
    ASSERT_TRUE(relaySees);
    EXPECT_EQ(relaySees->check, joiner->check);

    // The inviter's owner reads one code, the joiner's owner another (equal one time in a
    // million): the owner does not let the relay's device in.
    EXPECT_NE(inviterSees->check, joiner->check);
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
        const auto reply = await(LinkPairing::exchange(&session, PairIntruder::slot(base, AssetCrypto::randomBytes(16), "ans"),
                                                       std::nullopt, 4096));
        if (reply.status == 429)
            ++refused;
        else
            EXPECT_EQ(reply.status, 404);
    }
    EXPECT_GE(refused, 1);
    EXPECT_EQ(await(PairCode::offer(*PairCode::host(PairCode::make()), base, &session)).kind, LinkSendResult::used);
    // Ten minutes on, the client may try again.
    clockShift = RelayStore::linkLifetimeMs + 1000;
    EXPECT_EQ(await(PairCode::offer(*PairCode::host(PairCode::make()), base, &session)).kind, LinkSendResult::sent);
}
