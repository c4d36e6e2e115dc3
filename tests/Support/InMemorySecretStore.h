#pragma once

#include "SecretStore.h"

#include <QMap>

#include <mutex>
#include <utility>

// A keyring that lives in memory, so that no test reaches the desktop keyring.
// It can play a locked keyring to show what callers do when it refuses.
class InMemorySecretStore : public SecretStore
{
public:
    Read read(const QString &service, const QString &account) override;
    bool store(const QString &service, const QString &account, const QString &secret) override;
    bool remove(const QString &service, const QString &account) override;
    std::optional<QStringList> accounts(const QString &service) override;
    QString errorString() const override;
    bool blocks() const override { return false; }

    // While locked, every operation is refused and nothing changes.
    void setLocked(bool locked);
    bool isLocked() const;

private:
    mutable std::mutex m_lock;
    QMap<std::pair<QString, QString>, QString> m_items;
    bool m_locked = false;
    QString m_error;
};
