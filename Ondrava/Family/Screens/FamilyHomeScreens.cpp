#include "FamilyHomeScreens.h"

#include "CreateFamilyModel.h"
#include "FamilyAddModel.h"
#include "FamilyMemberModel.h"
#include "FamilyTexts.h"
#include "JoinedFamilyModel.h"
#include "OutdatedPeers.h"
#include "PersonFamilyMenuModel.h"
#include "RenameFamilyModel.h"

#include <QQmlEngine>

namespace {

// View models handed to QML belong to the view that asked: the engine deletes them with it.
QObject *owned(QObject *model)
{
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

} // namespace

FamilyHomeScreens::FamilyHomeScreens(Config config, QObject *parent) : QObject(parent), m_config(std::move(config))
{
    if (m_config.engine) {
        connect(m_config.engine, &FamilyScreenEngine::changed, this, &FamilyHomeScreens::changed);
        connect(m_config.engine, &FamilyScreenEngine::signedInChanged, this, &FamilyHomeScreens::changed);
    }
}

bool FamilyHomeScreens::inFamily() const
{
    return m_config.engine && m_config.engine->isEnabled();
}

bool FamilyHomeScreens::signedIn() const
{
    return m_config.engine && m_config.engine->signedIn();
}

QString FamilyHomeScreens::summaryText() const
{
    if (!m_config.engine)
        return FamilyTexts::summary(false, {}, 0);
    return FamilyTexts::summary(inFamily(), m_config.engine->name(), m_config.engine->members().size());
}

void FamilyHomeScreens::acknowledgeRemoval()
{
    if (m_config.engine)
        m_config.engine->acknowledgeRemoval();
    emit changed();
}

void FamilyHomeScreens::go(const QString &route)
{
    if (m_config.go)
        m_config.go(route, 0, {});
}

QObject *FamilyHomeScreens::joined()
{
    return owned(new JoinedFamilyModel(this));
}

QObject *FamilyHomeScreens::create()
{
    return owned(new CreateFamilyModel(this));
}

QObject *FamilyHomeScreens::rename()
{
    return owned(new RenameFamilyModel(this));
}

QObject *FamilyHomeScreens::addSheet()
{
    return owned(new FamilyAddModel(this));
}

QObject *FamilyHomeScreens::member(const QString &uid)
{
    return owned(new FamilyMemberModel(this, uid));
}

QObject *FamilyHomeScreens::personMenu(qint64 personId)
{
    return owned(new PersonFamilyMenuModel(this, personId));
}

QVariantList FamilyHomeScreens::oldDevices() const
{
    return oldDeviceRows(m_config.engine ? m_config.engine->peers() : QList<SyncPeer>());
}

QVariantList FamilyHomeScreens::oldDeviceRows(const QList<SyncPeer> &peers)
{
    QVariantList rows;
    for (const SyncPeer &peer : outdatedPeers(peers))
        rows << QVariantMap{{QStringLiteral("id"), peer.id}, {QStringLiteral("warning"), outdatedDeviceWarning(peer)}};
    return rows;
}
