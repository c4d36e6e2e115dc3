#pragma once

#include "TestClock.h"
#include "FakeFamilyEngine.h"
#include "TestToasts.h"
#include "FamilyScreens.h"
#include "PairCode.h"

#include <QCoreApplication>
#include <QNetworkAccessManager>
#include <QStringList>

#include <QCoro/QCoroTimer>

#include <chrono>
#include <memory>
#include <set>
#include <utility>

// A clock the test moves on; sleeps end once it has passed their deadline, or when the
// timeline goes (a sleep left over from a finished test then ends at once).
struct FakeTimeline
{
    struct State
    {
        qint64 ms = 1'000'000;
        bool alive = true;
        // The sleeps under way: their deadlines and how long each was asked for.
        std::multiset<std::pair<qint64, int>> sleeps;
    };
    std::shared_ptr<State> state = std::make_shared<State>();
    qint64 &ms = state->ms;

    ~FakeTimeline() { state->alive = false; }

    // The state travels by value into each sleep: a coroutine lambda's captures would die
    // with the function object that holds it.
    static QCoro::Task<void> sleep(std::shared_ptr<State> state, int duration)
    {
        const qint64 deadline = state->ms + duration;
        const auto entry = state->sleeps.insert({deadline, duration});
        while (state->alive && state->ms < deadline)
            co_await QCoro::sleepFor(std::chrono::milliseconds(2));
        state->sleeps.erase(entry);
    }
    // Whether a sleep (of `duration`; of any length when 0) waits for the clock to move. While
    // none does, what runs takes real time (a fetch from the relay, a key derivation), and moving
    // the clock then would spend the fake time a wait has on how fast the machine is.
    bool awaited(int duration = 0) const
    {
        for (const auto &[deadline, length] : state->sleeps)
            if (deadline > state->ms && (duration == 0 || length == duration))
                return true;
        return false;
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

// The services over the fake engine, with the clocks, toasts, owner check and navigation
// recorded.
struct FakeInviteScreens
{
    FakeFamilyEngine engine;
    FakeTimeline time;
    TestClock wallClock{QDateTime(QDate(2026, 12, 16), QTime(22, 0), Qt::UTC)};
    QDateTime &now = wallClock.at;
    TestToasts toasts;
    QStringList reasons;
    bool confirmOwner = true;
    QStringList marks;
    int claims = 0;
    std::unique_ptr<FamilyScreens> services;

    explicit FakeInviteScreens(AppRouter *router = nullptr)
    {
        FamilyScreens::Deps config;
        config.engine = &engine;
        config.wallClock = &wallClock;
        config.clock = [this] { return time.ms; };
        config.sleep = time.sleeper();
        config.toasts = &toasts;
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
