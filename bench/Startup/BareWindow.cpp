// The yardstick of the start-up benchmark: the least a Qt Quick window with one label costs, at
// the main window's size, so that the two differ in what they show and not in how many pixels the
// display's buffers hold (a back buffer and an X image each, a few MB at this size).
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
    width: 1280; height: 820; visible: true; title: "bare"
    Text { anchors.centerIn: parent; text: "岚朵" }
}
)");
    return engine.rootObjects().isEmpty() ? 1 : app.exec();
}
