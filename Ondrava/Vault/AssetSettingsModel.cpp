/*
 * Drives the vault settings screen: it reports the lock and quick-unlock state and carries out a
 * change of master password. An action that needs the keys runs at once when the vault is unlocked
 * and is otherwise parked on the prompt to run later. A password change passes its checks first
 * and then goes to a coroutine, with the busy flag set until the vault answers. Parked callbacks
 * and coroutines hold the model through a QPointer, because it may be destroyed while they wait.
 */
#include "AssetSettingsModel.h"

#include "AppDefaults.h"
#include "AssetRepository.h"
#include "AssetSecrets.h"
#include "AssetVault.h"
#include "DataStore.h"
#include "TextCut.h"
#include "VaultPrompt.h"

#include <QCoroTask>
#include <QPointer>

AssetSettingsModel::AssetSettingsModel(VaultDeps services, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_prompt(new VaultPrompt(this))
{
    connect(m_services.vault, &AssetVault::keysChanged, this, &AssetSettingsModel::stateChanged);
    connect(m_services.vault, &AssetVault::quickUnlockChanged, this, &AssetSettingsModel::stateChanged);
    // hasVault reads the repository's records, so a save of those models has to make the screen
    // read it again.
    m_services.store->onSavesOf(AssetRepository::vaultModels(), this, [this] { emit stateChanged(); });
}

bool AssetSettingsModel::unlocked() const
{
    return m_services.vault->holdsKeys();
}

bool AssetSettingsModel::hasVault() const
{
    return !m_services.assets->vaultRecords().isEmpty();
}

bool AssetSettingsModel::quickUnlockOffered() const
{
    return m_services.vault->quickUnlockAvailable();
}

bool AssetSettingsModel::quickUnlockOn() const
{
    // Reads the stored preference, not the state of the vault.
    return appDefaults().boolean(QLatin1String(AssetVault::quickUnlockKey));
}

void AssetSettingsModel::setError(const QString &error)
{
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
}

void AssetSettingsModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void AssetSettingsModel::lockNow()
{
    m_services.vault->lock();
    m_services.say(tr("已锁定"));
    emit stateChanged();
}

void AssetSettingsModel::setUpMasterPassword()
{
    // Only the sheet itself is wanted: nothing waits behind it.
    m_prompt->park([] {});
}

void AssetSettingsModel::openChange()
{
    if (m_services.vault->isUnlocked())
        return setChanging(true);
    m_prompt->park([self = QPointer<AssetSettingsModel>(this)] {
        if (self)
            self->setChanging(true);
    });
}

// Every opening starts with empty fields and no message.
void AssetSettingsModel::setChanging(bool on)
{
    // A repeated open must stop here, or it would wipe a half-typed password.
    if (on == m_changing)
        return;
    m_changing = on;
    if (on) {
        m_newPassword.clear();
        m_confirm.clear();
        emit passwordsChanged();
        setError(QString());
    }
    emit changingChanged();
}

void AssetSettingsModel::changePassword()
{
    if (m_busy)
        return;
    // Clearing first also makes a repeated mistake notify again, because setError stays silent
    // when the text is unchanged.
    setError(QString());
    if (characterCount(m_newPassword) < 8)
        return setError(tr("主密码至少 8 位"));
    if (m_newPassword != m_confirm)
        return setError(tr("两次输入不一致"));
    // Re-wrapping needs the keys themselves: with the vault locked, unlock first.
    if (!m_services.vault->isUnlocked()) {
        m_prompt->park([self = QPointer<AssetSettingsModel>(this)] {
            if (self)
                self->rewrap();
        });
        return;
    }
    rewrap();
}

void AssetSettingsModel::rewrap()
{
    setBusy(true);
    // The lambda captures nothing and takes everything as parameters: those are copied into the
    // coroutine frame, while captures would vanish with the temporary lambda at the first
    // suspension.
    [](QPointer<AssetSettingsModel> self, AssetVault *vault, AssetRepository *assets, QString password) -> QCoro::Task<> {
        QCoro::Task<AssetVault::Outcome> task = vault->rewrapKeys(password, [assets](const auto &records) {
            return assets->saveVaultRecords(records);
        });
        const AssetVault::Outcome outcome = co_await task;
        // The model may have gone during the wait, so no member may be touched before this check.
        if (!self)
            co_return;
        // Cleared before the outcome is handled, so that a retry waiting behind the prompt does
        // not leave the form blocked.
        self->setBusy(false);
        switch (outcome) {
        case AssetVault::Outcome::done:
            self->m_newPassword.clear();
            self->m_confirm.clear();
            emit self->passwordsChanged();
            self->m_services.say(tr("主密码已修改"));
            emit self->passwordChanged();
            self->setChanging(false);
            break;
        case AssetVault::Outcome::locked:
            // The vault was locked after the earlier check. The typed password is still in its
            // field, so the whole step is tried again after the prompt.
            self->m_prompt->park([self] {
                if (self)
                    self->rewrap();
            });
            break;
        default:
            self->setError(tr("操作失败"));
            break;
        }
    }(QPointer<AssetSettingsModel>(this), m_services.vault, m_services.assets, m_newPassword);
}

void AssetSettingsModel::setQuickUnlock(bool on)
{
    if (!on) {
        m_services.vault->disableQuickUnlock();
        emit stateChanged();
        return;
    }
    auto enable = [self = QPointer<AssetSettingsModel>(this)] {
        if (!self)
            return;
        // Parameters instead of captures, for the same lifetime reason as in rewrap.
        [](QPointer<AssetSettingsModel> self, AssetVault *vault) -> QCoro::Task<> {
            QCoro::Task<bool> task = vault->enableQuickUnlock(vault->keys());
            co_await task;
            // Emitted whatever the result, so the screen shows the preference as it is now stored.
            if (self)
                emit self->stateChanged();
        }(self, self->m_services.vault);
    };
    if (m_services.vault->isUnlocked())
        enable();
    else
        m_prompt->park(enable);
    // Does not wait for the enabling to finish: the switch goes by the stored setting, not by the
    // click.
    emit stateChanged();
}
