#pragma once

#include "AppLanguage.h"
#include "TestToasts.h"
#include "TestSettings.h"
#include "FakeLLMServer.h"
#include "InMemorySecretStore.h"
#include "QmlTestHelpers.h"
#include "ModelList.h"
#include "ModelServices.h"
#include "SearchBackends.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <memory>

// Settings over a private keyring and user defaults, the screens' services over a local
// fake model service, and a recorder of the navigation steps.
class ScreensTest : public OndravaTest
{
protected:
    void SetUp() override;
    void TearDown() override;

    void putKey(const QString &id, const QString &key);
    QString storedKey(const QString &id) const;
    // A user-added service that answers at the fake server.
    QString addFakeService(const QString &name = QStringLiteral("本地服务"));
    // Runs the event loop until `done` holds or `ms` pass.
    bool waitFor(const std::function<bool()> &done, int ms = 5000);
    // The last toast the screens showed.
    QString toast() const;

    // The texts are checked in Chinese, whatever the machine's languages.
    std::unique_ptr<LanguageOverride> chinese;
    std::shared_ptr<InMemorySecretStore> keys;
    std::unique_ptr<TestSettings> made;
    ServiceSettings *settings = nullptr;
    UserPreferences *preferences = nullptr;
    TestToasts toasts;
    QNetworkAccessManager session;
    std::unique_ptr<ModelList> modelList;
    std::unique_ptr<SearchBackends> searchBackends;
    std::unique_ptr<ModelServices> services;
    FakeLLMServer server;
    QStringList opened;
    int backs = 0;
};

// A screen of the module loaded into a shown offscreen window.
struct ScreenScene : OffscreenScene
{
    ScreenScene(const QByteArray &qml, const QVariantMap &properties, QSize size = QSize(700, 1400))
        : OffscreenScene(qml, QUrl(QStringLiteral("qrc:/model-screens-test/Scene.qml")), properties, size)
    {
    }
};
