#include "SymbolImage.h"

#include "IconSystem.h"

#include <QCache>
#include <QPainter>
#include <QQuickWindow>
#include <QSvgRenderer>

namespace {

// Tinted renderings by file, size and colour: symbols repeat in every list row.
QImage rendered(const QString &file, const QSize &size, const QColor &color)
{
    static QCache<QString, QImage> cache(256);
    const QString key = file + u'|' + QString::number(size.width()) + u'x' + QString::number(size.height()) + u'|'
                        + color.name(QColor::HexArgb);
    if (const QImage *hit = cache.object(key))
        return *hit;
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QSvgRenderer renderer(file);
    if (renderer.isValid()) {
        QPainter painter(&image);
        const QSizeF natural = renderer.defaultSize().isEmpty() ? QSizeF(size) : QSizeF(renderer.defaultSize());
        QSizeF fitted = natural.scaled(QSizeF(size), Qt::KeepAspectRatio);
        renderer.render(&painter, QRectF(QPointF((size.width() - fitted.width()) / 2, (size.height() - fitted.height()) / 2), fitted));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), color);
    }
    cache.insert(key, new QImage(image));
    return image;
}

} // namespace

SymbolImage::SymbolImage(QQuickItem *parent)
    : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitSize(16, 16);
}

void SymbolImage::setSymbol(const QString &symbol)
{
    if (m_symbol == symbol)
        return;
    m_symbol = symbol;
    emit symbolChanged();
    update();
}

void SymbolImage::setColor(const QColor &color)
{
    if (m_color == color)
        return;
    m_color = color;
    emit colorChanged();
    update();
}

bool SymbolImage::known() const
{
    return hasIcon(m_symbol);
}

void SymbolImage::paint(QPainter *painter)
{
    const qreal dpr = window() ? window()->effectiveDevicePixelRatio() : 1.0;
    const QSize pixels(qMax(1, qRound(width() * dpr)), qMax(1, qRound(height() * dpr)));
    QString file = iconSource(m_symbol);
    file.remove(0, 3); // "qrc" → ":/…"
    QImage image = rendered(file, pixels, m_color);
    image.setDevicePixelRatio(dpr);
    painter->drawImage(QPointF(0, 0), image);
}
