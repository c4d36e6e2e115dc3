#pragma once

#include <QList>
#include <QRect>
#include <QSize>

#include <optional>

// What the toggle needs of the tray icon and the dashboard panel.
class TrayPanelHost
{
public:
    virtual ~TrayPanelHost() = default;
    virtual bool panelVisible() const = 0;
    // `restoreFocus`: the user closed it (Escape, the hotkey), not an action.
    virtual void hidePanel(bool restoreFocus) = 0;
    // The tray icon on screen; none when there is no tray or it reports no place.
    virtual std::optional<QRect> trayGeometry() const = 0;
    virtual QList<QRect> screens() const = 0;
    // Drops the dashboard down from the tray icon.
    virtual void showPanelAtTray(const QRect &tray) = 0;
    // The floating panel at the top of the screen under the pointer.
    virtual void showPanelFloating() = 0;
};

// Opens and closes the tray dashboard from the keyboard; the panel floats at the top of
// the screen when the tray icon cannot be reached.
namespace TrayToggle {

void toggle(TrayPanelHost &host);
// The icon is reachable when it has a size and lies on some screen.
bool isReachable(const std::optional<QRect> &tray, const QList<QRect> &screens);
// Top-left corner of a panel of `size` dropped from the tray icon: below an icon in the
// upper half of its screen, above one in the lower half, kept inside the screen.
QPoint panelPosition(const QRect &tray, const QSize &size, const QRect &screen);
// Horizontally centred at the top of the screen.
QPoint floatingPosition(const QSize &size, const QRect &screen);

} // namespace TrayToggle
