/*
 * Paints a vertically centred row of small filled circles, one per string in the kinds list, and
 * derives its implicit width from the list's length. The setters return early on an equal value;
 * otherwise they store it, schedule a repaint and then emit.
 */
#include "CalendarDots.h"

#include <QPainter>

CalendarDots::CalendarDots(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setAntialiasing(true);
    setImplicitHeight(dotSize);
}

void CalendarDots::setKinds(const QStringList &kinds)
{
    if (kinds == m_kinds)
        return;
    m_kinds = kinds;
    const qsizetype n = m_kinds.size();
    // Gaps lie only between dots: three kinds take 3 * 5 + 2 * 3 = 21. The empty list is handled
    // apart, as the formula would give -3.
    setImplicitWidth(n == 0 ? 0 : qreal(n) * dotSize + qreal(n - 1) * spacing);
    update();
    emit kindsChanged();
}

void CalendarDots::setColor(QColor &member, const QColor &color)
{
    if (member == color)
        return;
    member = color;
    update();
    emit colorsChanged();
}

QColor CalendarDots::colorOf(const QString &kind) const
{
    if (kind == u"birthday")
        return m_birthday;
    if (kind == u"document")
        return m_document;
    if (kind == u"event")
        return m_event;
    return m_other;
}

void CalendarDots::paint(QPainter *painter)
{
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setPen(Qt::NoPen);
    const qreal top = (height() - dotSize) / 2;
    for (qsizetype i = 0; i < m_kinds.size(); ++i) {
        painter->setBrush(colorOf(m_kinds.at(i)));
        painter->drawEllipse(QRectF(qreal(i) * (dotSize + spacing), top, dotSize, dotSize));
    }
}
