#pragma once

#include "TestSettings.h"
#include "TestToasts.h"
#include "DataStore.h"
#include "FindItem.h"
#include "Navigator.h"
#include "QmlTestHelpers.h"
#include "SettingsDeps.h"
#include "TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QStringList>
#include <QTest>

#include <memory>

// A store, settings and a navigator whose routes and toasts are recorded.
struct SettingsRig
{
    std::unique_ptr<DataStore> store;
    TestSettings made;
    UserPreferences &settings = made.preferences;
    ServiceSettings &services = made.settings;
    std::unique_ptr<Navigator> nav;
    QList<Route> routes;
    int chatAsks = 0;
    TestToasts toasts;
    QStringList copied;

    // A store in a file makes the screens read on workers where they do.
    explicit SettingsRig(std::unique_ptr<DataStore> made = DataStore::inMemory()) : store(std::move(made))
    {
        NavigatorDeps env;
        env.store = store.get();
        env.ask = [this](std::optional<qint64>, std::optional<QString>, bool) { ++chatAsks; };
        nav = std::make_unique<Navigator>(env);
        QObject::connect(nav.get(), &Navigator::goRequested, [this](const Route &route) { routes.append(route); });
        QStringList names;
        for (int i = 0; i < Route::caseCount; ++i)
            names << Route::caseName(Route::Case(i));
        nav->setAvailableRoutes(names);
    }

    SettingsDeps environment()
    {
        SettingsDeps env;
        env.store = store.get();
        env.settings = &services;
        env.preferences = &settings;
        env.navigator = nav.get();
        env.toasts = &toasts;
        env.copyText = [this](const QString &text) { copied << text; };
        return env;
    }
};

// One settings view offscreen, made from a QML snippet over initial properties.
struct SettingsView : ThemedView
{
    SettingsView(const QString &qml, const QVariantMap &properties, QSize size = QSize(760, 1600))
        : ThemedView(("import QtQuick\nimport Ondrava.Settings\n" + qml).toUtf8(), properties, size,
                     QUrl(QStringLiteral("qrc:/settings-view-test.qml")))
    {
    }
    // The view's items, then the window's: sheets and menus open in its overlay.
    QObject *findAnywhere(const QString &name) const
    {
        if (QObject *found = find(name))
            return found;
        return findNamedObject(window.contentItem(), name);
    }
};
