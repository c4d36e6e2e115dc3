#include "FamilyHomeScreens.h"

#include "FamilyTexts.h"
#include "JavaScriptOwned.h"
#include "OutdatedPeers.h"

FamilyHomeScreens::FamilyHomeScreens(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    if (m_deps.engine) {
        connect(m_deps.engine, &FamilyScreenEngine::changed, this, &FamilyHomeScreens::changed);
        connect(m_deps.engine, &FamilyScreenEngine::signedInChanged, this, &FamilyHomeScreens::changed);
    }
}

bool FamilyHomeScreens::inFamily() const
{
    return m_deps.engine && m_deps.engine->isEnabled();
}

bool FamilyHomeScreens::signedIn() const
{
    return m_deps.engine && m_deps.engine->signedIn();
}

QString FamilyHomeScreens::summaryText() const
{
    if (!m_deps.engine)
        return FamilyTexts::summary(false, {}, 0);
    return FamilyTexts::summary(inFamily(), m_deps.engine->name(), m_deps.engine->members().size());
}

void FamilyHomeScreens::acknowledgeRemoval()
{
    if (m_deps.engine)
        m_deps.engine->acknowledgeRemoval();
    emit changed();
}

void FamilyHomeScreens::go(const QString &route)
{
    if (m_deps.go)
        m_deps.go(route, 0, {});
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
    return oldDeviceRows(m_deps.engine ? m_deps.engine->peers() : QList<SyncPeer>());
}

QVariantList FamilyHomeScreens::oldDeviceRows(const QList<SyncPeer> &peers)
{
    QVariantList rows;
    for (const SyncPeer &peer : outdatedPeers(peers))
        rows << QVariantMap{{QStringLiteral("id"), peer.id}, {QStringLiteral("warning"), outdatedDeviceWarning(peer)}};
    return rows;
}
