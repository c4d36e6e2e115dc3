#pragma once

#include "AppLanguage.h"
#include "TestToasts.h"
#include "AssetDraft.h"
#include "AssetRepository.h"
#include "AssetVault.h"
#include "DataStore.h"
#include "TestEnvironment.h"
#include "VaultScreens.h"

#include <qcoro/qcorotask.h>

#include <gtest/gtest.h>

// The vault's screens over an in-memory store and a vault of their own, made as the application
// makes them, in the Chinese interface; toasts and copied secrets are recorded.
class VaultScreensFixture : public OndravaTest
{
protected:
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    AssetRepository assets{*store};
    AssetVault vault{{}};
    AssetDraftSlot draft;
    TestToasts toasts;
    QStringList copied;
    std::unique_ptr<VaultScreens> screens;
    LanguageOverride chinese{QStringLiteral("zh")};

    void SetUp() override { makeScreens({}); }

    // Further services (a capture guard, say) come in through `services`.
    void makeScreens(VaultDeps services)
    {
        services.vault = &vault;
        services.assets = &assets;
        services.store = store.get();
        services.draft = &draft;
        services.toasts = &toasts;
        services.copySecret = [this](const QString &t) { copied << t; };
        screens = std::make_unique<VaultScreens>(std::move(services));
    }

    void setUpVault()
    {
        ASSERT_EQ(QCoro::waitFor(vault.setUp(QStringLiteral("correct horse"),
                                             [this](const auto &records) { return assets.saveVaultRecords(records); })),
                  AssetVault::Outcome::done);
    }
};
