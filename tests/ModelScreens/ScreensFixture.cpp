/*
 * Builds the services under test on throwaway settings, an in-memory secret store and a local fake
 * server, and takes them down again. Signals from the services are written to `opened` and
 * `backs`, which tests read as the navigation record.
 */
#include "ScreensFixture.h"

#include "AppDefaults.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlContext>

void ScreensTest::SetUp()
{
    chinese = std::make_unique<LanguageOverride>(u"zh"_qs);
    keys = std::make_shared<InMemorySecretStore>();
    setSecretStore(keys);
    appDefaults().setValue(QStringLiteral("providers_migrated"), true);
    made = std::make_unique<TestSettings>();
    // Borrowed pointers into `made`; they dangle once it is reset, so TearDown clears them first.
    settings = &made->settings;
    preferences = &made->preferences;
    modelList = std::make_unique<ModelList>(&session);
    searchBackends = std::make_unique<SearchBackends>(&session);
    services = std::make_unique<ModelServices>(*settings, *preferences, toasts, &session, modelList.get(), searchBackends.get());
    QObject::connect(services.get(), &ModelServices::providerRequested, [this](const QString &id) { opened << id; });
    QObject::connect(services.get(), &ModelServices::backRequested, [this] { ++backs; });
    services->setFetchDelayMs(40);
    // A fatal failure here skips the test body, though TearDown still runs.
    ASSERT_TRUE(server.start());
}

void ScreensTest::TearDown()
{
    // Requests cancelled when the views went away end on the event loop: let them end here.
    waitFor([] { return false; }, 30);
    // Goes before `made`, whose settings and preferences it was built on.
    services.reset();
    settings = nullptr;
    preferences = nullptr;
    made.reset();
    // Replaces the process-wide store, so keys put by this test don't reach the next.
    setSecretStore(std::make_shared<InMemorySecretStore>());
    chinese.reset();
}

void ScreensTest::putKey(const QString &id, const QString &key)
{
    keys->store(ServiceKeys::shared().service(), QStringLiteral("provider.%1.key").arg(id), key);
    settings->bumpProviderRevision();
}

QString ScreensTest::storedKey(const QString &id) const
{
    return keys->read(ServiceKeys::shared().service(), QStringLiteral("provider.%1.key").arg(id)).text;
}

QString ScreensTest::addFakeService(const QString &name)
{
    return settings->addCustom(name, server.baseURL());
}

bool ScreensTest::waitFor(const std::function<bool()> &done, int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (!done()) {
        // Tested after `done`, so a condition that already holds succeeds even with `ms` at 0.
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QString ScreensTest::toast() const
{
    return toasts.last();
}

