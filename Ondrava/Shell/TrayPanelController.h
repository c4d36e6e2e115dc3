#pragma once

#include "AppWindows.h"
#include "TrayDashboardContent.h"
#include "TrayToggle.h"

#include <QObject>
#include <QPointer>

class QQmlEngine;
#include <QQuickWindow>

class HolidayStore;
class HotkeyState;

struct TrayPanelDeps
{
    DataStore *store = nullptr;
    Navigator *navigator = nullptr;
    // Today's China holiday status; none leaves the today line without it.
    HolidayStore *holidays = nullptr;
    // The desk tools' hotkeys, whose actions the tools rows run; none lists no tools.
    HotkeyState *hotkeys = nullptr;
    std::function<std::optional<qint64>()> selfPersonId;
    std::function<QList<Upcoming>(const Day &)> planRows;
    AppWindows *windows = &AppWindows::none();
    std::function<void()> openSettings;
    std::function<void()> quit;
    // Where the tray icon is on screen; none without a tray or a known place.
    std::function<std::optional<QRect>()> trayGeometry;
    // The floating form, a tool panel of the application's; none keeps it in this window.
    struct Floating
    {
        std::function<void(TrayDashboardContent *content)> show;
        std::function<void(bool restoreFocus)> hide;
        std::function<bool()> visible;
    };
    std::optional<Floating> floating;
};

// The tray dashboard's panel window: dropped from the tray icon, or floating at the top of
// the screen when the icon cannot be reached (the application's floating tool panel when it
// hands one in). Made on first use.
class TrayPanelController : public QObject, public TrayPanelHost
{
    Q_OBJECT
public:
    TrayPanelController(QQmlEngine *engine, TrayPanelDeps deps, QObject *parent = nullptr);
    ~TrayPanelController() override;

    // The hotkey: closes an open panel, else opens it where it can be reached.
    void toggle() { TrayToggle::toggle(*this); }
    // The content of the panel's current showing; a new one for each day.
    TrayDashboardContent *content();
    QQuickWindow *window() const { return m_window; }

    // The desk tools with an action on `hotkeys`, as the dashboard rows show them.
    static QList<TrayTool> tools(const HotkeyState &hotkeys);

    bool panelVisible() const override;
    void hidePanel(bool restoreFocus) override;
    std::optional<QRect> trayGeometry() const override;
    QList<QRect> screens() const override;
    void showPanelAtTray(const QRect &tray) override;
    void showPanelFloating() override;

private:
    QQuickWindow *ensureWindow();
    void showAt(const QPoint &position);

    QQmlEngine *m_engine;
    TrayPanelDeps m_deps;
    QPointer<QQuickWindow> m_window;
    QPointer<TrayDashboardContent> m_content;
};
