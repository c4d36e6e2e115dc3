#pragma once

#include <QColor>
#include <QList>
#include <QPointF>
#include <QElapsedTimer>
#include <QImage>
#include <QQuickPaintedItem>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <array>

// The drifting 3 × 3 mesh gradient behind screens. It drifts for a few seconds after it comes
// into view, its window becomes active or the scheme changes, redrawing at most 24 times a
// second, and then holds still: a window nobody touches costs nothing. It never drifts while
// paused or hidden.
class AmbientMesh : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool dark READ dark WRITE setDark NOTIFY darkChanged)
    Q_PROPERTY(bool paused READ paused WRITE setPaused NOTIFY pausedChanged)
    Q_PROPERTY(bool reduceMotion READ reduceMotion WRITE setReduceMotion NOTIFY reduceMotionChanged)
    Q_PROPERTY(double time READ time NOTIFY timeChanged)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    explicit AmbientMesh(QQuickItem *parent = nullptr);

    // How long the mesh drifts after a change before it holds still.
    static constexpr int driftMilliseconds = 3000;

    // Seconds since 1 January 2001 UTC: every backdrop shows the same mesh at one moment.
    static double referenceSeconds(qint64 msecsSinceEpoch);
    // Point positions in the unit square, row by row, at time t.
    static std::array<QPointF, 9> meshPoints(double t);
    static std::array<QColor, 9> meshColors(bool dark);

    bool dark() const { return m_dark; }
    void setDark(bool dark);
    bool paused() const { return m_paused; }
    void setPaused(bool paused);
    bool reduceMotion() const { return m_reduceMotion; }
    void setReduceMotion(bool reduceMotion);
    double time() const { return m_time; }
    bool running() const { return m_timer.isActive(); }

    void paint(QPainter *painter) override;

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

signals:
    void darkChanged();
    void pausedChanged();
    void reduceMotionChanged();
    void timeChanged();
    void runningChanged();

private:
    void tick();
    void updateRunning();
    void wake();
    bool canDrift() const;

    bool m_dark = false;
    bool m_paused = false;
    bool m_reduceMotion = false;
    double m_time = 0;
    QTimer m_timer;
    QElapsedTimer m_drift;     // since the last change that set the mesh drifting
    QElapsedTimer m_lastTick;  // the mesh's time advances only while it drifts
    QMetaObject::Connection m_windowVisibility;
    // Where the mesh's points were when it was last drawn: a tick draws only once one has
    // moved a pixel of the raster (the drift moves one about every second; a frame at every
    // tick changed no more than the edges of its patches).
    std::array<QPointF, 9> m_drawnPoints{};

    // The CPU scene graph's small texture, and what it was painted for.
    QImage m_texture;
    double m_textureTime = 0;
    bool m_textureDark = false;
    bool m_textureOpaque = false;
    QSize m_textureFor;
};
