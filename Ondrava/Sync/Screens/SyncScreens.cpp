/*
 * Ties the sync view models to what the application hands in, and fills in a router, a just-joined
 * board and a refusing owner check where it hands in none. An opened device link is parsed once to
 * accept it and then waits in the router as text. The router's change goes out as `routesChanged`,
 * and `makeConnectModel` parses the waiting text again for the sheet.
 */
#include "SyncScreens.h"

#include "AppLinks.h"
#include "AppRouter.h"
#include "ConnectDeviceModel.h"
#include "JustJoined.h"
#include "OwnerAuthenticator.h"
#include "SyncKeys.h"

#include <QQmlEngine>

SyncScreens::SyncScreens(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    // `router()` dereferences this pointer without a check, so the fallback must exist before the
    // connect below.
    if (!m_deps.router)
        m_deps.router = new AppRouter(this);
    if (!m_deps.justJoined)
        m_deps.justJoined = new JustJoined(this);
    connect(&router(), &AppRouter::linkingChanged, this, &SyncScreens::routesChanged);
}

void SyncScreens::registerLinkParsers(AppLinks &links, AppRouter &router,
                                      std::function<std::optional<LinkRequest>(const QString &)> parseLink)
{
    links.addParser([&router, parseLink](const QString &link) {
        if (!parseLink || !parseLink(link))
            return false;
        // A fresh id for each link makes the same link, opened twice, count as two requests.
        router.setLinking(AppRouter::LinkRoute{QUuid::createUuid(), link});
        return true;
    });
}

AppRouter &SyncScreens::router() const
{
    return *m_deps.router;
}

void SyncScreens::markJustJoined(const QString &list, const QString &key) const
{
    if (m_deps.markJustJoined)
        m_deps.markJustJoined(list, key);
    else
        m_deps.justJoined->mark(list, key);
}

QString SyncScreens::linkingId() const
{
    const auto &linking = router().linking();
    return linking ? linking->id.toString(QUuid::WithoutBraces) : QString();
}

ConnectDeviceModel *SyncScreens::makeConnectModel()
{
    const auto &linking = router().linking();
    std::optional<LinkRequest> request;
    if (linking && m_deps.parseLink)
        request = m_deps.parseLink(linking->link);
    auto *model = new ConnectDeviceModel(request);
    model->setServices(this);
    // The model has no parent, so the QML engine may collect it once nothing in QML refers to it.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

void SyncScreens::closeLinking()
{
    router().setLinking(std::nullopt);
}

QDateTime SyncScreens::now() const
{
    return m_deps.clock->now().toUTC();
}

void SyncScreens::toast(const QString &text) const
{
    m_deps.toasts->show(text);
}

void SyncScreens::authenticate(const QString &reason, QObject *context, std::function<void(bool)> done) const
{
    if (m_deps.authenticate)
        m_deps.authenticate(reason, context, std::move(done));
    else
        UnavailableOwnerAuthenticator(QString()).authenticateOwner(reason, context, std::move(done));
}
