// The yardstick of the start-up benchmark: the least a Qt Quick window with one label costs.
#include <QGuiApplication>
#include <QQmlApplicationEngine>

int main(int argc, char **argv)
{
    QGuiApplication app(argc, argv);
    QQmlApplicationEngine engine;
    engine.loadData(R"(
import QtQuick
import QtQuick.Window
Window {
    width: 640; height: 480; visible: true; title: "bare"
    Text { anchors.centerIn: parent; text: "岚朵" }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
