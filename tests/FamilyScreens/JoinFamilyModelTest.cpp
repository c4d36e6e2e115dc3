#include "FamilyScreensFakes.h"

#include "AppLanguage.h"
#include "AppRouter.h"
#include "Eventually.h"
#include "FamilyInvite.h"
#include "JoinFamilyModel.h"
#include "TestEnvironment.h"
#include "TestRelay.h"


#include <gtest/gtest.h>

#include <limits>

namespace {

const QByteArray kJoinSecret(32, '\x09');

template <typename T>
T awaitJoin(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class JoinFamilyModelTest : public OndravaTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    AppRouter router;
    FakeInviteScreens fake{&router};
};

// A device already in a family is told so and offered no form; the router's invitation is
// taken by the first screen shown and offered at once, and again when the form comes back.
TEST_F(JoinFamilyModelTest, TheRoutersInvitationIsOfferedOnce)
{
    fake.engine.familyName.clear();
    JoinFamilyModel already(fake.services.get());
    already.appeared();
    EXPECT_EQ(already.already(), QVariant(true));
    EXPECT_EQ(already.alreadyText(), u"已经在家庭『』里。先退出才能加入另一个家庭。"_qs);
    EXPECT_FALSE(already.offer());

    fake.engine.enabled = false;
    router.setFamilyInvite(AppRouter::FamilyInvite{QUuid::createUuid(), kJoinSecret, u"熊家"_qs});
    JoinFamilyModel model(fake.services.get());
    EXPECT_FALSE(model.already().isValid());
    model.appeared();
    EXPECT_EQ(model.already(), QVariant(false));
    EXPECT_FALSE(router.familyInvite()) << "taken";
    ASSERT_TRUE(model.offer());
    EXPECT_EQ(model.offer()->platform, u"linux"_qs);
    EXPECT_EQ(model.offer()->name, u"书房的电脑"_qs);
    EXPECT_EQ(model.offer()->device, fake.engine.deviceId);
    EXPECT_TRUE(model.confirming());
    EXPECT_EQ(model.confirmTitle(), u"加入家庭『熊家』？"_qs);
    model.cancelConfirm();
    model.disappeared();
    model.appeared();
    EXPECT_TRUE(model.confirming()) << "the same form coming back offers it again";
    fake.engine.enabled = true;
    model.appeared();
    EXPECT_EQ(model.already(), QVariant(false)) << "kept from the first showing";

    JoinFamilyModel later(fake.services.get());
    later.appeared();
    EXPECT_FALSE(later.confirming()) << "a new screen finds the router empty";
}

// What a scan or the link field read: nothing and foreign texts are toasts, an add-device
// link is the note, an invite asks for confirmation; "加入" never joins by the link alone.
TEST_F(JoinFamilyModelTest, ReadTextsAreSortedOut)
{
    fake.engine.enabled = false;
    JoinFamilyModel model(fake.services.get());
    model.appeared();
    model.handleText(QVariant());
    model.handleText(u"https://example.com"_qs);
    EXPECT_EQ(fake.toasts.shown, (QStringList{u"没有识别到二维码，请对准后重试"_qs, u"这不是岚朵的二维码"_qs}));
    EXPECT_FALSE(model.note().isValid());
    model.handleText(u"ondrava://link?v=1&c=00112233445566778899aabbccddeeff&p="_qs + base64Url(QByteArray(32, '\x05'))
                     + u"&t=1700000000"_qs);
    EXPECT_EQ(model.note().toString(), u"这是添加设备的二维码，不是家庭邀请。在这台电脑上打开二维码里的链接，岚朵会转到添加设备"_qs);
    EXPECT_FALSE(model.confirming());
    // A link with a circle's secret itself is taken from nowhere.
    model.handleText(u"ondrava://pair?v=1&k="_qs + base64Url(kJoinSecret));
    EXPECT_EQ(fake.toasts.last(), u"这不是岚朵的二维码"_qs);

    model.handleText(FamilyInviteRoute::link(kJoinSecret, QString()));
    ASSERT_TRUE(model.confirming());
    EXPECT_EQ(model.confirmTitle(), u"加入家庭『』？"_qs);
    model.confirmJoin();
    EXPECT_FALSE(model.confirming());
    // No relay answers here: the request is not sent, and nothing is joined.
    ASSERT_EVENTUALLY(model.note().toString().startsWith(u"发送失败："_qs));
    EXPECT_TRUE(fake.engine.calls.filter(u"join"_qs).isEmpty());
    EXPECT_EQ(model.entered(), QString());
}

class JoinFamilyRelayTest : public JoinFamilyModelTest
{
protected:
    void SetUp() override
    {
        JoinFamilyModelTest::SetUp();
        ASSERT_TRUE(relay.start());
        fake.engine.relay = relay.base();
        fake.engine.enabled = false;
    }

