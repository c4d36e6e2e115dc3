/*
 * Builds the gallery window on its own engine and returns the event loop's exit code, or 1 when
 * the window's QML fails to load.
 */
#include "KitGallery.h"

#include "InterfaceFont.h"
#include "KitStyle.h"

#include <QGuiApplication>
#include <QQmlApplicationEngine>
#include <QQuickWindow>

int runKitGallery()
{
    InterfaceFont::preferChineseFace();
    QQmlApplicationEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/")); // static modules live under the resource root
    // Before the load, so that the dialog files the window pulls in are already redirected.
    useFusionDialogs(engine);
    engine.load(QUrl(QStringLiteral("qrc:/Ondrava/Kit/GalleryWindow.qml")));
    if (engine.rootObjects().isEmpty())
        return 1;
    return QGuiApplication::exec();
}
