#include "VaultGateModel.h"

#include "AppLanguage.h"
#include "UserPreferences.h"
#include "OwnerAuthenticator.h"

namespace {
bool g_ownerVerified = false;
}

VaultGateModel::VaultGateModel(UserPreferences *settings, QObject *parent)
    : QObject(parent), m_settings(settings), m_unlocked(g_ownerVerified)
{
    if (m_settings)
        connect(m_settings, &UserPreferences::vaultLockChanged, this, &VaultGateModel::lockedChanged);
}

bool VaultGateModel::ownerVerified()
{
    return g_ownerVerified;
}

void VaultGateModel::forgetOwnerVerified()
{
    g_ownerVerified = false;
}

bool VaultGateModel::locked() const
{
    return m_settings && m_settings->vaultLock() && !m_unlocked;
}

void VaultGateModel::authenticate()
{
    OwnerAuthenticator &authenticator = OwnerAuthenticator::shared();
    if (!authenticator.isAvailable()) {
        // Stays locked; the user reads why instead of waiting for a prompt that never comes.
        const QString reason = authenticator.errorString();
        m_problem = reason.isEmpty() ? localizedText(QStringLiteral("这台电脑没有可用的身份验证服务，档案库保持上锁"))
                                     : reason;
        emit problemChanged();
        return;
    }
    QPointer<VaultGateModel> self(this);
    authenticator.authenticateOwner(localizedText(QStringLiteral("打开档案库")), this, [self](bool authenticated) {
        if (!authenticated)
            return;
        g_ownerVerified = true;
        if (self) {
            self->m_unlocked = true;
            emit self->lockedChanged();
        }
    });
}
