#pragma once

#include "AppContainer.h"
#include "JSON.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

#include <memory>

class FakeLLMServer;
class ServiceSettings;
class Tool;
class OndravaApplication;
class QQuickItem;
class QQuickWindow;

// Base fixture of the tests that run the application as the program makes it, over a store in
// memory.
class InMemoryAppTest : public OndravaTest
{
public:
    // A container over an empty in-memory store, with the desktop services of `environment`;
    // null, with the failure noted, when it cannot be made.
    static std::unique_ptr<AppContainer> inMemoryContainer(const AppContainer::Deps &environment = {});
    // The same over the store file of the test's data folder, as the program opens it: for what
    // only a file store shows (its locks, its folder).
    static std::unique_ptr<AppContainer> fileStoreContainer(const AppContainer::Deps &environment = {});
    // The same, whose active model service is `server`, with a key and consent given and today's
    // brief in place, so the home screen asks the service for nothing of its own.
    static std::unique_ptr<AppContainer> containerOver(const FakeLLMServer &server,
                                                       const AppContainer::Deps &environment = {});
    // `container` past the welcome, so that its window opens on the home screen; null stays null.
    static std::unique_ptr<AppContainer> onboarded(std::unique_ptr<AppContainer> container);
    // The model service at `address` made the active one, with a key and a model, as the model
    // screen stores them.
    static void chooseService(ServiceSettings &settings, const QString &address);
    // Today's brief in the store, so the home screen asks the service for nothing of its own;
    // whether it was saved.
    static bool putTodaysBrief(AppContainer &container);
    // The application as one more device of a circle: a fresh device id, not the one of the
    // last.
    static std::unique_ptr<OndravaApplication> device();
    // The application's main window once it has come up by itself; null, with the failure
    // noted, when it does not within two seconds.
    static QQuickWindow *shownMainWindow(const OndravaApplication &app);
    // The same window once it is active too, for keys and clicks; null, with the failure noted,
    // when it does not come up or is not activated.
    static QQuickWindow *activeMainWindow(const OndravaApplication &app);
    // The raw names of the entries the sidebar offers, in its order.
    static QStringList sidebarEntries(OndravaApplication &app);
    // Whether the application's engine has nothing left in the making (a window's welcome
    // sheet, a page's rows, made in slices), waiting up to `ms` for it. An engine torn down
    // with something unfinished warns.
    static bool doneMaking(const OndravaApplication &app, int ms = 10000);
};

// A journey in the main window: the application made from a container, its window shown and
// active; at the end the window closes and any warning fails the test.
class MainWindowJourney : public InMemoryAppTest
{
protected:
    // Fails the test when the window does not come up.
    void open(std::unique_ptr<AppContainer> container);
    void TearDown() override;
    // The first drawn item of that name, sheets included, once it shows; null when it does not.
    QQuickItem *waitShown(const QString &name, int ms = 5000) const;
    // Whether the window has made all it makes in slices (a page's rows, a list's delegates
    // beyond the view) and laid it out, waiting up to `ms` for it.
    bool madeWhole(int ms = 10000) const;

    WarningCollector warnings;
    std::unique_ptr<OndravaApplication> app;
    QQuickWindow *window = nullptr;
};

// Passes when `warnings` holds nothing but the offscreen platform's notice that it cannot raise
// a window (the application raises its windows when it shows them); every other message is a
// fault, and the failure lists them.
::testing::AssertionResult noWarnings(const WarningCollector &warnings);
// Runs a tool to its end: its answer, or the message of the error it threw.
QString runTool(const Tool &tool, const JSONObject &args);