    // The inviting device under a code: it speaks first.
    PairCode::Host invite(const QString &code)
    {
        const auto host = PairCode::host(code);
        EXPECT_TRUE(host);
        EXPECT_EQ(awaitJoin(PairCode::offer(*host, fake.engine.relay, &network)).kind, LinkSendResult::sent);
        return *host;
    }

    // What the inviting device reads back: it polls, showing its share once the joiner's is
    // there, while the joining screen sends its request.
    PairAsk request(const PairCode::Host &host)
    {
        std::optional<PairAsk> ask;
        for (int poll = 0; poll < 100 && !ask; ++poll) {
            ask = awaitJoin(PairCode::fetchAsk(host, fake.engine.relay, &network));
            if (!ask)
                tick();
        }
        EXPECT_TRUE(ask);
        return ask.value_or(PairAsk{});
    }

    // Its answer: the family key and who it is.
    bool answer(const PairAsk &asked, const QByteArray &familySecret)
    {
        const auto sent = awaitJoin(PairCode::answer(asked, u"family"_qs, admission(familySecret), fake.engine.relay, &network));
        return sent && sent->kind == LinkSendResult::sent;
    }

    static LinkPairing::Admission admission(const QByteArray &familySecret)
    {
        return {familySecret, DeviceAnchor{u"1a2b3c4d"_qs, QByteArray(32, '\x66')}};
    }

    // Half a second on while the form's poll sleeps, for conditions that wait for a poll, though
    // not past `until`; while it fetches, only the event loop runs, so that the fetch spends none
    // of the wait's time.
    bool tick(qint64 until = std::numeric_limits<qint64>::max())
    {
        if (fake.time.awaited() && fake.time.ms + 500 <= until)
            fake.time.advance(500, 500);
        else
            QTest::qWait(5);
        return true;
    }

    // Opens an invite link of `family` and lets it in as its inviter would: the request under
    // the link's code is answered with `familySecret`.
    void joinThroughLink(JoinFamilyModel &model, const QString &family, const QByteArray &familySecret)
    {
        const QByteArray invitation = randomBytes(32);
        const QString code = FamilyInviteRoute::codeOf(invitation);
        const PairCode::Host host = invite(code);
        model.handleText(FamilyInviteRoute::link(invitation, family));
        model.confirmJoin();
        ASSERT_EVENTUALLY(model.entered() == code);
        const PairAsk asked = request(host);
        ASSERT_TRUE(answer(asked, familySecret));
    }

