#pragma once

#include "AppContainer.h"
#include "AppDefaults.h"
#include "DataStore.h"
#include "FamilySync.h"
#include "FamilySyncScreenEngine.h"
#include "RelayClient.h"
#include "SyncEngine.h"
#include "TestEnvironment.h"
#include "TestRelay.h"

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

#include <memory>

// Runs a task to its end: whether it ended without throwing.
template <typename T>
bool succeeds(QCoro::Task<T> task)
{
    bool ok = false;
    QCoro::waitFor([](QCoro::Task<T> t, bool *out) -> QCoro::Task<void> {
        try {
            co_await std::move(t);
            *out = true;
        } catch (...) {
        }
    }(std::move(task), &ok));
    return ok;
}

// The family screens' engine over a device's own family, personal circle and session, with the
// relay the application's settings name.
inline FamilySyncScreenEngine::Deps screenEngineOf(AppContainer &device)
{
    FamilySyncScreenEngine::Deps seam;
    seam.family = &device.family();
    seam.personal = &device.syncEngine();
    seam.relayBase = [] {
        QString why;
        return RelayClient::serverBase(&why);
    };
    seam.session = &device.session();
    return seam;
}

// Whole in-memory containers, each one device, kept in step through the project's relay on
// 127.0.0.1.
class FamilyContainersTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(relay.start());
        relay.serveApplication();
    }

    // A device of its own: a fresh device id, and no family values another container mirrored
    // into the shared user defaults.
    static std::unique_ptr<AppContainer> device()
    {
        for (const QString &key : appDefaults().allKeys())
            if (key.startsWith(QLatin1String("family.")) || key == QLatin1String("sync.device"))
                appDefaults().remove(key);
        QString error;
        auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error);
        EXPECT_TRUE(container) << error.toStdString();
        return container;
    }

    // `joiner` comes into `inviter`'s family as a pair code brings it: each pins the other's key.
    static QCoro::Task<void> invite(AppContainer &inviter, AppContainer &joiner, const QString &name)
    {
        const auto key = joiner.familyEngine().deviceKeys()->signingPublicKey();
        EXPECT_TRUE(key && inviter.familyEngine().admit(joiner.familyEngine().device(), *key, {}));
        return joiner.family().join(*inviter.familyEngine().keys(), name, inviter.familyEngine().ownAnchor());
    }

    // `joiner` comes into `host`'s personal circle as a QR code brings it.
    static QCoro::Task<bool> pairPersonal(AppContainer &host, AppContainer &joiner)
    {
        const auto key = joiner.syncEngine().deviceKeys()->signingPublicKey();
        EXPECT_TRUE(key && host.syncEngine().admit(joiner.syncEngine().device(), *key, {}));
        return joiner.syncEngine().join(*host.syncEngine().keys(), true, host.syncEngine().ownAnchor());
    }

    TestRelay relay;
};
