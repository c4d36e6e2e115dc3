#include "SecretStore.h"

#include "InMemorySecretStore.h"
#include "LibSecretStore.h"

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

// The test programs name themselves so; they must never reach the user's keyring.
bool isTestProcess()
{
    return qEnvironmentVariableIsSet("ONDRAVA_TEST_RUN")
        || QCoreApplication::applicationName() == QLatin1String("OndravaTests");
}

} // namespace

std::shared_ptr<SecretStore> secretStore()
{
    auto &s = shared();
    std::lock_guard guard(s.lock);
    if (!s.store) {
        if (isTestProcess())
            s.store = std::make_shared<InMemorySecretStore>();
        else
            s.store = std::make_shared<LibSecretStore>();
    }
    return s.store;
}

void setSecretStore(std::shared_ptr<SecretStore> store)
{
    auto &s = shared();
    std::lock_guard guard(s.lock);
    s.store = std::move(store);
}
