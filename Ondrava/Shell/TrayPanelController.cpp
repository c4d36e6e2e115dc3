/*
 * Shows the tray dashboard either in its own QML window or through the floating host in the
 * dependencies, and hides both through hidePanel. The content object is shared by the two ways and
 * is replaced when the day's text changes. The window is created on first need and afterwards only
 * hidden, so content() must run before a showing to give it the current day. The show methods hide
 * the other form first, then reset the content and place the panel.
 */
#include "TrayPanelController.h"

#include "AppLanguage.h"
#include "HotkeyFeature.h"
#include "PanelWindowHints.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

TrayPanelController::TrayPanelController(QQmlEngine *engine, TrayPanelDeps deps,
                                               QObject *parent)
    : QObject(parent), m_engine(engine), m_deps(std::move(deps))
{
}

// The window is created without a parent, so it is deleted here. This happens before the QObject
// base destroys the content, a child of this controller, which the window's bindings still use.
TrayPanelController::~TrayPanelController()
{
    delete m_window;
}

QList<TrayTool> TrayPanelController::tools(const HotkeyState &hotkeys)
{
    QList<TrayTool> list;
    for (const HotkeyFeature &feature : HotkeyFeature::all()) {
        const auto action = hotkeys.action(feature.id);
        // A desk tool whose code is not in this build has nothing to open.
        if (!action)
            continue;
        // A cleared hotkey becomes an empty string, which the dashboard rows show as 未设置.
        const auto combo = feature.combo();
        list.append({feature.id, feature.icon, feature.title, feature.isEnabled(),
                     combo ? combo->display() : QString(), action});
    }
    return list;
}

TrayDashboardContent *TrayPanelController::content()
{
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    // Comparing the displayed text catches a change of language as well as a new day.
    if (m_content && m_content->todayText() == today.shortText(currentLanguage()))
        return m_content;
    TrayDashboardDeps env;
    env.selfPersonId = m_deps.selfPersonId;
    env.holidays = m_deps.holidays;
    env.planRows = m_deps.planRows;
    env.tools = [hotkeys = m_deps.hotkeys] { return hotkeys ? tools(*hotkeys) : QList<TrayTool>(); };
    env.windows = m_deps.windows;
    env.openSettings = m_deps.openSettings;
    env.quit = m_deps.quit;
    // Row actions keep copies of this callback, so it checks that the controller still exists.
    QPointer<TrayPanelController> self = this;
    env.close = [self](bool restoreFocus) {
        if (self)
            self->hidePanel(restoreFocus);
    };
    TrayDashboardContent *old = m_content;
    m_content = new TrayDashboardContent(m_deps.store, m_deps.navigator, std::move(env), today, this);
    // An existing window is moved to the new content before the old one is released, and
    // deleteLater leaves the old object alive until control returns to the event loop. A window
    // not yet created gets its content in ensureWindow.
    if (m_window)
        m_window->setProperty("content", QVariant::fromValue<QObject *>(m_content));
    if (old)
        old->deleteLater();
    return m_content;
}

// Creates the window once. If loading fails or the root isn't a window, the error is logged and
// null returned, so callers must check; the next call tries again.
QQuickWindow *TrayPanelController::ensureWindow()
{
    if (m_window)
        return m_window;
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Ondrava/Shell/TrayPanel.qml")));
    // Passed as an initial property so that the content is set before the bindings are first
    // evaluated.
    QObject *object =
        component.createWithInitialProperties({{QStringLiteral("content"), QVariant::fromValue<QObject *>(content())}});
    m_window = qobject_cast<QQuickWindow *>(object);
    if (!m_window) {
        qWarning("tray panel: %s", qPrintable(component.errorString()));
        delete object;
    }
    return m_window;
}

bool TrayPanelController::panelVisible() const
{
    return (m_window && m_window->isVisible()) || (m_deps.floating && m_deps.floating->visible());
}

// Hides both forms, whichever is showing. Only the floating host takes restoreFocus.
void TrayPanelController::hidePanel(bool restoreFocus)
{
    // The window manager gives the focus back to the window that had it before.
    if (m_window)
        m_window->hide();
    if (m_deps.floating)
        m_deps.floating->hide(restoreFocus);
}

std::optional<QRect> TrayPanelController::trayGeometry() const
{
    return m_deps.trayGeometry ? m_deps.trayGeometry() : std::nullopt;
}

QList<QRect> TrayPanelController::screens() const
{
    QList<QRect> list;
    for (QScreen *screen : QGuiApplication::screens())
        list << screen->geometry();
    return list;
}

void TrayPanelController::showAt(const QPoint &position)
{
    QQuickWindow *window = ensureWindow();
    if (!window)
        return;
    // Each showing starts with no chosen row and fresh hotkey texts.
    content()->appeared();
    window->setPosition(position);
    // A popup of the tray, not a window of the task bar.
    markAsPanelWindow(window);
    window->show();
    markAsPanelWindow(window);
    window->requestActivate();
}

void TrayPanelController::showPanelAtTray(const QRect &tray)
{
    // Only one form should be visible, and focus isn't given back because the panel opens next.
    if (m_deps.floating)
        m_deps.floating->hide(false);
    // Brings an existing window up to the current day before its size is read for the position.
    content();
    QQuickWindow *window = ensureWindow();
    if (!window)
        return;
    QScreen *screen = QGuiApplication::screenAt(tray.center());
    // If the icon's centre lies on no screen, its own rectangle serves as the area.
    const QRect area = screen ? screen->availableGeometry() : tray;
    showAt(TrayToggle::panelPosition(tray, window->size(), area));
}

void TrayPanelController::showPanelFloating()
{
    if (m_deps.floating) {
        if (m_window)
            m_window->hide();
        // Each showing starts with no chosen row and fresh hotkey texts.
        content()->appeared();
        m_deps.floating->show(content());
        return;
    }
    content();
    QQuickWindow *window = ensureWindow();
    if (!window)
        return;
    // The panel opens on the screen with the pointer, then on the primary one, with a fixed area
    // as the last resort.
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // Leaves 40 pixels of the screen free, up to a height of 640: an area 800 high gives 640, one
    // 600 high gives 560. It is set before the window size is read for the position.
    window->setProperty("maxHeight", std::min(area.height() - 40, 640));
    showAt(TrayToggle::floatingPosition(window->size(), area));
}
