#pragma once

#include "QmlTestHelpers.h"

// Loads a QML snippet that imports the kit into a shown offscreen window.
struct QmlScene : OffscreenScene
{
    explicit QmlScene(const QByteArray &qml, QSize size = QSize(800, 600))
        : OffscreenScene(qml, QUrl(QStringLiteral("qrc:/kit-test/Scene.qml")), {}, size)
    {
    }

    QObject *theme();
};
