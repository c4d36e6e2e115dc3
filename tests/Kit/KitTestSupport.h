#pragma once

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QString>

#include <memory>

// Loads a QML snippet that imports the kit into a shown offscreen window.
struct QmlScene
{
    QQmlEngine engine;
    std::unique_ptr<QQuickWindow> window;
    QQuickItem *root = nullptr;
    QString errors;

    explicit QmlScene(const QByteArray &qml, QSize size = QSize(800, 600));
    ~QmlScene();

    QQuickItem *find(const QString &objectName) const;
    QObject *theme();
    void settle(int ms = 30);
};
