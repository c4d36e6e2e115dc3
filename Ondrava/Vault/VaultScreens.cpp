/*
 * Makes the view model for each vault screen from one set of services. A model's parent is the
 * owner passed in or, without one, this object, and Qt deletes the model with that parent. The
 * library read can start ahead of its page: prepareLibrary keeps a started read, and library takes
 * it over if called in the same event-loop turn with no library save in between.
 */
#include "VaultScreens.h"

#include "AssetSecrets.h"

#include "AssetGraphModel.h"

#include "AssetDetailModel.h"
#include "AssetEditorModel.h"
#include "AssetLibraryModel.h"
#include "AssetSettingsModel.h"
#include "SecretFieldList.h"
#include "SecurityCheckModel.h"
#include "VaultPrompt.h"
#include "VaultUnlockModel.h"

#include "DataStore.h"

VaultScreens::VaultScreens(VaultDeps services, QObject *parent) : QObject(parent), m_services(std::move(services))
{
    // A save after the read began would be missing from it.
    if (m_services.store)
        m_services.store->onSavesOf(AssetRepository::libraryModels(), this, [this] { m_preparedLibrary.reset(); });
}

void VaultScreens::prepareLibrary()
{
    // Without a store no save would be reported, so a read begun early could go stale unnoticed;
    // none is started.
    if (!m_services.store)
        return;
    m_preparedLibrary = AssetLibraryModel::startReading(m_services);
    // Only for the page made in this turn.
    QMetaObject::invokeMethod(this, [this] { m_preparedLibrary.reset(); }, Qt::QueuedConnection);
}

AssetLibraryModel *VaultScreens::library(QObject *owner)
{
    // The exchange hands the prepared read to one model only; a second call, or one with nothing
    // prepared, passes nullopt.
    return new AssetLibraryModel(m_services, owner ? owner : this, std::exchange(m_preparedLibrary, std::nullopt));
}

AssetDetailModel *VaultScreens::detail(qint64 assetId, QObject *owner)
{
    return new AssetDetailModel(m_services, assetId, owner ? owner : this);
}

AssetEditorModel *VaultScreens::editor(qint64 assetId, QObject *owner)
{
    return new AssetEditorModel(m_services, assetId, owner ? owner : this);
}

AssetSettingsModel *VaultScreens::settings(QObject *owner)
{
    return new AssetSettingsModel(m_services, owner ? owner : this);
}

AssetGraphModel *VaultScreens::graph(QObject *owner)
{
    return new AssetGraphModel(m_services, owner ? owner : this);
}

SecurityCheckModel *VaultScreens::security(QObject *owner)
{
    return new SecurityCheckModel(m_services, owner ? owner : this);
}

VaultUnlockModel *VaultScreens::unlockSheet(VaultPrompt *prompt, QObject *owner)
{
    return new VaultUnlockModel(m_services, prompt, owner ? owner : this);
}

double VaultScreens::strengthOf(const QString &password) const
{
    return AssetSecrets::passwordStrength(password);
}
