#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// A square-cornered cut of the glass material (see Glass.qml) for the part of a tall panel in
// sight, whose rounded ends lie outside the view: the same shadow, fill and one-point rim,
// drawn as one part (see FlatRects).
class GlassSlice : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QColor shadowColor READ shadowColor WRITE setShadowColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor fillColor READ fillColor WRITE setFillColor NOTIFY colorsChanged)
    Q_PROPERTY(QColor rimColor READ rimColor WRITE setRimColor NOTIFY colorsChanged)

public:
    explicit GlassSlice(QQuickItem *parent = nullptr);

    QColor shadowColor() const { return m_shadow; }
    void setShadowColor(const QColor &color);
    QColor fillColor() const { return m_fill; }
    void setFillColor(const QColor &color);
    QColor rimColor() const { return m_rim; }
    void setRimColor(const QColor &color);

signals:
    void colorsChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void setColor(QColor &field, const QColor &color);

    QColor m_shadow = Qt::transparent;
    QColor m_fill = Qt::transparent;
    QColor m_rim = Qt::transparent;
};
