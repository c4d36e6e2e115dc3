#pragma once

#include <QColor>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

// The bars of a row's quote levels, drawn by one item: a row quoted 32 deep made 32 items to
// make and draw, and a reply of such rows held hundreds of megabytes. Each bar stands where
// `MarkdownDocument::rowInset` puts its level, so that deep levels draw closer together and the
// text keeps most of the row.
class MarkdownQuoteBars : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int levels READ levels WRITE setLevels NOTIFY levelsChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)

public:
    explicit MarkdownQuoteBars(QQuickItem *parent = nullptr);

    static constexpr qreal barWidth = 3;

    int levels() const { return m_levels; }
    void setLevels(int levels);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);

signals:
    void levelsChanged();
    void colorChanged();

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;

private:
    int m_levels = 0;
    QColor m_color = Qt::gray;
};
