/*
 * Builds the application that tests drive, in layers: a container is made over a store, prepared
 * with settings, consent and records, then moved into an application whose window is awaited.
 * Preparation comes first because the application takes ownership of the container. The builders
 * and window helpers note a failure and return null, so callers check the result before going on.
 * Journeys add an active window and a check for warnings after teardown.
 */
#include "AppScreens.h"
#include "InMemoryAppTest.h"

#include "AppDefaults.h"
#include "TestSettings.h"
#include "DataStore.h"
#include "FakeLLMServer.h"
#include "AppDelegate.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "Journey.h"
#include "Records.h"
#include "Tool.h"

#include <QQmlApplicationEngine>
#include <QQmlIncubationController>
#include <QQuickWindow>
#include <QTest>

std::unique_ptr<AppContainer> InMemoryAppTest::inMemoryContainer(const AppContainer::Deps &environment)
{
    QString error;
    auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error, environment);
    // ADD_FAILURE marks the test failed but does not leave the function, so the null still reaches
    // the caller.
    if (!container)
        ADD_FAILURE() << "no container: " << error.toStdString();
    return container;
}

std::unique_ptr<AppContainer> InMemoryAppTest::fileStoreContainer(const AppContainer::Deps &environment)
{
    QString error;
    // The path is looked up when the opener runs, not when this function is entered.
    auto container = AppContainer::make(
        [](QString *openError) { return DataStore::open(DataStore::defaultPath(), openError); }, &error, environment);
    if (!container)
        ADD_FAILURE() << "no container: " << error.toStdString();
    return container;
}

std::unique_ptr<AppContainer> InMemoryAppTest::containerOver(const FakeLLMServer &server,
                                                             const AppContainer::Deps &environment)
{
    auto container = inMemoryContainer(environment);
    // The failure has already been noted by inMemoryContainer.
    if (!container)
        return container;
    chooseService(container->settings(), server.baseURL());
    container->preferences().setAiConsent(true);
    putTodaysBrief(*container);
    return container;
}

// Takes ownership and gives it back, so calls can be nested, as in onboarded(inMemoryContainer()).
std::unique_ptr<AppContainer> InMemoryAppTest::onboarded(std::unique_ptr<AppContainer> container)
{
    if (container)
        container->preferences().setOnboarded(true);
    return container;
}

void InMemoryAppTest::chooseService(ServiceSettings &settings, const QString &address)
{
    // The returned id ties the key, the model and the active choice to this one service.
    const QString id = settings.addCustom(QStringLiteral("本地"), address);
    settings.saveProvider(id, QStringLiteral("sk-test"));
    settings.saveModel(id, QStringLiteral("m"));
    settings.setActiveProvider(id);
}

bool InMemoryAppTest::putTodaysBrief(AppContainer &container)
{
    // The record belongs to the local day at the moment of the call: made at 23:59, it is not the
    // brief of the day that starts a minute later.
    container.store().context().insert(std::make_shared<BriefingRecord>(
        Day::fromLocal(QDateTime::currentDateTime()), QStringLiteral(R"({"headline":"早上好","items":[]})")));
    return container.store().save();
}

std::unique_ptr<OndravaApplication> InMemoryAppTest::device()
{
    // Has to precede the construction below, so the new application finds no id left by an earlier
    // device.
    appDefaults().remove(QStringLiteral("sync.device"));
    return std::make_unique<OndravaApplication>(inMemoryContainer(), nullptr);
}

QQuickWindow *InMemoryAppTest::shownMainWindow(const OndravaApplication &app)
{
    QQuickWindow *window = app.mainWindow();
    if (!window) {
        ADD_FAILURE() << "no main window";
        return nullptr;
    }
    // Each stage has its own limit, so a slow start may take about 2 + 2 + 3 = 7 seconds before
    // the last one gives up.
    if (!QTest::qWaitFor([&app] { return app.hasVisibleMainWindow(); }, 2000)) {
        ADD_FAILURE() << "the main window did not come up";
        return nullptr;
    }
    // The window maps first, draws its colour, then makes its content and draws it with the chrome.
    if (!QTest::qWaitFor([window] { return window->property("contentReady").toBool(); }, 2000)) {
        ADD_FAILURE() << "the main window's content was not made";
        return nullptr;
    }
    if (!QTest::qWaitFor([window] { return window->property("firstFrameDrawn").toBool(); }, 3000)) {
        ADD_FAILURE() << "the main window's content was not drawn";
        return nullptr;
    }
    waitForPolish(window);
    return window;
}