    TestRelay relay;
    QNetworkAccessManager network;
};

// An invite link carries no key of the family: "加入" posts a request on the link's channel
// and waits for the inviter, like a typed code; only the inviter's answer brings the keys,
// joined under the link's family name. Without an answer the wait ends after 300 s.
TEST_F(JoinFamilyRelayTest, AnInviteLinkWaitsForTheInviter)
{
    JoinFamilyModel model(fake.services.get());
    model.appeared();
    const QByteArray invitation(32, '\x21');
    const QString code = FamilyInviteRoute::codeOf(invitation);
    const PairCode::Host host = invite(code);
    model.handleText(FamilyInviteRoute::link(invitation, u"熊家"_qs));
    model.confirmJoin();
    ASSERT_EVENTUALLY(model.entered() == code);
    EXPECT_EQ(model.enteredLine(), u"正在等家庭『熊家』的家人允许…"_qs);
    const PairAsk asked = request(host);
    EXPECT_EQ(asked.kind, std::optional<QString>(u"family"_qs));
    ASSERT_EVENTUALLY_EQ(model.note().toString(), u"已发送，请在家人的手机上确认。核对码是 "_qs + asked.check + u"，两边一致才继续。"_qs);
    fake.time.advance(10'000);
    EXPECT_TRUE(fake.engine.calls.filter(u"join"_qs).isEmpty()) << "nothing joined before the inviter answers";

    const QByteArray family(32, '\x44');
    ASSERT_TRUE(answer(asked, family));
    ASSERT_EVENTUALLY(tick() && fake.engine.joinedKeys.has_value());
    EXPECT_EQ(fake.engine.joinedKeys->secret, family);
    EXPECT_EQ(fake.engine.joinedAnchor, admission(family).admitter);
    EXPECT_EQ(fake.engine.joinedName, u"熊家"_qs);
    ASSERT_EVENTUALLY(fake.claims == 1);

    // The same link again: its channel was used.
    JoinFamilyModel again(fake.services.get());
    again.appeared();
    again.handleText(FamilyInviteRoute::link(invitation, u"熊家"_qs));
    again.confirmJoin();
    ASSERT_EVENTUALLY(again.note().isValid());
    EXPECT_EQ(again.note().toString(), u"这个邀请已经被用过了。请让家人在「邀请家人」页上等二维码换新后再扫。"_qs);

    // A link nobody answers.
    JoinFamilyModel unanswered(fake.services.get());
    unanswered.appeared();
    invite(FamilyInviteRoute::codeOf(QByteArray(32, '\x22')));
    unanswered.handleText(FamilyInviteRoute::link(QByteArray(32, '\x22'), u"熊家"_qs));
    unanswered.confirmJoin();
    ASSERT_EVENTUALLY(!unanswered.entered().isEmpty());
    QTest::qWait(50);
    fake.time.advance(300'000, 300'000);
    ASSERT_EVENTUALLY(tick() && unanswered.entered().isEmpty());
    EXPECT_EQ(unanswered.note().toString(), u"家人还没有允许。请让他在「邀请家人」页上允许，或重新扫码。"_qs);
    EXPECT_EQ(fake.engine.calls.filter(u"join "_qs).size(), 1);
}

// Join failures are told in the note and leave the form usable; a join that ends after the
// form left opens nothing.
TEST_F(JoinFamilyRelayTest, JoinFailuresAreTold)
{
    struct Case
    {
        FamilyOutcome outcome;
        QString note;
    };
    const Case cases[] = {
        {FamilyOutcome::failure(FamilyOutcome::alreadyJoined, u"已经在家庭『熊家』里"_qs), u"已经在家庭『熊家』里。先退出才能加入另一个家庭。"_qs},
        {FamilyOutcome::failure(FamilyOutcome::otherOwnDevice, u"你的另一台设备在家庭『李家』里"_qs), u"你的另一台设备在家庭『李家』里"_qs},
        {FamilyOutcome::failure(FamilyOutcome::failed, u"%@ 超时"_qs), u"加入失败：%@ 超时"_qs},
        {FamilyOutcome::failure(FamilyOutcome::failed, QString()), u"加入失败：请检查网络"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.note.toStdString());
        fake.engine.joinOutcome = c.outcome;
        JoinFamilyModel model(fake.services.get());
        model.appeared();
        joinThroughLink(model, u"熊家"_qs, kJoinSecret);
        ASSERT_EVENTUALLY(tick() && model.note().toString() == c.note);
        EXPECT_FALSE(model.busy());
        EXPECT_EQ(model.entered(), QString()) << "the form is usable again";
        EXPECT_EQ(fake.claims, 0);
        EXPECT_EQ(fake.engine.changes, 0);
    }
    fake.engine.joinOutcome = FamilyOutcome::success();
    fake.engine.holdJoin = true;
    JoinFamilyModel left(fake.services.get());
    left.appeared();
    joinThroughLink(left, u"熊家"_qs, kJoinSecret);
    ASSERT_EVENTUALLY(tick() && left.busy());
    left.disappeared();
    fake.engine.holdJoin = false;
    ASSERT_EVENTUALLY(!left.busy());
    EXPECT_EQ(fake.engine.changes, 1);
    EXPECT_EQ(fake.claims, 0);
}

// A typed code posts a family request with the check code both sides show; the answer brings
// the keys and the join. A used code is told; 300 s without an answer give the timeout note.
TEST_F(JoinFamilyRelayTest, APairCodeJoinWaitsForTheAnswer)
{
    JoinFamilyModel model(fake.services.get());
    model.appeared();
    const QString code = PairCode::make();
    const PairCode::Host host = invite(code);
    const qint64 entered = fake.time.ms;
    model.sendCode(PairCode::display(code).toLower());
    ASSERT_EVENTUALLY(model.entered() == code);
    const PairAsk asked = request(host);
    EXPECT_EQ(asked.kind, std::optional<QString>(u"family"_qs));
    EXPECT_EQ(asked.name, u"书房的电脑"_qs);
    EXPECT_EQ(asked.device, fake.engine.deviceId);
    ASSERT_EVENTUALLY_EQ(model.note().toString(), u"已发送，请在家人的手机上确认。核对码是 "_qs + asked.check + u"，两边一致才继续。"_qs);
    EXPECT_EQ(model.enteredLine(), u"正在等 "_qs + PairCode::display(code) + u" 那台手机确认…"_qs);
    model.sendCode(PairCode::make());
    EXPECT_EQ(model.entered(), code) << "no second code while one is awaited";

    // Close to 300 s on, a fetch still starts and its answer is joined with an empty name.
    const qint64 lastFetch = entered + 299'000;
    const qint64 jump = entered + 294'000 - fake.time.ms;
    fake.time.advance(jump, jump);
    QTest::qWait(50);
    const QByteArray family(32, '\x33');
    ASSERT_TRUE(answer(asked, family));
    ASSERT_EVENTUALLY(tick(lastFetch) && fake.engine.joinedKeys.has_value());
    EXPECT_EQ(fake.engine.joinedKeys->secret, family);
    EXPECT_EQ(fake.engine.joinedName, QString());
    ASSERT_EVENTUALLY(fake.claims == 1);

    // The same code again: the relay has it already.
    JoinFamilyModel second(fake.services.get());
    second.appeared();
    second.sendCode(code);
    ASSERT_EVENTUALLY(second.note().isValid());
    EXPECT_EQ(second.note().toString(), u"这个配对码已经被用过了。请让家人在「邀请家人」页上等它换一个新码再试。"_qs);
    EXPECT_EQ(second.entered(), QString());

    // A code no inviter shows is told so.
    JoinFamilyModel third(fake.services.get());
    third.appeared();
    third.sendCode(PairCode::make());
    // Five tries, each deriving the code's channels through Argon2id, which a loaded machine
    // takes seconds over.
    ASSERT_EVENTUALLY(tick() && third.note().isValid(), 30000);
    EXPECT_TRUE(third.note().toString().startsWith(u"发送失败：找不到这个配对码"_qs)) << third.note().toString().toStdString();

    // No answer within 300 s.
    const QString other = PairCode::make();
    invite(other);
    second.sendCode(other);
    ASSERT_EVENTUALLY(second.entered() == other);
    QTest::qWait(50);
    fake.time.advance(300'000, 300'000);
    ASSERT_EVENTUALLY(tick() && second.entered().isEmpty());
    EXPECT_EQ(second.note().toString(), u"家人还没有确认。请让他在「邀请家人」页上确认，或重新输入配对码。"_qs);
    EXPECT_EQ(fake.engine.calls.filter(u"join "_qs).size(), 1) << "no second join";
}

// A user who never gave their name is asked for it before a request goes: it becomes their
// name, and the request tells the inviter who asks, beside the device's name.
TEST_F(JoinFamilyRelayTest, AJoinerWithoutANameIsAskedForIt)
{
    fake.engine.ownName.clear();
    JoinFamilyModel model(fake.services.get());
    model.appeared();
    EXPECT_TRUE(model.needsName());
    const QString code = PairCode::make();
    const PairCode::Host host = invite(code);
    model.sendCode(code);
    EXPECT_EQ(model.entered(), QString()) << "nothing is sent without the name";
    EXPECT_EQ(model.note().toString(), u"先写上你的名字：家人会在家庭里看到它。"_qs);

    model.setYourName(u"  小红 "_qs);
    model.sendCode(code);
    ASSERT_EVENTUALLY(model.entered() == code);
    EXPECT_EQ(fake.engine.ownName, u"小红"_qs);
    EXPECT_FALSE(model.needsName());
    const PairAsk asked = request(host);
    EXPECT_EQ(asked.person, u"小红"_qs);
    EXPECT_EQ(asked.name, u"书房的电脑"_qs);
    EXPECT_EQ(asked.askerName(), u"小红"_qs);
}

// The link field takes invites and device links, trimmed; nothing else.
TEST(FamilyLinkCheckTest, TheLinkFieldAcceptsProgramLinksOnly)
{
    LanguageOverride chinese(u"zh"_qs);
    const QString invite = FamilyInviteRoute::link(kJoinSecret, u"熊家"_qs);
    EXPECT_EQ(FamilyLinkCheck::error(u"  \n"_qs + invite + u"\n "_qs), QString());
    EXPECT_EQ(FamilyLinkCheck::trimmed(u"  \n"_qs + invite + u"\n "_qs), invite);
    EXPECT_EQ(FamilyLinkCheck::error(u"ondrava://pair?v=1&k="_qs + base64Url(kJoinSecret)), u"这不是家庭邀请链接"_qs);
    EXPECT_EQ(FamilyLinkCheck::error(u"ondrava://family?v=2&k="_qs + base64Url(kJoinSecret)), u"这不是家庭邀请链接"_qs);
    EXPECT_EQ(FamilyLinkCheck::error(u"熊家"_qs), u"这不是家庭邀请链接"_qs);
}
