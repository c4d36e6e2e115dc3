#pragma once

#include <QObject>
#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

#include <memory>

#include "SlicedIncubationController.h"

// Which runs of a reply's rows, and which rows in them, are built: those near the visible
// part of the list the reply scrolls in (the band: that part and a margin either side). A
// reply of a megabyte has thousands of rows, and building them all froze the window and held
// hundreds of megabytes; the others keep a guessed height, or the one they last had. Runs
// and rows lie in order, so the band's are found by binary searches and only the ones
// entering or leaving it are touched. Runs that left the band let their rows' content go,
// then the rows themselves, a few at a time, as letting a run of rows go at once held the
// window while a long reply streamed.
// Done here rather than in script, as every call into an item from script made an object for
// the garbage collector, and a streaming reply places its band at every delta: the
// collections it brought on held the window for milliseconds. A pass comes on the turn after
// what moved the band (`queue`).
class MarkdownBand : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The reply, set once it is made (a reply let go while being made never is): its height
    // changing places the band again.
    Q_PROPERTY(QQuickItem *column READ column WRITE setColumn NOTIFY columnChanged)
    // The repeater making one item per run of the reply's rows.
    Q_PROPERTY(QQuickItem *runs READ runs WRITE setRuns NOTIFY runsChanged)
    // The Flickable the reply scrolls in: its moving and resizing places the band again.
    Q_PROPERTY(QQuickItem *viewport READ viewport WRITE setViewport NOTIFY viewportChanged)
    // The reply streams in: meanwhile what QML makes asynchronously is made in short slices.
    Q_PROPERTY(bool streaming READ streaming WRITE setStreaming NOTIFY streamingChanged)

public:
    using QObject::QObject;
    ~MarkdownBand() override;

    static constexpr double margin = 1200;
    // Rows this far outside the visible part and beyond are hidden, their content kept: every
    // item drawn costs each frame, and a streaming reply moves them all at every delta.
    static constexpr double shownMargin = 400;
    // Rows (their content, then the rows themselves) a run that left the band lets go per pass.
    static constexpr int releasesPerTurn = 24;

    QQuickItem *column() const { return m_column; }
    void setColumn(QQuickItem *column);
    QQuickItem *runs() const { return m_runs; }
    void setRuns(QQuickItem *runs);
    QQuickItem *viewport() const { return m_viewport; }
    void setViewport(QQuickItem *viewport);
    bool streaming() const { return m_shortSlices != nullptr; }
    void setStreaming(bool streaming);

    // Places the band now. Returns whether runs that left the band still hold rows: a pass is
    // queued for a later turn then.
    Q_INVOKABLE bool place();

    // `row` of the reply changed height by `delta`: if it lies wholly above the visible part of
    // a reply partly in sight, the view moves with it, so the text on screen stays put. (A list
    // moves by itself for an entry wholly above.)
    Q_INVOKABLE void rowResized(QQuickItem *row, double delta);

public slots:
    // A pass on a later turn, one however often asked for in a turn. The triggers are connected
    // here rather than in script: each script handler made objects for the garbage collector at
    // every delta, in every reply the list holds, and its collections held the window.
    void queue();

signals:
    void columnChanged();
    void runsChanged();
    void viewportChanged();
    void streamingChanged();

private slots:
    void rowAdded();

private:
    void placeQueued();

    QPointer<QQuickItem> m_column;
    QPointer<QQuickItem> m_runs;
    QPointer<QQuickItem> m_viewport;
    QList<QMetaObject::Connection> m_columnWatch;
    QList<QMetaObject::Connection> m_viewportWatch;
    bool m_queued = false;
    std::unique_ptr<SlicedIncubationController::ShortSlices> m_shortSlices;
    int m_builtFrom = 0;
    int m_builtTo = 0;
    // Runs that left the band and still hold rows.
    QList<QPointer<QQuickItem>> m_leaving;
    // Runs the band holds only because they came back into it while letting their rows go.
    QList<QPointer<QQuickItem>> m_held;
    // Runs that left the band, hidden, whose row items (all without content) still go.
    QList<QPointer<QQuickItem>> m_hiding;
};
