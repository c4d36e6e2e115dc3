#pragma once

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class FamilyVault;

// This device's long-lived X25519 key, shared by the personal and the family circle: other
// devices seal new circle secrets to its public half. The private half lives in the vault
// item "dsk" and is read on every request.
class DeviceKeys
{
public:
    explicit DeviceKeys(std::shared_ptr<FamilyVault> vault);

    // The 32-byte private key, made and stored on first use. None while the vault cannot be
    // read or refused to store a new key: a key that is not kept would strand every box
    // sealed to it, and a locked item must not be replaced.
    std::optional<QByteArray> privateKey();
    // 43 characters of base64url; none as for `privateKey`. Kept once computed.
    std::optional<QString> publicKey();

    std::shared_ptr<FamilyVault> vault() const { return m_vault; }

private:
    std::shared_ptr<FamilyVault> m_vault;
    std::optional<QString> m_cachedPk;
};
