/*
 * Chooses between closing the dashboard, dropping it from the tray icon and floating it, and
 * computes the panel's corner for the last two. The host reports the state and does the showing;
 * the position functions work on plain rectangles and keep nothing.
 */
#include "TrayToggle.h"

#include <algorithm>

namespace {
constexpr int Gap = 4;
constexpr int TopMargin = 8;
} // namespace

namespace TrayToggle {

void toggle(TrayPanelHost &host)
{
    if (host.panelVisible()) {
        host.hidePanel(true);
        return;
    }
    const auto tray = host.trayGeometry();
    // No tray counts as unreachable, so the optional holds a value whenever it is dereferenced
    // here.
    if (isReachable(tray, host.screens()))
        host.showPanelAtTray(*tray);
    else
        host.showPanelFloating();
}

bool isReachable(const std::optional<QRect> &tray, const QList<QRect> &screens)
{
    if (!tray || tray->width() <= 0 || tray->height() <= 0)
        return false;
    return std::any_of(screens.begin(), screens.end(), [&](const QRect &screen) { return screen.intersects(*tray); });
}

QPoint panelPosition(const QRect &tray, const QSize &size, const QRect &screen)
{
    int x = tray.x() + tray.width() / 2 - size.width() / 2;
    // QRect::bottom() is the last row inside, hence the + 1: an icon at y 0, 24 high, ends at 23
    // and puts the panel at 28.
    int y = tray.y() + tray.height() / 2 < screen.y() + screen.height() / 2 ? tray.bottom() + 1 + Gap : tray.top() - Gap - size.height();
    // The inner max keeps the bounds in the order std::clamp requires; a panel wider than the
    // screen sits at its left edge.
    x = std::clamp(x, screen.left(), std::max(screen.left(), screen.right() + 1 - size.width()));
    y = std::clamp(y, screen.top(), std::max(screen.top(), screen.bottom() + 1 - size.height()));
    return {x, y};
}

QPoint floatingPosition(const QSize &size, const QRect &screen)
{
    return {screen.left() + (screen.width() - size.width()) / 2, screen.top() + TopMargin};
}

} // namespace TrayToggle
