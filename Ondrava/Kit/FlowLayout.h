#pragma once

#include <QList>
#include <QQuickItem>
#include <QSizeF>
#include <QtQml/qqmlregistration.h>

#include <limits>

// Sets its children left to right in lines, starting a new line when the next child would
// not fit the width, like words in a paragraph. Children keep their implicit sizes.
class FlowLayout : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(qreal spacing READ spacing WRITE setSpacing NOTIFY spacingChanged)

public:
    struct Row
    {
        QList<int> items;
        qreal width = 0;
        qreal height = 0;
    };

    explicit FlowLayout(QQuickItem *parent = nullptr);

    static QList<Row> rows(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing);
    // The size for a proposed width (infinity: one line).
    static QSizeF sizeThatFits(const QList<QSizeF> &sizes, qreal maxWidth, qreal spacing);

    qreal spacing() const { return m_spacing; }
    void setSpacing(qreal spacing);

signals:
    void spacingChanged();

protected:
    void itemChange(ItemChange change, const ItemChangeData &value) override;
    void geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry) override;
    void updatePolish() override;

private:
    QList<QQuickItem *> laidOutChildren() const;
    static QSizeF idealSize(QQuickItem *item);

    qreal m_spacing = 8;
};
