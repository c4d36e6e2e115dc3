#pragma once

#include "SecureBytes.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <optional>

class AppDefaults;
class FamilyVault;

// This device's two long-lived keys, shared by the personal and the family circle: an X25519
// key other devices seal new circle secrets to (vault item "dsk", read on every request), and
// an Ed25519 key that signs everything this device writes into a circle (vault item "dsig",
// its seed; kept in locked memory once read, since every batch is signed).
//
// The other devices pin both once they let this one in, so a key made anew in place of one that
// went missing from the keyring would cut this device off without a word. The user defaults
// (`record`) keep each key's public half once it is made or read: an item missing or unreadable
// after that is `lost`, never made anew except by `renew`, which the user asks for to pair again.
class DeviceKeys
{
public:
    explicit DeviceKeys(std::shared_ptr<FamilyVault> vault, AppDefaults *record = nullptr);

    // The 32-byte private key, made and stored on first use. None while the vault cannot be
    // read or refused to store a new key: a key that is not kept would strand every box
    // sealed to it, and a locked item must not be replaced. None too once it is lost.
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

    // A key this device had is gone from the keyring (not only locked away): seen at the last
    // read of either.
    bool lost() const { return m_lostKey || m_lostSigning; }
    // Makes anew what is missing or unreadable, keeping what is there, and forgets that any was
    // lost. False while the keyring is locked or refused to store a key.
    bool renew();

    std::shared_ptr<FamilyVault> vault() const { return m_vault; }

private:
    bool loadSigningKey();
    // Whether the keyring held a key under this item before (see the class).
    bool hadKey(const QString &item) const;
    void noteKey(const QString &item, const QByteArray &publicKey);

    std::shared_ptr<FamilyVault> m_vault;
    AppDefaults *m_record = nullptr;
    bool m_lostKey = false;
    bool m_lostSigning = false;
    std::optional<QString> m_cachedPk;
    std::optional<SecureBytes> m_signingSeed;
    QByteArray m_signingPublicKey;
};

// What a device signs over its X25519 key: the label, its id and the key text.
QByteArray deviceKeyStatement(const QString &device, const QString &publicKeyText);
