#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>

#include <memory>
#include <optional>

class SecretStore;

// A small keyed store of secrets shared by both circles: the device key and the lists of
// circles left behind. A keyring that refuses is `unavailable`, never `missing`, so nothing
// is made anew or written over an item that is only locked away.
class FamilyVault
{
public:
    enum class Status { found, missing, unavailable };
    struct Item
    {
        Status status = Status::unavailable;
        QByteArray bytes; // when found
    };

    virtual ~FamilyVault() = default;
    virtual Item load(const QString &key) = 0;
    // Replaces the item; none removes it. False when the store refused (the old item stays).
    virtual bool save(const QString &key, const std::optional<QByteArray> &bytes) = 0;
};

// Keyring items of service "ai.ondrava.family", account = the key, bytes as base64.
class KeyringFamilyVault : public FamilyVault
{
public:
    explicit KeyringFamilyVault(std::shared_ptr<SecretStore> keyring);
    Item load(const QString &key) override;
    bool save(const QString &key, const std::optional<QByteArray> &bytes) override;
    static QString service();

private:
    std::shared_ptr<SecretStore> m_keyring;
};

class MemoryFamilyVault : public FamilyVault
{
public:
    Item load(const QString &key) override;
    bool save(const QString &key, const std::optional<QByteArray> &bytes) override;

private:
    QHash<QString, QByteArray> m_items;
};
