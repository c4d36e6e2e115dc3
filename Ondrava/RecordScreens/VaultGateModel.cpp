/*
 * Decides whether a guarded screen is shown locked, from the vault lock preference and this gate's
 * own `m_unlocked`. `authenticate` is `confirmOwner` with texts chosen by what is guarded and a
 * callback that unlocks this gate. The answer arrives through a callback, and success is also
 * written to the shared verification, which other gates read when they are constructed.
 */
#include "VaultGateModel.h"

#include "AppLanguage.h"
#include "OwnerAuthenticator.h"
#include "RecordDeps.h"
#include "UserPreferences.h"

// The verification is read once, here: a gate made after a success starts unlocked, while one that
// already exists is not told. `m_unlocked` must stay declared after `m_verification`, since it
// reads that member and the parameter has been moved from by then.
VaultGateModel::VaultGateModel(UserPreferences *settings, std::shared_ptr<OwnerAuthenticator> owner,
                               std::shared_ptr<OwnerVerification> verification, QObject *parent, Guards guards)
    : QObject(parent), m_settings(settings), m_owner(std::move(owner)), m_verification(std::move(verification)),
      m_unlocked(m_verification && m_verification->verified), m_guards(guards)
{
    if (m_settings)
        connect(m_settings, &UserPreferences::vaultLockChanged, this, &VaultGateModel::lockedChanged);
}

bool VaultGateModel::locked() const
{
    return m_settings && m_settings->vaultLock() && !m_unlocked;
}

QString VaultGateModel::lockedTitle() const
{
    return m_guards == Guards::assets ? localizedText(QStringLiteral("数字资产已上锁"))
                                      : localizedText(QStringLiteral("档案库已上锁"));
}

void VaultGateModel::authenticate()
{
    const bool assets = m_guards == Guards::assets;
    confirmOwner(assets ? localizedText(QStringLiteral("打开数字资产")) : localizedText(QStringLiteral("打开档案库")),
                 assets ? localizedText(QStringLiteral("这台电脑没有可用的身份验证服务，数字资产保持上锁"))
                        : localizedText(QStringLiteral("这台电脑没有可用的身份验证服务，档案库保持上锁")),
                 [this] {
                     m_unlocked = true;
                     emit lockedChanged();
                 });
}

void VaultGateModel::confirmOwner(const QString &reason, const QString &unavailable, std::function<void()> verified)
{
    if (!m_owner || !m_owner->isAvailable()) {
        // Nothing opens; the user reads why instead of waiting for a prompt that never comes.
        const QString said = m_owner ? m_owner->errorString() : QString();
        m_problem = said.isEmpty() ? unavailable : said;
        emit problemChanged();
        return;
    }
    // The answer may come after this gate is gone. The weak `self` then keeps `verified` from
    // running, while the separately held `verification` still records the success for later gates.
    QPointer<VaultGateModel> self(this);
    std::shared_ptr<OwnerVerification> verification = m_verification;
    m_owner->authenticateOwner(reason, this, [self, verification, verified = std::move(verified)](bool authenticated) {
        if (!authenticated)
            return;
        if (verification)
            verification->verified = true;
        if (self && verified)
            verified();
    });
}
