#include "FamilyScreensFakes.h"

#include "AppLanguage.h"
#include "Eventually.h"
#include "FamilyInvite.h"
#include "CryptoLabels.h"
#include "Cpace.h"
#include "InviteFamilyModel.h"
#include "PairIntruder.h"
#include "TestEnvironment.h"
#include "TestRelay.h"

#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <limits>

namespace {

std::shared_ptr<FamilyMember> member(const QString &uid, const QString &name = QStringLiteral("小明"),
                                     const QString &person = {})
{
    return std::make_shared<FamilyMember>(uid, person.isEmpty() ? std::nullopt : std::optional<QString>(person), name,
                                          QDateTime(QDate(2026, 3, 5), QTime(9, 0), Qt::UTC));
}

std::shared_ptr<FamilyDevice> device(const QString &memberUid, const QString &name)
{
    return std::make_shared<FamilyDevice>(memberUid, u"dev-"_qs + memberUid, name, u"linux"_qs, QString());
}

template <typename T>
T await(QCoro::Task<T> task)
{
    return QCoro::waitFor(std::move(task));
}

} // namespace

class InviteFamilyModelTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        ASSERT_TRUE(relay.start());
        fake.engine.relay = relay.base();
        fake.engine.memberList = {member(QStringLiteral("m-self"), QStringLiteral("我")), member(QStringLiteral("m-old"))};
    }

    // A joining device's share under `code`, posted once the listener has put the inviter's
    // commitment there and sleeps, with no fetch under way.
    PairJoin post(const QString &code, const QString &kind, const QString &name = QStringLiteral("妈妈的手机"),
                  const QString &person = {})
    {
        EXPECT_TRUE(listenerSleeps());
        const JoinOffer offer{name, QStringLiteral("linux"), QStringLiteral("3a3a3a3a"), randomBytes(32), person};
        PairCode::Asked asked;
        QElapsedTimer waited;
        waited.start();
        asked = await(PairCode::ask(offer, code, kind, fake.engine.relay, &network));
        while (asked.result.kind != LinkSendResult::sent && waited.elapsed() < 10000) {
            QTest::qWait(20);
            asked = await(PairCode::ask(offer, code, kind, fake.engine.relay, &network));
        }
        EXPECT_EQ(asked.result.kind, LinkSendResult::sent);
        return asked.join.value_or(PairJoin{});
    }

    // The same, and its request once the listener showed its share for it; the clock moves no
    // further than `until`.
    PairJoin ask(const QString &code, const QString &kind, const QString &name = QStringLiteral("妈妈的手机"),
                 qint64 until = std::numeric_limits<qint64>::max(), const QString &person = {})
    {
        const PairJoin posted = post(code, kind, name, person);
        std::optional<PairJoin> completed;
        QElapsedTimer waited;
        waited.start();
        while (!completed && waited.elapsed() < 10000) {
            tick(until);
            completed = await(PairCode::complete(posted, fake.engine.relay, &network));
        }
        EXPECT_TRUE(completed);
        return completed.value_or(PairJoin{});
    }

    // Whether the listener comes to sleep between its polls (10 s at most, for a loaded machine's
    // key derivations and fetches).
    bool listenerSleeps()
    {
        return QTest::qWaitFor([this] { return fake.time.awaited(InviteFamilyModel::listenPauseMs); }, 10000);
    }

    // The family key as the joiner receives it, once the inviter sent it.
    std::optional<QByteArray> answerOf(const PairJoin &join)
    {
        const auto admission = await(PairCode::fetchAnswer(join, fake.engine.relay, &network));
        if (!admission)
            return std::nullopt;
        EXPECT_EQ(admission->admitter.device, fake.engine.deviceId);
        return admission->secret;
    }

    // Half a second on while the listener sleeps between its polls, for conditions that wait for
    // a poll, though not past `until`; while it fetches or derives a code's channels, only the
    // event loop runs, so that its work spends none of the code's 300 s however long the machine
    // takes over it.
    bool tick(qint64 until = std::numeric_limits<qint64>::max())
    {
        if (fake.time.awaited(InviteFamilyModel::listenPauseMs) && fake.time.ms + 500 <= until)
            fake.time.advance(500, 500);
        else
            QTest::qWait(5);
        return true;
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    TestRelay relay;
    QNetworkAccessManager network;
    FakeInviteScreens fake;
};

