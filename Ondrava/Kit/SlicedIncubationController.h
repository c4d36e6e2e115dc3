#pragma once

#include <QObject>
#include <QPointer>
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
    // The slice while a view asks for short ones (`ShortSlices`).
    static constexpr int shortSliceMs = 2;
    // The name of the timer that runs each slice, for a trace to tell slices from other timers.
    static constexpr char turnTimerName[] = "incubation-slice";

    explicit SlicedIncubationController(QObject *parent = nullptr);

    // Gives `engine` a controller it owns, unless it has one already.
    static void install(QQmlEngine &engine);

    // Makes at once, for at most `ms`, what `engine` is still making in slices. For a program
    // that quits: an object the engine goes before finishing is reported at its destruction,
    // and one let go half-made is deleted only later.
    static void finish(QQmlEngine &engine, int ms);

    // Held by a view whose own work comes at every turn (a reply streaming in: each delta
    // changes rows and moves the list): with a full slice and a frame on top of it, the
    // turns that had all three held the window past a frame. Slices are short while any
    // holder lives; an engine with another controller, or none, is left alone.
    class ShortSlices
    {
    public:
        explicit ShortSlices(QQmlEngine *engine);
        ~ShortSlices();
        ShortSlices(const ShortSlices &) = delete;
        ShortSlices &operator=(const ShortSlices &) = delete;

    private:
        QPointer<QObject> m_controller;
    };

    int currentSliceMs() const { return m_shortHolds > 0 ? shortSliceMs : sliceMs; }

protected:
    void incubatingObjectCountChanged(int incubatingObjectCount) override;

private:
    QTimer m_turn;
    int m_shortHolds = 0;
};
