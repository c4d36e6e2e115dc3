/*
 * Loads this device's two private keys from the vault, makes them on first use, and signs with one
 * of them. Both follow the same path: read the item, derive its public half, and consult the
 * record before making a new key. The X25519 key is read from the vault at each privateKey call,
 * while the signing seed and the public key text stay in memory until renew drops them.
 */
#include "DeviceKeys.h"

#include "AppDefaults.h"
#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "FamilyVault.h"
#include "SealedKeyBox.h"

namespace {
const QString kItem = QStringLiteral("dsk");
const QString kSigningItem = QStringLiteral("dsig");
} // namespace

DeviceKeys::DeviceKeys(std::shared_ptr<FamilyVault> vault, AppDefaults *record)
    : m_vault(std::move(vault)), m_record(record)
{
}

bool DeviceKeys::hadKey(const QString &item) const
{
    // Without a record this is false, so a missing or unreadable item is then simply made anew.
    return m_record && !m_record->string(QStringLiteral("deviceKeys/") + item).isEmpty();
}

void DeviceKeys::noteKey(const QString &item, const QByteArray &publicKey)
{
    const QString key = QStringLiteral("deviceKeys/") + item;
    const QString text = SealedKeyBox::toText(publicKey);
    // Written only on a difference, since privateKey comes through here on each successful read.
    if (m_record && m_record->string(key) != text)
        m_record->setValue(key, text);
}

std::optional<QByteArray> DeviceKeys::privateKey()
{
    if (!m_vault)
        return std::nullopt;
    const FamilyVault::Item item = m_vault->load(kItem);
    // A locked vault says nothing about whether the key still exists, so this returns before the
    // record is consulted and leaves m_lostKey as it was.
    if (item.status == FamilyVault::Status::unavailable)
        return std::nullopt;
    if (item.status == FamilyVault::Status::found) {
        // Bytes that give no public key are handled like a missing item: lost if the record knows
        // the key, replaced otherwise.
        if (const auto publicKey = AssetCrypto::x25519PublicKey(item.bytes)) {
            m_lostKey = false;
            noteKey(kItem, *publicKey);
            return item.bytes;
        }
    }
    if (hadKey(kItem)) {
        m_lostKey = true;
        return std::nullopt;
    }
    const auto pair = AssetCrypto::x25519KeyPair();
    // The record is written only after the vault has stored the key. The other way round, a
    // refused save would make the next call report as lost a key that was never kept.
    if (!m_vault->save(kItem, pair.privateKey))
        return std::nullopt;
    noteKey(kItem, pair.publicKey);
    return pair.privateKey;
}

std::optional<QString> DeviceKeys::publicKey()
{
    if (m_cachedPk)
        return m_cachedPk;
    const auto key = privateKey();
    if (!key)
        return std::nullopt;
    const auto pk = AssetCrypto::x25519PublicKey(*key);
    if (!pk)
        return std::nullopt;
    m_cachedPk = SealedKeyBox::toText(*pk);
    return m_cachedPk;
}

bool DeviceKeys::loadSigningKey()
{
    // Once the seed is held the vault is not asked again, so an item that disappears later goes
    // unnoticed here until renew.
    if (m_signingSeed)
        return true;
    if (!m_vault)
        return false;
    FamilyVault::Item item = m_vault->load(kSigningItem);
    if (item.status == FamilyVault::Status::unavailable)
        return false;
    std::optional<QByteArray> publicKey =
        item.status == FamilyVault::Status::found ? AssetCrypto::ed25519PublicKey(item.bytes) : std::nullopt;
    if (!publicKey && hadKey(kSigningItem)) {
        SecureBytes::wipe(item.bytes);
        m_lostSigning = true;
        return false;
    }
    if (!publicKey) {
        // Made once; an item that does not read is replaced as `dsk` is.
        item.bytes = AssetCrypto::randomBytes(32);
        publicKey = AssetCrypto::ed25519PublicKey(item.bytes);
        if (!publicKey || !m_vault->save(kSigningItem, item.bytes)) {
            SecureBytes::wipe(item.bytes);
            return false;
        }
    }
    // The seed is copied before the plain bytes are wiped; the order matters, as the wipe clears
    // the source.
    m_signingSeed = SecureBytes::copyOf(item.bytes);
    SecureBytes::wipe(item.bytes);
    m_signingPublicKey = *publicKey;
    m_lostSigning = false;
    noteKey(kSigningItem, *publicKey);
    return true;
}

bool DeviceKeys::renew()
{
    if (!m_vault)
        return false;
    // Only what is missing or unreadable goes: a key still there is the one others pinned.
    for (const QString &item : {kItem, kSigningItem}) {
        FamilyVault::Item stored = m_vault->load(item);
        if (stored.status == FamilyVault::Status::unavailable)
            return false;
        const bool usable = stored.status == FamilyVault::Status::found
            && (item == kItem ? AssetCrypto::x25519PublicKey(stored.bytes) : AssetCrypto::ed25519PublicKey(stored.bytes));
        SecureBytes::wipe(stored.bytes);
        if (usable)
            continue;
        // Dropping the record is what lets the loaders below make a new key: with it still there,
        // hadKey would report the item as lost again.
        if (m_record)
            m_record->remove(QStringLiteral("deviceKeys/") + item);
    }
    m_lostKey = false;
    m_lostSigning = false;
    m_cachedPk.reset();
    m_signingSeed.reset();
    m_signingPublicKey.clear();
    return privateKey() && loadSigningKey();
}

std::optional<QByteArray> DeviceKeys::signingPublicKey()
{
    if (!loadSigningKey())
        return std::nullopt;
    return m_signingPublicKey;
}

std::optional<QByteArray> DeviceKeys::sign(const QByteArray &message)
{
    if (!loadSigningKey())
        return std::nullopt;
    QByteArray seed = m_signingSeed->toByteArray();
    const auto signature = AssetCrypto::ed25519Sign(seed, message);
    SecureBytes::wipe(seed);
    return signature;
}

std::optional<QByteArray> DeviceKeys::keySignature(const QString &device)
{
    const auto pk = publicKey();
    if (!pk)
        return std::nullopt;
    return sign(deviceKeyStatement(device, *pk));
}

QByteArray deviceKeyStatement(const QString &device, const QString &publicKeyText)
{
    // The zero bytes keep the parts apart. Without them device "ab" with key "c" and device "a"
    // with key "bc" would give the same bytes, and one signature would fit both.
    return QByteArray(CryptoLabels::deviceKey) + '\0' + device.toUtf8() + '\0' + publicKeyText.toUtf8();
}
