#pragma once

#include <QObject>
#include <QQmlIncubationController>
#include <QTimer>

class QQmlEngine;

// Makes what QML makes asynchronously (asynchronous Loaders, a list's delegates beyond its
// visible part) in short slices, each a turn of the event loop, so input and frames come
// between them. A window drawing on the GUI thread otherwise gives incubation 10 ms at a
// time, which with the frame after it held the window past a frame.
class SlicedIncubationController : public QObject, public QQmlIncubationController
{
public:
    static constexpr int sliceMs = 4;

    explicit SlicedIncubationController(QObject *parent = nullptr);

    // Gives `engine` a controller it owns, unless it has one already.
    static void install(QQmlEngine &engine);

protected:
    void incubatingObjectCountChanged(int incubatingObjectCount) override;

private:
    QTimer m_turn;
};
