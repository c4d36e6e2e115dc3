/*
 * Holds the process-wide keyring behind a mutex and supplies the fallback answers for a keyring
 * that can't be unlocked or isn't there.
 */
#include "SecretStore.h"

#include <QCoreApplication>

#include <mutex>

namespace {

struct SharedStore
{
    std::mutex lock;
    std::shared_ptr<SecretStore> store;
};

SharedStore &shared()
{
    static SharedStore instance;
    return instance;
}

} // namespace

// Answers at once, on the calling thread, before returning.
void SecretStore::unlock(QObject *, std::function<void(bool)> done)
{
    done(false);
}

QString NullSecretStore::errorString() const
{
    return QCoreApplication::translate("SecretStore", "系统钥匙串不可用，请确认已登录桌面并解锁钥匙串。");
}

std::shared_ptr<SecretStore> secretStore()
{
    auto &s = shared();
    std::lock_guard guard(s.lock);
    // Also the case after setSecretStore was given a null pointer.
    if (!s.store)
        s.store = std::make_shared<NullSecretStore>();
    return s.store;
}

void setSecretStore(std::shared_ptr<SecretStore> store)
{
    auto &s = shared();
    std::lock_guard guard(s.lock);
    s.store = std::move(store);
}
