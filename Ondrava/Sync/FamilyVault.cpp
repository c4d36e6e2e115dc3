/*
 * Maps keyed byte strings onto a keyring, or onto a hash that lives as long as its object. Keyring
 * items hold text, so bytes are written as base64 and decoded strictly on the way back. A load
 * keeps a refusing keyring apart from an absent item, because only absence lets a caller make the
 * value anew.
 */
#include "FamilyVault.h"

#include "PlatformShims.h"
#include "SecretStore.h"

KeyringFamilyVault::KeyringFamilyVault(std::shared_ptr<SecretStore> keyring) : m_keyring(std::move(keyring)) {}

QString KeyringFamilyVault::service()
{
    return keyringServiceName(QStringLiteral("ai.ondrava.family"));
}

FamilyVault::Item KeyringFamilyVault::load(const QString &key)
{
    // A default Item is unavailable, so having no keyring looks like a locked one, not like a
    // missing item.
    if (!m_keyring)
        return {};
    const auto read = m_keyring->read(service(), key);
    if (read.status == SecretStore::Status::unavailable)
        return {};
    if (read.status == SecretStore::Status::notFound)
        return {Status::missing, {}};
    auto bytes = QByteArray::fromBase64Encoding(read.text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    // An item this program did not write reads as missing; its users decide whether to replace it.
    if (!bytes)
        return {Status::missing, {}};
    return {Status::found, *bytes};
}

bool KeyringFamilyVault::save(const QString &key, const std::optional<QByteArray> &bytes)
{
    if (!m_keyring)
        return false;
    if (!bytes)
        return m_keyring->remove(service(), key);
    return m_keyring->store(service(), key, QString::fromLatin1(bytes->toBase64()));
}

FamilyVault::Item MemoryFamilyVault::load(const QString &key)
{
    // A stored empty array still reads as found: the lookup tests the key, not the content.
    const auto it = m_items.constFind(key);
    if (it == m_items.cend())
        return {Status::missing, {}};
    return {Status::found, *it};
}

bool MemoryFamilyVault::save(const QString &key, const std::optional<QByteArray> &bytes)
{
    if (bytes)
        m_items.insert(key, *bytes);
    else
        m_items.remove(key);
    return true;
}
