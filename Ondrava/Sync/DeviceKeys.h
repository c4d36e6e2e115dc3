#pragma once

#include "SecureBytes.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class FamilyVault;

// This device's two long-lived keys, shared by the personal and the family circle: an X25519
// key other devices seal new circle secrets to (vault item "dsk", read on every request), and
// an Ed25519 key that signs everything this device writes into a circle (vault item "dsig",
// its seed; kept in locked memory once read, since every batch is signed).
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

    // The 32-byte Ed25519 public key, made and stored with its seed on first use; none as for
    // `privateKey`.
    std::optional<QByteArray> signingPublicKey();
    // The 64-byte signature of `message`; none while the key cannot be had.
    std::optional<QByteArray> sign(const QByteArray &message);
    // This device's signature over its own X25519 key: lets any device that relays the key
    // show it came from here.
    std::optional<QByteArray> keySignature(const QString &device);

    std::shared_ptr<FamilyVault> vault() const { return m_vault; }

private:
    bool loadSigningKey();

    std::shared_ptr<FamilyVault> m_vault;
    std::optional<QString> m_cachedPk;
    std::optional<SecureBytes> m_signingSeed;
    QByteArray m_signingPublicKey;
};

// What a device signs over its X25519 key: the label, its id and the key text.
QByteArray deviceKeyStatement(const QString &device, const QString &publicKeyText);