// What the screen shows follows the family circle: not joined, key rotating, inviting with
// a link of the family's name and a one-time secret that is not the family's key, the QR code
// only while the window is active.
TEST_F(InviteFamilyModelTest, StatesFollowTheCircle)
{
    InviteFamilyModel model(fake.services.get());
    fake.engine.enabled = false;
    model.appeared();
    EXPECT_EQ(model.state(), u"notJoined"_qs);
    EXPECT_EQ(model.qrLink(), QString());

    fake.engine.enabled = true;
    fake.engine.settled = false;
    fake.engine.announce();
    EXPECT_EQ(model.state(), u"rotating"_qs);
    EXPECT_EQ(model.qrLink(), QString()) << "no QR code while the key rotates";

    fake.engine.settled = true;
    fake.engine.announce();
    EXPECT_EQ(model.state(), u"inviting"_qs);
    const auto parsed = FamilyInviteRoute::parse(model.qrLink());
    ASSERT_TRUE(parsed);
    EXPECT_NE(parsed->first, fake.engine.circle->secret);
    EXPECT_EQ(FamilyInviteRoute::codeOf(parsed->first), model.linkCode());
    EXPECT_EQ(parsed->second, u"熊家"_qs);
    EXPECT_EQ(model.code().size(), 8);

    model.setWindowActive(false);
    EXPECT_EQ(model.qrLink(), QString());
    model.setWindowActive(true);
    fake.engine.circle.reset();
    EXPECT_EQ(model.qrLink(), QString());

    // A screen opened before the circle was enabled never takes a baseline, so never detects.
    fake.engine.memberList << member(QStringLiteral("m-new"));
    fake.engine.announce();
    EXPECT_EQ(model.joinedUid(), QString());
}

