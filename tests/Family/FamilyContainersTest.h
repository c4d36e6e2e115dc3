#pragma once

#include "AppContainer.h"
#include "AppDefaults.h"
#include "DataStore.h"
#include "TestEnvironment.h"
#include "TestRelay.h"

#include <gtest/gtest.h>

#include <memory>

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

    TestRelay relay;
};
