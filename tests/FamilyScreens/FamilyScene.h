#pragma once

#include "QmlTestHelpers.h"

#include <QObject>
#include <QSize>

// A family view in an offscreen window: `body` inside a root item that holds `services`.
struct FamilyScene : OffscreenScene
{
    FamilyScene(const QByteArray &body, QObject *services, QSize size = QSize(560, 1400))
        : OffscreenScene("import QtQuick\nimport Ondrava.Kit\nimport Ondrava.Family\nItem {\n"
                         "required property var services\n" + body + "\n}\n",
                         QUrl(QStringLiteral("qrc:/family-screens-test/Scene.qml")),
                         {{QStringLiteral("services"), QVariant::fromValue(services)}}, size)
    {
    }
};
