#include "FamilyHomeScreens.h"

#include "FamilyTexts.h"
#include "JavaScriptOwned.h"
#include "OutdatedPeers.h"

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

JoinedFamilyModel *FamilyHomeScreens::joined()
{
    return javaScriptOwned(new JoinedFamilyModel(this));
}

CreateFamilyModel *FamilyHomeScreens::create()
{
    return javaScriptOwned(new CreateFamilyModel(this));
}

RenameFamilyModel *FamilyHomeScreens::rename()
{
    return javaScriptOwned(new RenameFamilyModel(this));
}

FamilyAddModel *FamilyHomeScreens::addSheet()
{
    return javaScriptOwned(new FamilyAddModel(this));
}

FamilyMemberModel *FamilyHomeScreens::member(const QString &uid)
{
    return javaScriptOwned(new FamilyMemberModel(this, uid));
}

PersonFamilyMenuModel *FamilyHomeScreens::personMenu(qint64 personId)
{
    return javaScriptOwned(new PersonFamilyMenuModel(this, personId));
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
