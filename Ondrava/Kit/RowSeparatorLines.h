#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The one-point lines between the rows of a list whose rows share one height, drawn by one
// item over the part of the list it covers (RowSeparators.qml gives them the theme's colour). A long list then costs one drawn part for all its
// separators instead of one per row, which matters when the scene is drawn on the CPU and every
// part that moves has its area merged into the frame's changed area.
class RowSeparatorLines : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // Where the top of the first row lies, in this item's coordinates (negative above it).
    Q_PROPERTY(qreal rowsTop READ rowsTop WRITE setRowsTop NOTIFY layoutChanged)
    Q_PROPERTY(qreal rowHeight READ rowHeight WRITE setRowHeight NOTIFY layoutChanged)
    // Lines go on top of rows 1 … count − 1: none above the first row or below the last.
    Q_PROPERTY(int count READ count WRITE setCount NOTIFY layoutChanged)
    Q_PROPERTY(qreal inset READ inset WRITE setInset NOTIFY layoutChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit RowSeparatorLines(QQuickItem *parent = nullptr);

    qreal rowsTop() const { return m_rowsTop; }
    void setRowsTop(qreal top);
    qreal rowHeight() const { return m_rowHeight; }
    void setRowHeight(qreal height);
    int count() const { return m_count; }
    void setCount(int count);
    qreal inset() const { return m_inset; }
    void setInset(qreal inset);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

    // The lines inside this item, top to bottom, in its coordinates. Like a one-point
    // rectangle item there, each is painted on the one pixel row its top rounds to.
    QList<QRectF> lines() const;

signals:
    void layoutChanged();
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    void changed();

    qreal m_rowsTop = 0;
    qreal m_rowHeight = 0;
    int m_count = 0;
    qreal m_inset = 0;
    QColor m_color = Qt::black;
};
