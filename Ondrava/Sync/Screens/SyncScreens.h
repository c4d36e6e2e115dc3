#pragma once

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

#include <functional>

#include "Clock.h"
#include "LinkPairing.h"
#include "Toasts.h"

class AppDefaults;
class AppLinks;
class AppRouter;
class JustJoined;
class ConnectDeviceModel;
class SyncAccount;
class SyncScreenEngine;

// What the sync screens and sheets are built over: the personal circle's engine, the cloud
// account, the owner check and the clock. The main window holds one; each view model of the
// module takes it as its `services`.
class SyncScreens : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    // The router's device-link request; empty while none waits.
    Q_PROPERTY(QString linkingId READ linkingId NOTIFY routesChanged)

public:
    struct Deps
    {
        SyncScreenEngine *engine = nullptr;
        SyncAccount *account = nullptr;
        AppDefaults *defaults = nullptr;
        // The wall clock.
        const Clock *clock = &Clock::system();
        // The window's toasts.
        Toasts *toasts = &Toasts::none();
        // Asks the owner with the reason; `done` runs once with true when confirmed. The
        // application's owner check; none refuses.
        std::function<void(const QString &reason, QObject *context, std::function<void(bool)> done)> authenticate;
        // The family circle: whether this device takes part, and the family's name.
        std::function<bool()> familyOn;
        std::function<QString()> familyName;
        // Leaves a just-joined mark for a list ("devices" → "self"); on `justJoined` unless a
        // test sets one.
        std::function<void(const QString &list, const QString &key)> markJustJoined;
        // The board the marks go to and the device list takes them from; none: one of the
        // screens' own.
        JustJoined *justJoined = nullptr;
        // Where opened links leave their requests; none: a router of the screens' own, which no
        // link reaches.
        AppRouter *router = nullptr;
        // The request of a device link; none for any other text.
        std::function<std::optional<LinkRequest>(const QString &)> parseLink;
    };

    // The program's link handler takes device links into the router's field. Links that carry
    // a circle's secret itself are never taken from outside: any page could make one.
    static void registerLinkParsers(AppLinks &links, AppRouter &router,
                                    std::function<std::optional<LinkRequest>(const QString &)> parseLink);

    explicit SyncScreens(Deps deps, QObject *parent = nullptr);

    SyncScreenEngine *engine() const { return m_deps.engine; }
    SyncAccount *account() const { return m_deps.account; }
    AppDefaults *defaults() const { return m_deps.defaults; }
    QDateTime now() const;
    void toast(const QString &text) const;
    void authenticate(const QString &reason, QObject *context, std::function<void(bool)> done) const;
    bool familyOn() const { return m_deps.familyOn && m_deps.familyOn(); }
    QString familyName() const { return m_deps.familyName ? m_deps.familyName() : QString(); }
    void markJustJoined(const QString &list, const QString &key) const;
    JustJoined *justJoined() const { return m_deps.justJoined; }

    QString linkingId() const;
    // The sheet's model for the waiting request, owned by the sheet that asks.
    Q_INVOKABLE ConnectDeviceModel *makeConnectModel();
    Q_INVOKABLE void closeLinking();

signals:
    void routesChanged();

private:
    AppRouter &router() const;

    Deps m_deps;
};
