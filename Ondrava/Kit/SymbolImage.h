#pragma once

#include <QColor>
#include <QQuickPaintedItem>
#include <QtQml/qqmlregistration.h>

// A system symbol drawn from the bundled icon set in one colour. Painted on the CPU so
// that it draws the same on every scene graph backend.
class SymbolImage : public QQuickPaintedItem
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString symbol READ symbol WRITE setSymbol NOTIFY symbolChanged)
    // An SVG of the resources ("qrc:/…") drawn in place of the symbol, in the same one colour.
    Q_PROPERTY(QString source READ source WRITE setSource NOTIFY symbolChanged)
    Q_PROPERTY(QColor color READ color WRITE setColor NOTIFY colorChanged)
    Q_PROPERTY(bool known READ known NOTIFY symbolChanged)
    // A rounded backdrop under the symbol, painted in the same pass so a tile is one drawn part.
    Q_PROPERTY(QColor backdrop READ backdrop WRITE setBackdrop NOTIFY backdropChanged)
    Q_PROPERTY(qreal backdropRadius READ backdropRadius WRITE setBackdropRadius NOTIFY backdropChanged)
    // The symbol's side as a share of the item's; the rest is backdrop.
    Q_PROPERTY(qreal symbolScale READ symbolScale WRITE setSymbolScale NOTIFY backdropChanged)

public:
    explicit SymbolImage(QQuickItem *parent = nullptr);

    QString symbol() const { return m_symbol; }
    void setSymbol(const QString &symbol);
    QString source() const { return m_source; }
    void setSource(const QString &source);
    QColor color() const { return m_color; }
    void setColor(const QColor &color);
    bool known() const;
    QColor backdrop() const { return m_backdrop; }
    void setBackdrop(const QColor &color);
    qreal backdropRadius() const { return m_backdropRadius; }
    void setBackdropRadius(qreal radius);
    qreal symbolScale() const { return m_symbolScale; }
    void setSymbolScale(qreal scale);

    void paint(QPainter *painter) override;

protected:
    QSGNode *updatePaintNode(QSGNode *old, UpdatePaintNodeData *data) override;

signals:
    void symbolChanged();
    void colorChanged();
    void backdropChanged();

private:
    QString m_symbol;
    QString m_source;
    QColor m_color = Qt::black;
    QColor m_backdrop = Qt::transparent;
    qreal m_backdropRadius = 0;
    qreal m_symbolScale = 1;
};
