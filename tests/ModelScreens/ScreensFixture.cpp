#include "ScreensFixture.h"

#include "AppDefaults.h"
#include "Toaster.h"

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
    settings = std::make_unique<AppSettings>();
    modelList = std::make_unique<ModelList>(&session);
    searchBackends = std::make_unique<SearchBackends>(&session);
    services = std::make_unique<ModelServices>(*settings, &session, modelList.get(), searchBackends.get());
    services->onOpenProvider = [this](const QString &id) { opened << id; };
    services->onBack = [this] { ++backs; };
    services->setFetchDelayMs(40);
    ASSERT_TRUE(server.start());
    Toaster::shared()->setMessage(std::nullopt);
}

void ScreensTest::TearDown()
{
    // Requests cancelled when the views went away end on the event loop: let them end here.
    waitFor([] { return false; }, 30);
    services.reset();
    settings.reset();
    setSecretStore(nullptr);
    chinese.reset();
}

void ScreensTest::putKey(const QString &id, const QString &key)
{
    keys->store(AppSettings::keychainService(), QStringLiteral("provider.%1.key").arg(id), key);
    settings->bumpProviderRevision();
}

QString ScreensTest::storedKey(const QString &id) const
{
    return keys->read(AppSettings::keychainService(), QStringLiteral("provider.%1.key").arg(id)).text;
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
        if (timer.elapsed() > ms)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

QString ScreensTest::toast() const
{
    return Toaster::shared()->message().value_or(QString());
}

ScreenScene::ScreenScene(const QByteArray &qml, const QVariantMap &properties, QSize size)
{
    engine.addImportPath(QStringLiteral("qrc:/"));
    window = std::make_unique<QQuickWindow>();
    window->resize(size);
    QQmlComponent component(&engine);
    component.setData(qml, QUrl(QStringLiteral("qrc:/model-screens-test/Scene.qml")));
    QObject *object = component.createWithInitialProperties(properties);
    if (!object) {
        errors = component.errorString();
        return;
    }
    root = qobject_cast<QQuickItem *>(object);
    if (!root) {
        delete object;
        errors = QStringLiteral("root is not an item");
        return;
    }
    root->setParentItem(window->contentItem());
    root->setSize(size);
    window->show();
    settle();
}

ScreenScene::~ScreenScene()
{
    delete root;
}

namespace {

// Repeaters' delegates are visual children only, so the search walks the item tree.
QQuickItem *findItem(QQuickItem *item, const QString &objectName)
{
    if (item->objectName() == objectName)
        return item;
    for (QQuickItem *child : item->childItems()) {
        if (QQuickItem *found = findItem(child, objectName))
            return found;
    }
    return nullptr;
}

} // namespace

QQuickItem *ScreenScene::find(const QString &objectName) const
{
    if (!root)
        return nullptr;
    // The window's content holds the screen and the overlay where sheets open.
    return findItem(window->contentItem(), objectName);
}

QObject *ScreenScene::findObject(const QString &objectName) const
{
    if (auto *item = find(objectName))
        return item;
    return window->contentItem()->findChild<QObject *>(objectName);
}

void ScreenScene::settle(int ms)
{
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
}