// Who counts as the new member: never one present at the start nor the user's own member;
// with an awaited device, only a member whose device carries the request's name (trimmed of
// blanks, first 40 characters).
TEST(InviteFamilyJoinedTest, TheNewMemberIsDetected)
{
    const QString longName = QString(40, u'x');
    struct Case
    {
        const char *what;
        std::optional<QString> awaited;
        QList<std::shared_ptr<FamilyMember>> members;
        QList<std::shared_ptr<FamilyDevice>> devices;
        std::optional<QString> joined;
    };
    const QList<std::shared_ptr<FamilyMember>> start = {member(u"m-old"_qs), member(u"m-self"_qs)};
    const Case cases[] = {
        {"first new member without a wait", std::nullopt, start + QList{member(u"m-a"_qs), member(u"m-b"_qs)}, {}, u"m-a"_qs},
        {"the baseline never", std::nullopt, {member(u"m-old"_qs)}, {}, std::nullopt},
        {"own member never", std::nullopt, {member(u"m-self"_qs), member(u"m-old"_qs)}, {}, std::nullopt},
        {"device name differs", u"妈妈的手机"_qs, start + QList{member(u"m-a"_qs)}, {device(u"m-a"_qs, u"爸爸的手机"_qs)}, std::nullopt},
        {"second member matches", u"妈妈的手机"_qs, start + QList{member(u"m-a"_qs), member(u"m-b"_qs)},
         {device(u"m-a"_qs, u"爸爸的手机"_qs), device(u"m-b"_qs, u" 妈妈的手机\t"_qs)}, u"m-b"_qs},
        {"a line break is part of the name", u"妈妈的手机"_qs, start + QList{member(u"m-a"_qs)}, {device(u"m-a"_qs, u"妈妈的手机\n"_qs)}, std::nullopt},
        {"differs after 40", longName + u"1"_qs, start + QList{member(u"m-a"_qs)}, {device(u"m-a"_qs, longName + u"2"_qs)}, u"m-a"_qs},
        {"empty device name", u"  "_qs, start + QList{member(u"m-a"_qs)}, {device(u"m-a"_qs, u"  "_qs)}, std::nullopt},
        {"another member's device", u"妈妈的手机"_qs, start + QList{member(u"m-a"_qs)}, {device(u"m-old"_qs, u"妈妈的手机"_qs)}, std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(InviteFamilyModel::joinedMember(c.members, c.devices, {u"m-old"_qs}, u"m-self"_qs, c.awaited), c.joined);
    }
}

// The pair-code road through the local relay: a family request opens the approval; a refused
// owner check sends nothing; approval sends the sealed secret, replaces the code and waits for
// the device, 300 s at most, then once more on retry; the new member is pointed out and the
// screen closes 1.5 s later.
TEST_F(InviteFamilyModelTest, APairCodeRequestIsApprovedAndAwaited)
{
    InviteFamilyModel model(fake.services.get());
    int closes = 0;
    QObject::connect(&model, &InviteFamilyModel::closeRequested, [&] { ++closes; });
    model.appeared();
    ASSERT_EQ(model.state(), u"inviting"_qs);
    const QString code = model.code();
    // The request says who asks, and from which device: the person names it.
    const PairJoin join = ask(code, QStringLiteral("family"), QStringLiteral("妈妈的手机"),
                              std::numeric_limits<qint64>::max(), QStringLiteral("妈妈"));
    ASSERT_EVENTUALLY(tick() && model.asking());
    EXPECT_EQ(model.askName(), u"妈妈的手机"_qs);
    EXPECT_EQ(model.askSas(), join.check);
    EXPECT_EQ(model.askSas().size(), 6);
    EXPECT_EQ(model.askTitle(), u"『妈妈』请求加入家庭『熊家』"_qs);

    fake.confirmOwner = false;
    model.approve();
    EXPECT_EQ(fake.reasons, QStringList{u"允许「妈妈」加入家庭"_qs});
    EXPECT_TRUE(model.asking()) << "a refused owner check keeps the request";
    EXPECT_TRUE(fake.engine.calls.isEmpty());

    fake.confirmOwner = true;
    model.approve();
    ASSERT_EVENTUALLY(model.state() == u"waiting"_qs);
    EXPECT_EQ(fake.engine.calls, QStringList{u"send "_qs + code});
    EXPECT_FALSE(model.asking());
    EXPECT_NE(model.code(), code) << "the code that carried a request is replaced";
    EXPECT_EQ(model.waitingTitle(), u"正在等待『妈妈』加入"_qs);
    const auto secret = answerOf(join);
    ASSERT_TRUE(secret);
    EXPECT_EQ(*secret, fake.engine.circle->secret);

    fake.time.advance(300'000, 20'000);
    ASSERT_EVENTUALLY(model.state() == u"waitFailed"_qs);
    EXPECT_EQ(model.waitFailedTitle(), u"没等到『妈妈』加入"_qs);
    model.retryWait();
    EXPECT_EQ(model.state(), u"waiting"_qs);
    const int syncs = fake.engine.syncs;
    fake.time.advance(20'000);
    ASSERT_EVENTUALLY(fake.engine.syncs > syncs) << "polling resumes";

    // Another member first, then the awaited device's.
    fake.engine.memberList << member(u"m-dad"_qs, u"爸爸"_qs);
    fake.engine.deviceList = {device(u"m-dad"_qs, u"爸爸的手机"_qs)};
    fake.engine.announce();
    EXPECT_EQ(model.state(), u"waiting"_qs);
    fake.engine.memberList << member(u"m-mum"_qs, u"我"_qs, u"p-mum"_qs);
    fake.engine.deviceList << device(u"m-mum"_qs, u"妈妈的手机"_qs);
    fake.engine.personNames.insert(u"p-mum"_qs, u"妈妈"_qs);
    fake.engine.announce();
    EXPECT_EQ(model.state(), u"joined"_qs);
    EXPECT_EQ(model.joinedDetail(), u"『妈妈』已加入家庭『熊家』"_qs);
    EXPECT_EQ(closes, 0);
    fake.time.advance(1500, 500);
    ASSERT_EVENTUALLY(closes == 1);
    EXPECT_EQ(fake.marks, QStringList{u"family-members:m-mum"_qs});
}

// A request through the QR code's link waits for the owner like a typed code: nothing is
// answered until the owner check passes; refused, nothing reaches the device; allowed, the
// family key goes sealed to it, and the link is replaced with the code.
TEST_F(InviteFamilyModelTest, ALinkRequestWaitsForTheOwner)
{
    InviteFamilyModel model(fake.services.get());
    model.appeared();
    const QString link = model.qrLink();
    const auto route = FamilyInviteRoute::fromLink(link);
    ASSERT_TRUE(route);
    const PairJoin join = ask(route->code(), QStringLiteral("family"));
    ASSERT_EVENTUALLY(tick() && model.asking());
    EXPECT_EQ(model.askTitle(), u"『妈妈的手机』请求加入家庭『熊家』"_qs);

    const auto answer = [&] { return answerOf(join); };
    fake.confirmOwner = false;
    model.approve();
    EXPECT_TRUE(model.asking());
    EXPECT_FALSE(answer()) << "a refused owner check answers nothing";

    fake.confirmOwner = true;
    model.approve();
    ASSERT_EVENTUALLY(model.state() == u"waiting"_qs);
    EXPECT_EQ(fake.engine.calls, QStringList{u"send "_qs + route->code()});
    EXPECT_NE(model.linkCode(), route->code()) << "the link that carried a request is replaced";
    const auto secret = answer();
    ASSERT_TRUE(secret);
    EXPECT_EQ(*secret, fake.engine.circle->secret);
}

// Requests that are not approved: another kind replaces the code with the add-device note;
// a cancelled sheet replaces the code and answers nothing; a code older than 300 s is replaced
// before it is fetched again, while one whose request comes before 300 s is still fetched.
TEST_F(InviteFamilyModelTest, CodesAreReplacedWhenSpentOrOld)
{
    InviteFamilyModel model(fake.services.get());
    model.appeared();
    QString code = model.code();
    ask(code, QString());
    ASSERT_EVENTUALLY(tick() && model.code() != code);
    EXPECT_FALSE(model.asking());
    EXPECT_EQ(model.note().toString(), u"这是添加自己设备的请求，不是加入家庭。新设备登录同一个岚朵账号就会加入同步：『设置 → 岚朵账号 → 多设备同步』"_qs);

    code = model.code();
    const PairJoin join = ask(code, QStringLiteral("family"));
    ASSERT_EVENTUALLY(tick() && model.asking());
    EXPECT_FALSE(model.note().isValid());
    model.cancelAsk();
    EXPECT_FALSE(model.asking());
    EXPECT_NE(model.code(), code);
    EXPECT_TRUE(fake.engine.calls.isEmpty());
    EXPECT_FALSE(answerOf(join));

    // Its request in before 300 s (the run takes a few polls): still fetched. (Each share is posted
    // while the listener sleeps.)
    code = model.code();
    const qint64 lastFetch = fake.time.ms + 299'000;
    QTest::qWait(50);
    fake.time.advance(290'000, 290'000);
    QTest::qWait(50);
    ask(code, QStringLiteral("family"), QStringLiteral("妈妈的手机"), lastFetch);
    ASSERT_EVENTUALLY(tick(lastFetch) && model.asking());
    EXPECT_EQ(model.code(), code);
    model.cancelAsk();

    // 301 s old: replaced before any fetch.
    code = model.code();
    QTest::qWait(50);
    post(code, QStringLiteral("family"));
    fake.time.ms += 301'000;
    ASSERT_EVENTUALLY(model.code() != code);
    fake.time.advance(4000);
    QTest::qWait(50);
    EXPECT_FALSE(model.asking());
}

// Failed sends are told as toasts and return to inviting with a new code.
TEST_F(InviteFamilyModelTest, FailedSendsAreToasted)
{
    InviteFamilyModel model(fake.services.get());
    model.appeared();
    QString code = model.code();
    ask(code, QStringLiteral("family"));
    ASSERT_EVENTUALLY(tick() && model.asking());
    fake.engine.circle.reset();
    model.approve();
    ASSERT_EVENTUALLY(!model.asking());
    EXPECT_EQ(fake.toasts.shown, QStringList{u"发送失败：这台设备还没有加入家庭"_qs});
    EXPECT_EQ(model.state(), u"inviting"_qs);
}

// Someone who sees the relay's channels but has not the code answers in the joiner's place: its
// request does not open under the run's key, so the code is spent: nothing is asked of the
// owner, and a new code is drawn with a note.
TEST_F(InviteFamilyModelTest, AnAnswerWithoutTheCodeSpendsTheCode)
{
    InviteFamilyModel model(fake.services.get());
    model.appeared();
    const QString code = model.code();
    const PairCode::Channels channels = PairCode::channels(code);
    auto guess = Cpace::start(QByteArray("00000000"), QByteArray(CryptoLabels::pairRun), channels.first);
    ASSERT_TRUE(guess);
    // Once the inviter's commitment is there.
    ASSERT_TRUE(listenerSleeps());
    ASSERT_EQ(await(PairIntruder::put(&network, PairIntruder::slot(fake.engine.relay, channels.first, "ans"),
                                      PairIntruder::message("Y", guess->share))),
              201);
    std::optional<QByteArray> shown;
    ASSERT_EVENTUALLY(
        tick()
            && (shown = await(PairIntruder::get(&network, PairIntruder::slot(fake.engine.relay, channels.second, "req"))))
                   .has_value(),
        10000);
    ASSERT_EQ(await(PairIntruder::put(&network, PairIntruder::slot(fake.engine.relay, channels.second, "ans"),
                                      PairIntruder::message("r", randomBytes(120)))),
              201);
    ASSERT_EVENTUALLY(tick() && model.code() != code);
    EXPECT_FALSE(model.asking());
    EXPECT_EQ(model.note().toString(), u"有设备输入的配对码不对，已经换了一个新码。请让家人输入新的配对码。"_qs);
    EXPECT_TRUE(fake.engine.calls.isEmpty());
}

// The family moving to another key while a device is awaited: the key it was sent opens a
// closed circle, so the wait ends at once and says why; its retry invites anew.
TEST_F(InviteFamilyModelTest, AWaitPastAKeyChangeEndsAndSaysWhy)
{
    InviteFamilyModel model(fake.services.get());
    model.appeared();
    ask(model.code(), QStringLiteral("family"));
    ASSERT_EVENTUALLY(tick() && model.asking());
    model.approve();
    ASSERT_EVENTUALLY(model.state() == u"waiting"_qs);
    EXPECT_TRUE(model.waitCanGoOn());

    fake.engine.circle = SyncKeys::fromSecret(QByteArray(32, '\x06'));
    fake.engine.announce();
    EXPECT_EQ(model.state(), u"waitFailed"_qs);
    EXPECT_FALSE(model.waitCanGoOn());
    EXPECT_EQ(model.waitFailedDetail(), u"家庭密钥在等待期间换了新的，『妈妈的手机』收到的旧密钥已经不能加入。请重新邀请。"_qs);
    const int syncs = fake.engine.syncs;
    fake.time.advance(20'000);
    QTest::qWait(50);
    EXPECT_EQ(fake.engine.syncs, syncs) << "no polling for a wait that cannot end well";

    const QString code = model.code();
    model.retryWait();
    EXPECT_EQ(model.state(), u"inviting"_qs);
    EXPECT_NE(model.code(), code);
}
