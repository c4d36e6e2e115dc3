#include <QGuiApplication>
#include <QPainter>
#include <QScreen>

// X11 (in the shared header) defines names that clash with Qt's: it comes after every Qt header.
#include "AXDriverPrivate.h"

using namespace AXDriverDetail;

QCoro::Task<std::optional<QImage>> AXDriver::screenshot(qint64 pid, double maxWidth, QList<QRectF> mask)
{
    d->ready();
    if (!canCaptureScreen())
        co_return std::nullopt;
    QScreen *screen = QGuiApplication::primaryScreen();
    if (!screen)
        co_return std::nullopt;
    // The target's window: the active one when it is the target's, else its largest viewable one.
    const QList<Window> stacking = d->windowList("_NET_CLIENT_LIST_STACKING");
    std::optional<Window> chosen;
    const auto active = d->activeWindow();
    if (active && d->windowPid(*active) == pid && d->viewable(*active))
        chosen = active;
    qint64 largest = 0;
    for (Window window : stacking) {
        if (chosen || d->windowPid(window) != pid || !d->viewable(window))
            continue;
        const auto frame = d->frameOf(window);
        if (frame && frame->width() > 60 && frame->height() > 60 && qint64(frame->width()) * frame->height() > largest) {
            largest = qint64(frame->width()) * frame->height();
            chosen = window;
        }
    }
    if (!chosen)
        co_return std::nullopt;
    const auto frame = d->frameOf(*chosen);
    if (!frame)
        co_return std::nullopt;
    QImage image = screen->grabWindow(0, frame->x(), frame->y(), frame->width(), frame->height()).toImage();
    if (image.isNull())
        co_return std::nullopt;
    const double sx = double(image.width()) / std::max(1, frame->width());
    const double sy = double(image.height()) / std::max(1, frame->height());
    QPainter painter(&image);
    const QColor grey = QColor::fromRgbF(0.1, 0.1, 0.1);
    auto cover = [&](const QRectF &r) {
        painter.fillRect(QRectF((r.x() - frame->x()) * sx - 2, (r.y() - frame->y()) * sy - 2, r.width() * sx + 4,
                                r.height() * sy + 4),
                         grey);
    };
    // The capture copies the screen: every window above the target is painted over, the panel included.
    bool above = false;
    for (Window window : stacking) {
        if (window == *chosen) {
            above = true;
            continue;
        }
        if (above && d->viewable(window))
            if (const auto other = d->frameOf(window); other && other->intersects(*frame))
                cover(QRectF(other->intersected(*frame)));
    }
    for (const QRectF &r : mask)
        cover(r);
    painter.end();
    if (image.width() > maxWidth && maxWidth > 0)
        image = image.scaledToWidth(int(maxWidth), Qt::SmoothTransformation);
    co_return image;
}
