#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A thin capsule track with a capsule fill from its left end, `fillWidth` wide, lightening
// towards its start, drawn as one part. ThinProgress.qml gives it its fraction and spring.
class ProgressStrip : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal fillWidth READ fillWidth WRITE setFillWidth NOTIFY fillWidthChanged)
    Q_PROPERTY(QColor barColor READ barColor WRITE setBarColor NOTIFY colorsChanged)
    // Drawn at 8 % of its strength, as the track.
    Q_PROPERTY(QColor trackColor READ trackColor WRITE setTrackColor NOTIFY colorsChanged)

public:
    explicit ProgressStrip(QQuickItem *parent = nullptr);

    qreal fillWidth() const { return m_fillWidth; }
    void setFillWidth(qreal width);
    QColor barColor() const { return m_bar; }
    void setBarColor(const QColor &color);
    QColor trackColor() const { return m_track; }
    void setTrackColor(const QColor &color);

    void paint(QPainter *painter) override;

signals:
    void fillWidthChanged();
    void colorsChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

private:
    qreal m_fillWidth = 0;
    QColor m_bar = Qt::transparent;
    QColor m_track = Qt::transparent;
};
