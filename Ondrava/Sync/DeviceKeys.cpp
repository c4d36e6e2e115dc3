#include "DeviceKeys.h"

#include "AssetCrypto.h"
#include "CryptoLabels.h"
#include "FamilyVault.h"
#include "SealedKeyBox.h"

namespace {
const QString kItem = QStringLiteral("dsk");
const QString kSigningItem = QStringLiteral("dsig");
} // namespace

DeviceKeys::DeviceKeys(std::shared_ptr<FamilyVault> vault) : m_vault(std::move(vault)) {}

std::optional<QByteArray> DeviceKeys::privateKey()
{
    if (!m_vault)
        return std::nullopt;
    const FamilyVault::Item item = m_vault->load(kItem);
    if (item.status == FamilyVault::Status::unavailable)
        return std::nullopt;
    if (item.status == FamilyVault::Status::found && AssetCrypto::x25519PublicKey(item.bytes))
        return item.bytes;
    const auto pair = AssetCrypto::x25519KeyPair();
    if (!m_vault->save(kItem, pair.privateKey))
        return std::nullopt;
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
    if (m_signingSeed)
        return true;
    if (!m_vault)
        return false;
    FamilyVault::Item item = m_vault->load(kSigningItem);
    if (item.status == FamilyVault::Status::unavailable)
        return false;
    std::optional<QByteArray> publicKey =
        item.status == FamilyVault::Status::found ? AssetCrypto::ed25519PublicKey(item.bytes) : std::nullopt;
    if (!publicKey) {
        // Made once; an item that does not read is replaced as `dsk` is.
        item.bytes = AssetCrypto::randomBytes(32);
        publicKey = AssetCrypto::ed25519PublicKey(item.bytes);
        if (!publicKey || !m_vault->save(kSigningItem, item.bytes)) {
            SecureBytes::wipe(item.bytes);
            return false;
        }
    }
    m_signingSeed = SecureBytes::copyOf(item.bytes);
    SecureBytes::wipe(item.bytes);
    m_signingPublicKey = *publicKey;
    return true;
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
    return QByteArray(CryptoLabels::deviceKey) + '\0' + device.toUtf8() + '\0' + publicKeyText.toUtf8();
}
