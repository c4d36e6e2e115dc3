/*
 * Gives the family screens their shared services and makes a new view model for each request.
 * Engine signals are merged into one changed signal for the home's state. The models receive this
 * object and reach engine, store and navigation through deps(), so it should outlive their work.
 * Nearly all engine access tolerates a missing engine by falling back to an empty or negative
 * answer.
 */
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
    // Set explicitly because the models are made without a parent, and QML deletes only objects
    // that have none; giving one a parent would keep it alive after its view.
    QQmlEngine::setObjectOwnership(model, QQmlEngine::JavaScriptOwnership);
    return model;
}

} // namespace

FamilyHomeScreens::FamilyHomeScreens(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
    if (m_deps.engine) {
        // Membership and sign-in both end in the same signal, so QML reads both properties again
        // after either.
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
    // No engine reads the same as no family: an empty name and zero members.
    if (!m_deps.engine)
        return FamilyTexts::summary(false, {}, 0);
    return FamilyTexts::summary(inFamily(), m_deps.engine->name(), m_deps.engine->members().size());
}

void FamilyHomeScreens::acknowledgeRemoval()
{
    if (m_deps.engine)
        m_deps.engine->acknowledgeRemoval();
    // Sent here directly, so views refresh without waiting for a signal from the engine.
    emit changed();
}

void FamilyHomeScreens::go(const QString &route)
{
    if (m_deps.go)
        m_deps.go(route, 0, {});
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
    return oldDeviceRows(m_deps.engine ? m_deps.engine->peers() : QList<SyncPeer>());
}

QVariantList FamilyHomeScreens::oldDeviceRows(const QList<SyncPeer> &peers)
{
    QVariantList rows;
    // Static so that the create and add models can build the same rows; both refuse to go on while
    // the result is not empty, so a row added here also blocks them.
    for (const SyncPeer &peer : outdatedPeers(peers))
        rows << QVariantMap{{QStringLiteral("id"), peer.id}, {QStringLiteral("warning"), outdatedDeviceWarning(peer)}};
    return rows;
}
