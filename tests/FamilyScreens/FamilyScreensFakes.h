#pragma once

#include "FamilyInviteEngine.h"
#include "FamilyScreens.h"
#include "PairCode.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QStringList>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>

// A clock the test moves on; sleeps end once it has passed their deadline, or when the
// timeline goes (a sleep left over from a finished test then ends at once).
struct FakeTimeline
{
    struct State
    {
        qint64 ms = 1'000'000;
        bool alive = true;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    qint64 &ms = state->ms;

    ~FakeTimeline() { state->alive = false; }

    // The state travels by value into each sleep: a coroutine lambda's captures would die
    // with the function object that holds it.
    static QCoro::Task<void> sleep(std::shared_ptr<State> state, int duration)
    {
        const qint64 deadline = state->ms + duration;
        while (state->alive && state->ms < deadline)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
    }
    FamilyScreens::Sleep sleeper()
    {
        return [state = state](int duration) { return sleep(state, duration); };
    }
    // Moves the clock on in steps, letting the sleepers and the relay run after each.
    void advance(qint64 by, qint64 step = 1000)
    {
        for (qint64 done = 0; done < by; done += step) {
            ms += std::min(step, by - done);
            for (int i = 0; i < 6; ++i)
                QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        }
    }
};

// The family circle as the invitation screens see it, every field settable and every call
// recorded. The family key goes through the real pair-code answer to `relay`.
class FakeInviteEngine : public FamilyInviteEngine
{
    Q_OBJECT

public:
    bool enabled = true;
    std::optional<SyncKeys> circle = SyncKeys::fromSecret(QByteArray(32, '\x05'));
    bool settled = true;
    QString familyName = QStringLiteral("熊家");
    QList<FamilyInviteMember> memberList;
    QList<FamilyInviteDevice> deviceList;
    std::optional<QString> selfMember = QStringLiteral("m-self");
    QHash<QString, QString> personNames;
    QUrl relay = QUrl(QStringLiteral("http://127.0.0.1:9/"));
    QNetworkAccessManager network;
    bool suspended = false;
    QString device = QStringLiteral("书房的电脑");
    QList<SyncPeer> outdated;
    QList<FamilyClaimPerson> people;
    int ownDocuments = 0;

    QStringList calls;
    FamilyOutcome joinOutcome;
    FamilyOutcome claimOutcome;
    // While set, a join or a claim waits until the test clears it.
    bool holdJoin = false;
    bool holdClaim = false;
    std::optional<SyncKeys> joinedKeys;
    QString joinedName;
    int syncs = 0;
    int changes = 0;

    bool isEnabled() const override { return enabled; }
    std::optional<SyncKeys> keys() const override { return circle; }
    bool isSettled() const override { return settled; }
    QString name() const override { return familyName; }
    QList<FamilyInviteMember> members() const override { return memberList; }
    QList<FamilyInviteDevice> devices() const override { return deviceList; }
    std::optional<QString> selfMemberUid() const override { return selfMember; }
    QString personName(const QString &uid) const override { return personNames.value(uid); }
    QUrl relayBase() const override { return relay; }
    QNetworkAccessManager *session() const override { return const_cast<QNetworkAccessManager *>(&network); }
    bool personalSuspended() const override { return suspended; }
    QString deviceName() const override { return device; }
    QList<SyncPeer> outdatedPeers() const override { return outdated; }
    QList<FamilyClaimPerson> unclaimedPeople() const override { return people; }
    int ownDocumentsToShare() const override { return ownDocuments; }

    QCoro::Task<void> sync() override
    {
        ++syncs;
        co_return;
    }
    QCoro::Task<std::optional<LinkSendResult>> sendFamilyKey(PairAsk ask) override
    {
        calls << QStringLiteral("send ") + ask.code;
        if (!ask.kind || *ask.kind != QStringLiteral("family"))
            co_return std::nullopt;
        if (!circle)
            co_return LinkSendResult::failure(QStringLiteral("这台设备还没有加入家庭"));
        auto answering = PairCode::answer(ask, QStringLiteral("family"), QByteArrayLiteral("ondrava/family-link"),
                                          circle->secret, relay, &network);
        co_return co_await std::move(answering);
    }
    QCoro::Task<FamilyOutcome> join(SyncKeys keys, QString name) override
    {
        calls << QStringLiteral("join ") + keys.circleId.left(8) + u' ' + name;
        joinedKeys = keys;
        joinedName = name;
        while (holdJoin)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        co_return joinOutcome;
    }
    QCoro::Task<FamilyOutcome> claimSelf(std::optional<QString> personUid) override
    {
        calls << QStringLiteral("claim ") + personUid.value_or(QStringLiteral("-"));
        while (holdClaim)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        co_return claimOutcome;
    }
    void familyChanged() override { ++changes; }

    void announce() { emit changed(); }
};

// The services over the fake engine, with the clocks, toasts, owner check and navigation
// recorded.
struct FakeInviteScreens
{
    FakeInviteEngine engine;
    FakeTimeline time;
    QDateTime now = QDateTime(QDate(2026, 12, 16), QTime(22, 0), Qt::UTC);
    QStringList toasts;
    QStringList reasons;
    bool confirmOwner = true;
    QStringList marks;
    int claims = 0;
    std::unique_ptr<FamilyScreens> services;

    explicit FakeInviteScreens(AppRouter *router = nullptr)
    {
        FamilyScreens::Config config;
        config.engine = &engine;
        config.now = [this] { return now; };
        config.clock = [this] { return time.ms; };
        config.sleep = time.sleeper();
        config.toast = [this](const QString &text) { toasts << text; };
        config.authenticate = [this](const QString &reason, QObject *, std::function<void(bool)> done) {
            reasons << reason;
            done(confirmOwner);
        };
        config.markJustJoined = [this](const QString &list, const QString &key) { marks << list + u':' + key; };
        config.openClaim = [this] { ++claims; };
        config.router = router;
        services = std::make_unique<FamilyScreens>(std::move(config));
    }
};
