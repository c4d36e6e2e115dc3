#include "SyncScreens.h"

#include "AppLinks.h"
#include "AppRouter.h"
#include "ConnectDeviceModel.h"
#include "JustJoined.h"
#include "OwnerAuthenticator.h"
#include "SyncKeys.h"

#include <QQmlEngine>

SyncScreens::SyncScreens(Config config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    if (!m_config.router)
        m_config.router = new AppRouter(this);
    if (!m_config.justJoined)
        m_config.justJoined = new JustJoined(this);
    connect(&router(), &AppRouter::linkingChanged, this, &SyncScreens::routesChanged);
}

void SyncScreens::registerLinkParsers(AppLinks &links, AppRouter &router,
                                      std::function<std::optional<LinkRequest>(const QString &)> parseLink)
{
    links.addParser([&router, parseLink](const QString &link) {
        if (!parseLink || !parseLink(link))
            return false;
        router.setLinking(AppRouter::LinkRoute{QUuid::createUuid(), link});
        return true;
    });
}

AppRouter &SyncScreens::router() const
{
    return *m_config.router;
}

void SyncScreens::markJustJoined(const QString &list, const QString &key) const
{
    if (m_config.markJustJoined)
        m_config.markJustJoined(list, key);
    else
        m_config.justJoined->mark(list, key);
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
    if (linking && m_config.parseLink)
        request = m_config.parseLink(linking->link);
    auto *model = new ConnectDeviceModel(request);
    model->setServices(this);
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

void SyncScreens::closeLinking()
{
    router().setLinking(std::nullopt);
}

QDateTime SyncScreens::now() const
{
    return m_config.now ? m_config.now() : QDateTime::currentDateTimeUtc();
}

void SyncScreens::toast(const QString &text) const
{
    m_config.toasts->show(text);
}

void SyncScreens::authenticate(const QString &reason, QObject *context, std::function<void(bool)> done) const
{
    if (m_config.authenticate)
        m_config.authenticate(reason, context, std::move(done));
    else
        UnavailableOwnerAuthenticator(QString()).authenticateOwner(reason, context, std::move(done));
}