QQuickWindow *InMemoryAppTest::activeMainWindow(const OndravaApplication &app)
{
    QQuickWindow *window = shownMainWindow(app);
    if (!window)
        return nullptr;
    // This is only a request to the window system, hence the wait that follows.
    window->requestActivate();
    if (!QTest::qWaitForWindowActive(window)) {
        ADD_FAILURE() << "the main window was not activated";
        return nullptr;
    }
    return window;
}

QStringList InMemoryAppTest::sidebarEntries(OndravaApplication &app)
{
    const SidebarModel &sidebar = *app.screens().sidebarModel();
    QStringList entries;
    for (int row = 0; row < sidebar.rowCount(); ++row)
        entries << sidebar.data(sidebar.index(row), SidebarModel::RawRole).toString();
    return entries;
}

// Returns void because the ASSERT macros need it. They leave only this function, so a caller that
// must stop too wraps the call in ASSERT_NO_FATAL_FAILURE.
void MainWindowJourney::open(std::unique_ptr<AppContainer> container)
{
    ASSERT_TRUE(container);
    app = std::make_unique<OndravaApplication>(std::move(container), nullptr);
    window = shownMainWindow(*app);
    ASSERT_NE(window, nullptr);
    window->requestActivate();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window));
}

void MainWindowJourney::TearDown()
{
    // The window is still null when open failed early. Warnings are read only after the
    // application is destroyed, so those from its teardown count as well.
    if (window)
        window->close();
    app.reset();
    EXPECT_TRUE(noWarnings(warnings));
    InMemoryAppTest::TearDown();
}

bool InMemoryAppTest::doneMaking(const OndravaApplication &app, int ms)
{
    // Without a controller the answer is false at once, with no wait.
    QQmlIncubationController *slices = app.engine().incubationController();
    return slices && QTest::qWaitFor([slices] { return slices->incubatingObjectCount() == 0; }, ms);
}

bool MainWindowJourney::madeWhole(int ms) const
{
    if (!window || !app || !doneMaking(*app, ms))
        return false;
    // Laying out comes after the making, since items made late need their own layout pass.
    waitForPolish(window);
    return true;
}

QQuickItem *MainWindowJourney::waitShown(const QString &name, int ms) const
{
    // Every poll looks the item up afresh, so a timeout leaves null here rather than an item found
    // earlier.
    QQuickItem *item = nullptr;
    (void)QTest::qWaitFor([&] { return window && (item = Journey::shown(window, name)) != nullptr; }, ms);
    return item;
}

::testing::AssertionResult noWarnings(const WarningCollector &warnings)
{
    QStringList found = warnings.warnings();
    // Removes exact matches only; a message with any further text stays and fails the check.
    found.removeAll(QStringLiteral("This plugin does not support raise()"));
    if (found.isEmpty())
        return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << found.join(u'\n').toStdString();
}

namespace {

// QCoro's waitFor never returns when the task throws, so the error is caught inside.
QCoro::Task<QString> runCaught(const Tool &tool, JSONObject args)
{
    QString text;
    // Lives in the coroutine's frame, as does the by-value `args`, so both last across the
    // co_await.
    ToolContext context;
    try {
        auto task = tool.run(args, context);
        text = co_await task;
    } catch (const ToolError &error) {
        text = error.message();
    }
    co_return text;
}

} // namespace

QString runTool(const Tool &tool, const JSONObject &args)
{
    // Blocks until the task ends while events keep being handled, which also keeps the referenced
    // tool alive long enough.
    return QCoro::waitFor(runCaught(tool, args));
}
