/*
 * Drives one unlock sheet, from reading the stored vault records to handing control back to the
 * waiting prompt. Whether records exist decides between set-up and unlock, and both submit() and
 * quickUnlock() end in finish() when they succeed. The vault work runs in coroutines that can
 * outlive the sheet, so they hold the model through a QPointer and test it after each wait. m_busy
 * keeps a second submit() out while one is running.
 */
#include "VaultUnlockModel.h"

#include "AssetRepository.h"
#include "AssetSecrets.h"
#include "AssetVault.h"
#include "TextCut.h"
#include "VaultPrompt.h"

#include <QCoroTask>

#include <set>

VaultUnlockModel::VaultUnlockModel(VaultDeps services, VaultPrompt *prompt, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_prompt(prompt)
{
    // quickUnlockShown() is computed from the vault's state and not stored here, so bindings learn
    // of a change only through this signal.
    connect(m_services.vault, &AssetVault::quickUnlockChanged, this, &VaultUnlockModel::modeChanged);
    refresh();
}

// A failed read leaves m_setup false and m_unreadable true, so the sheet shows unlock mode with an
// error. An empty but successful read gives set-up.
void VaultUnlockModel::refresh()
{
    bool ok = false;
    const bool empty = m_services.assets->vaultRecords(&ok).isEmpty();
    // Set-up only after a read that worked and found nothing: a store that could not be read
    // must never lead to a second vault key beside the stored one.
    const bool setup = ok && empty;
    if (setup != m_setup || m_unreadable != !ok) {
        m_setup = setup;
        m_unreadable = !ok;
        emit modeChanged();
    }
    if (!ok)
        setError(tr("数据暂时无法读取，请稍后再试"));
}

QString VaultUnlockModel::title() const
{
    return m_setup ? tr("设置主密码") : tr("解锁机密内容");
}

QString VaultUnlockModel::buttonText() const
{
    if (m_busy)
        return tr("请稍候…");
    return m_setup ? tr("设置主密码") : tr("解锁");
}

bool VaultUnlockModel::quickUnlockShown() const
{
    return !m_setup && m_services.vault->hasQuickUnlockCopy() && m_services.vault->quickUnlockAvailable();
}

double VaultUnlockModel::strength() const
{
    return AssetSecrets::passwordStrength(m_password);
}

void VaultUnlockModel::setError(const QString &error)
{
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
}

void VaultUnlockModel::setPassword(const QString &password)
{
    if (password == m_password)
        return;
    m_password = password;
    emit passwordChanged();
    // An unreadable store is not cured by typing, so its error stays until a later submit() clears
    // it and reads again.
    if (!m_busy && !m_unreadable)
        setError(QString());
}

void VaultUnlockModel::setConfirm(const QString &confirm)
{
    if (confirm == m_confirm)
        return;
    m_confirm = confirm;
    emit confirmChanged();
    if (!m_busy && !m_unreadable)
        setError(QString());
}

void VaultUnlockModel::setBusy(bool busy)
{
    if (busy != m_busy) {
        m_busy = busy;
        emit busyChanged();
    }
}

void VaultUnlockModel::finish()
{
    // The typed secrets are dropped before the prompt resumes, so whatever runs next finds both
    // fields empty.
    m_password.clear();
    m_confirm.clear();
    emit passwordChanged();
    emit confirmChanged();
    if (m_prompt)
        m_prompt->resume();
    emit unlocked();
}

void VaultUnlockModel::submit()
{
    if (m_busy)
        return;
    // Clearing comes before refresh(), which may set the read error; the other way round would
    // wipe it. It also makes the same error, given twice in a row, notify again.
    setError(QString());
    // The mode is read afresh, since records may have appeared or gone since the sheet opened.
    refresh();
    if (m_unreadable)
        return;
    // In set-up an empty password goes on to the length check and gets its message; here it is
    // ignored silently.
    if (!m_setup && m_password.isEmpty())
        return;
    if (m_setup) {
        if (characterCount(m_password) < 8)
            return setError(tr("主密码至少 8 位"));
        if (m_password != m_confirm)
            return setError(tr("两次输入不一致"));
    }
    setBusy(true);
    AssetVault *vault = m_services.vault;
    AssetRepository *assets = m_services.assets;
    const QString password = m_password;
    const bool setup = m_setup;
    const QPointer<VaultUnlockModel> self(this);
    // The lambda captures nothing: it is a temporary that dies at the end of this statement, while
    // parameters are copied into the coroutine's frame and last across co_await.
    [](QPointer<VaultUnlockModel> self, AssetVault *vault, AssetRepository *assets, QString password,
       bool setup) -> QCoro::Task<> {
        AssetVault::Outcome outcome = AssetVault::Outcome::wrongPassword;
        if (setup) {
            QCoro::Task<AssetVault::Outcome> task = vault->setUp(password, [assets](const auto &records) {
                return assets->saveVaultRecords(records);
            });
            outcome = co_await task;
        } else {
            QCoro::Task<AssetVault::Outcome> task = vault->unlock(password, assets->vaultRecords());
            outcome = co_await task;
        }
        if (!self)
            co_return;
        self->setBusy(false);
        switch (outcome) {
        case AssetVault::Outcome::done:
            self->finish();
            break;
        case AssetVault::Outcome::storeFailed:
            self->setError(tr("操作失败"));
            break;
        default:
            self->setError(tr("主密码错误"));
            break;
        }
    }(self, vault, assets, password, setup);
}

void VaultUnlockModel::quickUnlock()
{
    if (!quickUnlockShown())
        return;
    const QPointer<VaultUnlockModel> self(this);
    [](QPointer<VaultUnlockModel> self, AssetVault *vault, AssetRepository *assets) -> QCoro::Task<> {
        QCoro::Task<std::optional<AssetVault::Keys>> task = vault->loadQuickUnlockKeys(tr("解锁机密内容"));
        std::optional<AssetVault::Keys> keys = co_await task;
        // No keys, as opposed to wrong ones, ends the try without an error, leaving the password
        // field usable.
        if (!self || !keys)
            co_return;
        std::set<QString> stored;
        for (const auto &record : assets->vaultRecords())
            stored.insert(record.key);
        // Only keys whose id still has a stored record are installed: with a copy holding a and b
        // and records for b and c, just b is kept.
        AssetVault::Keys kept;
        for (auto &[id, key] : *keys) {
            if (stored.count(id))
                kept.emplace(id, key);
        }
        if (kept.empty()) {
            vault->disableQuickUnlock();
            co_return;
        }
        vault->installKeys(std::move(kept));
        self->finish();
    }(self, m_services.vault, m_services.assets);
}
