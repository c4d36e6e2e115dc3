#pragma once

#include "AppSettings.h"
#include "DataStore.h"
#include "FindItem.h"
#include "Navigator.h"
#include "SettingsEnvironment.h"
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
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    AppSettings settings;
    std::unique_ptr<Navigator> nav;
    QList<Route> routes;
    QStringList toasts;
    QStringList copied;
    int recordsChanged = 0;

    SettingsRig()
    {
        NavigatorEnvironment env;
        env.store = store.get();
        nav = std::make_unique<Navigator>(env);
        nav->onGo = [this](const Route &route) { routes.append(route); };
        QStringList names;
        for (int i = 0; i < Route::caseCount; ++i)
            names << Route::caseName(Route::Case(i));
        nav->setAvailableRoutes(names);
    }

    SettingsEnvironment environment()
    {
        SettingsEnvironment env;
        env.store = store.get();
        env.settings = &settings;
        env.navigator = nav.get();
        env.toast = [this](const QString &text) { toasts << text; };
        env.copyText = [this](const QString &text) { copied << text; };
        env.recordsChanged = [this] { ++recordsChanged; };
        return env;
    }
};

// One settings view offscreen, made from a QML snippet over initial properties.
struct SettingsView
{
    QQmlEngine engine;
    QQuickWindow window;
    std::unique_ptr<QQuickItem> item;
    QObject *theme = nullptr;
    std::unique_ptr<QObject> themeHolder;
    QString errors;

    SettingsView(const QString &qml, const QVariantMap &properties, QSize size = QSize(760, 1600))
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        QQmlComponent themeComponent(&engine);
        themeComponent.setData("import QtQuick\nimport Ondrava.Kit\nQtObject { property var t: Theme }", {});
        themeHolder.reset(themeComponent.create());
        theme = themeHolder ? themeHolder->property("t").value<QObject *>() : nullptr;
        QQmlComponent component(&engine);
        component.setData(("import QtQuick\nimport Ondrava.Settings\n" + qml).toUtf8(),
                          QUrl(QStringLiteral("qrc:/settings-view-test.qml")));
        // A component that failed to compile crashes createWithInitialProperties: report it instead.
        if (component.isError()) {
            errors = component.errorString();
            return;
        }
        item.reset(qobject_cast<QQuickItem *>(component.createWithInitialProperties(properties)));
        errors = component.errorString();
        window.resize(size);
        if (item) {
            item->setParentItem(window.contentItem());
            item->setSize(QSizeF(size));
        }
        window.show();
        QTest::qWait(40);
    }
    ~SettingsView()
    {
        item.reset();
        if (theme)
            theme->setProperty("dark", false);
    }
    QObject *find(const QString &name) const { return item ? findNamedObject(item.get(), name) : nullptr; }
    QObject *findAnywhere(const QString &name) const
    {
        if (QObject *found = find(name))
            return found;
        return findNamedObject(window.contentItem(), name);
    }
    void bothSchemes()
    {
        for (const bool dark : {true, false}) {
            if (theme)
                theme->setProperty("dark", dark);
            QTest::qWait(30);
        }
    }
};
