#include "DeviceKeys.h"

#include "AssetCrypto.h"
#include "FamilyVault.h"
#include "SealedKeyBox.h"

namespace {
const QString kItem = QStringLiteral("dsk");
}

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
