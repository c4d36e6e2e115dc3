#pragma once

#include "Clock.h"
#include "ClaimSelfModel.h"
#include "InviteFamilyModel.h"
#include "JoinFamilyModel.h"
#include "Toasts.h"

#include <QDateTime>
#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

#include <functional>

class AppLinks;
class AppRouter;
class JustJoined;
class FamilyScreenEngine;

// What the family invitation, join and claim screens are built over: the family circle, the
// router of opened links, the owner check, the clocks and the navigation they end in. The
// main window holds one; each view model takes it.
class FamilyScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // An opened invite link waits in the router.

public:
    using Sleep = std::function<QCoro::Task<void>(int)>; // milliseconds

    struct Deps
    {
        FamilyScreenEngine *engine = nullptr;
        // The wall clock, and a monotonic one (milliseconds) unless a test sets one.
        const Clock *wallClock = &Clock::system();
        std::function<qint64()> clock;
        // A timer unless a test sets one.
        Sleep sleep;
        // The window's toasts.
        Toasts *toasts = &Toasts::none();
        // Asks the owner with the reason; `done` runs once, true when confirmed. The
        // application's owner check; none refuses.
        std::function<void(const QString &reason, QObject *context, std::function<void(bool)> done)> authenticate;
        // Leaves a just-joined mark for a list; on `justJoined` unless a test sets one.
        std::function<void(const QString &list, const QString &key)> markJustJoined;
        // The board the marks go to; none: one of the screens' own.
        JustJoined *justJoined = nullptr;
        // After a join: one level back, then the claim screen; nothing when unset.
        std::function<void()> openClaim;
        // Where opened links leave their invitations; none: a router of the screens' own, which
        // no link reaches.
        AppRouter *router = nullptr;
    };

    // The program's link handler takes family invites after the pairing and device links;
    // `opened` runs for each invite taken (the window comes forward and shows the join screen).
    static void registerLinkParser(AppLinks &links, AppRouter &router, std::function<void()> opened);

    explicit FamilyScreens(Deps deps, QObject *parent = nullptr);

    FamilyScreenEngine *engine() const { return m_deps.engine; }
    QDateTime now() const;
    qint64 clock() const;
    QCoro::Task<void> sleep(int ms) const;
    Sleep sleeper() const;
    void toast(const QString &text) const;
    void authenticate(const QString &reason, QObject *context, std::function<void(bool)> done) const;
    void markJustJoined(const QString &list, const QString &key) const;
    void openClaim() const;
    AppRouter &router() const;

    // The screens' view models, owned by the view that asks.
    Q_INVOKABLE InviteFamilyModel *makeInviteModel();
    Q_INVOKABLE JoinFamilyModel *makeJoinModel();
    Q_INVOKABLE ClaimSelfModel *makeClaimModel();

signals:

private:
    Deps m_deps;
};
