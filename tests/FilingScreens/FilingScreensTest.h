#pragma once

#include "AppLanguage.h"
#include "DataStore.h"
#include "FilingCoordinator.h"
#include "FilingScreenServices.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

// The filing screens in Chinese over a store in memory, with the toasts they report noted.
class FilingScreensTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        FilingScreenServices::Deps hooks;
        hooks.store = store.get();
        hooks.toast = [this](const QString &text) { toasts << text; };
        addHooks(hooks);
        services = std::make_unique<FilingScreenServices>(std::move(hooks));
    }
    // Before the hooks' owners go.
    void TearDown() override { services.reset(); }

    // More of the screens' hooks, for a test that needs them.
    virtual void addHooks(FilingScreenServices::Deps &) {}

    // The hooks of a coordinator that files into the same store, its toasts noted with the screens'.
    FilingCoordinator::Deps coordinatorHooks()
    {
        FilingCoordinator::Deps hooks;
        hooks.store = store.get();
        hooks.toast = [this](const QString &text) { toasts << text; };
        return hooks;
    }

    // A scene of the drop target over the whole of it, for the `filing` property.
    static constexpr const char *kDropScene = "import QtQuick\nimport Ondrava.Filing\nItem {\n id: scene\n"
                                              " required property QtObject filing\n"
                                              " FilingDropTarget { anchors.fill: parent; filing: scene.filing }\n}\n";

    LanguageOverride chinese{QStringLiteral("zh")};
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<FilingScreenServices> services;
    QStringList toasts;
};
