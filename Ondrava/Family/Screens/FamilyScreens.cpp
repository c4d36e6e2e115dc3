/*
 * Gives the invitation, join and claim view models the services they run on. An optional hook in
 * the deps is used when set; otherwise a default here takes its place, or nothing happens. The
 * constructor fills in a missing router and just-joined board, so later code dereferences both
 * without a check. registerLinkParser leaves an opened invitation in the router, and the make
 * methods hand QML new models built over this object.
 */
#include "FamilyScreens.h"

#include "AppLinks.h"
#include "AppRouter.h"
#include "ClaimSelfModel.h"
#include "FamilyInvite.h"
#include "InviteFamilyModel.h"
#include "JoinFamilyModel.h"
#include "JustJoined.h"
#include "OwnerAuthenticator.h"

#include <QElapsedTimer>
#include <QQmlEngine>
#include <QTimer>

#include <QCoro/QCoroTimer>

#include <chrono>

void FamilyScreens::registerLinkParser(AppLinks &links, AppRouter &router, std::function<void()> opened)
{
    // The parser holds the router by reference, so the router must outlive it. False leaves the
    // link unclaimed. For an invite the router is filled before `opened` runs, so a screen brought
    // up by it finds the invitation waiting.
    links.addParser([&router, opened](const QString &link) {
        auto parsed = FamilyInviteRoute::fromLink(link);
        if (!parsed)
            return false;
        router.setFamilyInvite(AppRouter::FamilyInvite{parsed->id, parsed->secret, parsed->name});
        if (opened)
            opened();
        return true;
    });
}

FamilyScreens::FamilyScreens(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    if (!m_deps.router)
        m_deps.router = new AppRouter(this);
    if (!m_deps.justJoined)
        m_deps.justJoined = new JustJoined(this);
}

AppRouter &FamilyScreens::router() const
{
    return *m_deps.router;
}

QDateTime FamilyScreens::now() const
{
    return m_deps.wallClock->now().toUTC();
}

qint64 FamilyScreens::clock() const
{
    if (m_deps.clock)
        return m_deps.clock();
    // Started once, at the first call, and shared by all instances: that call reads about 0, one
    // 250 ms later about 250. Use the difference between two readings, not a reading alone.
    static QElapsedTimer timer = [] {
        QElapsedTimer started;
        started.start();
        return started;
    }();
    return timer.elapsed();
}

QCoro::Task<void> FamilyScreens::sleep(int ms) const
{
    if (m_deps.sleep) {
        // A copy in this frame: the services may go while it sleeps.
        const Sleep sleep = m_deps.sleep;
        co_await sleep(ms);
        co_return;
    }
    // The timer lives in the coroutine frame, and nothing of this object is read after the wait.
    QTimer timer;
    timer.setSingleShot(true);
    timer.setTimerType(Qt::PreciseTimer);
    timer.start(std::chrono::milliseconds(ms));
    co_await timer;
}

FamilyScreens::Sleep FamilyScreens::sleeper() const
{
    if (m_deps.sleep)
        return m_deps.sleep;
    // Captures nothing, so a caller may keep the function and run it after this object is gone.
    return [](int ms) -> QCoro::Task<void> {
        QTimer timer;
        timer.setSingleShot(true);
        timer.setTimerType(Qt::PreciseTimer);
        timer.start(std::chrono::milliseconds(ms));
        co_await timer;
    };
}

void FamilyScreens::toast(const QString &text) const
{
    m_deps.toasts->show(text);
}

void FamilyScreens::authenticate(const QString &reason, QObject *context, std::function<void(bool)> done) const
{
    if (m_deps.authenticate)
        m_deps.authenticate(reason, context, std::move(done));
    else
        UnavailableOwnerAuthenticator(QString()).authenticateOwner(reason, context, std::move(done));
}

void FamilyScreens::markJustJoined(const QString &list, const QString &key) const
{
    if (m_deps.markJustJoined)
        m_deps.markJustJoined(list, key);
    else
        m_deps.justJoined->mark(list, key);
}

void FamilyScreens::openClaim() const
{
    if (m_deps.openClaim)
        m_deps.openClaim();
}

InviteFamilyModel *FamilyScreens::makeInviteModel()
{
    auto *model = new InviteFamilyModel(this);
    // The QML engine may collect the model once no script or view refers to it, so C++ code must
    // not keep the pointer.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

JoinFamilyModel *FamilyScreens::makeJoinModel()
{
    auto *model = new JoinFamilyModel(this);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

ClaimSelfModel *FamilyScreens::makeClaimModel()
{
    auto *model = new ClaimSelfModel(this);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}
