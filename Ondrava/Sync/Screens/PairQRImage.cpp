#include "PairQRImage.h"

#include "PairQR.h"

#include <QPainter>

PairQRImage::PairQRImage(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(false);
}

void PairQRImage::setContent(const QString &content)
{
    if (m_content == content)
        return;
    m_content = content;
    m_image = content.isEmpty() ? QImage() : PairQR::makeImage(content);
    emit contentChanged();
    update();
}

void PairQRImage::paint(QPainter *painter)
{
    if (m_image.isNull())
        return;
    painter->setRenderHint(QPainter::SmoothPixmapTransform, false);
    const qreal side = std::min(width(), height());
    painter->drawImage(QRectF((width() - side) / 2, (height() - side) / 2, side, side), m_image);
}
