#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>


// Which runs of a reply's rows, and which rows in them, are built: those near the visible
// part of the list the reply scrolls in. Done here rather than in script, as every call into
// an item from script made an object for the garbage collector, and a streaming reply places
// its band at every delta: the collections it brought on held the window for milliseconds.
class MarkdownBand : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // Places the band of `column` (the reply, whose `runs` repeater makes one item per run)
    // in `viewport` with `margin` either side. Returns whether runs that left the band still
    // hold rows: they let `releasesPerTurn` rows (their content, then the rows themselves) go
    // per call, so call again on a later turn.
    Q_INVOKABLE bool place(QQuickItem *column, QQuickItem *runs, QQuickItem *viewport, double margin, int releasesPerTurn);

    // `row` of `column` changed height by `delta`: if it lies wholly above the visible part of
    // a reply partly in sight, the view moves with it, so the text on screen stays put. (A list
    // moves by itself for an entry wholly above.)
    Q_INVOKABLE void rowResized(QQuickItem *column, QQuickItem *viewport, QQuickItem *row, double delta);

private:
    int m_builtFrom = 0;
    int m_builtTo = 0;
    // Runs that left the band and still hold rows.
    QList<QPointer<QQuickItem>> m_leaving;
    // Runs the band holds only because they came back into it while letting their rows go.
    QList<QPointer<QQuickItem>> m_held;
    // Runs that left the band, hidden, whose row items (all without content) still go.
    QList<QPointer<QQuickItem>> m_hiding;
};
