/*
 * Owns the tray panel's window and the content object it shows, and places the panel at the tray
 * icon or floating on a screen. The window is made from QML at first need and then only hidden and
 * shown again, while content() swaps the content when the date text changes and hands the new
 * object to the existing window. If the environment supplies a floating presenter, it takes over
 * the floating form, and showing either form hides the other.
 */
#include "MenuBarPanelController.h"

#include "AppLanguage.h"
#include "HotkeyFeature.h"
#include "PanelWindowHints.h"

#include <QCursor>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

MenuBarPanelController::MenuBarPanelController(QQmlEngine *engine, MenuBarPanelEnvironment environment,
                                               QObject *parent)
    : QObject(parent), m_engine(engine), m_env(std::move(environment))
{
}

MenuBarPanelController::~MenuBarPanelController()
{
    // The caller owns what a QML component creates, so the window is deleted here. It goes before
    // the content, a child of this object that the base destructor deletes, so its bindings do not
    // outlive what they read.
    delete m_window;
}

QList<MenuBarTool> MenuBarPanelController::tools()
{
    QList<MenuBarTool> list;
    for (const HotkeyFeature &feature : HotkeyFeature::all()) {
        const auto action = feature.action();
        // A desk tool whose code is not in this build has nothing to open.
        if (!action)
            continue;
        const auto combo = feature.combo();
        // No combination becomes an empty text, which the content shows as 未设置.
        list.append({feature.id, feature.icon, feature.title, feature.isEnabled(),
                     combo ? combo->display() : QString(), action});
    }
    return list;
}

MenuBarContent *MenuBarPanelController::content()
{
    const Day today = Day::fromLocal(QDateTime::currentDateTime());
    // Compares the shown text and not the day itself, so a language switch that alters the date
    // text also brings new content.
    if (m_content && m_content->todayText() == today.shortText(currentLanguage()))
        return m_content;
    MenuBarEnvironment env;
    env.selfPersonId = m_env.selfPersonId;
    env.holidays = m_env.holidays;
    env.planRows = m_env.planRows;
    env.tools = &MenuBarPanelController::tools;
    env.showMainWindow = m_env.showMainWindow;
    env.openSettings = m_env.openSettings;
    env.quit = m_env.quit;
    // Row actions keep copies of the close hook, so it must cope with a controller that is already
    // gone.
    QPointer<MenuBarPanelController> self = this;
    env.close = [self](bool restoreFocus) {
        if (self)
            self->hidePanel(restoreFocus);
    };
    MenuBarContent *old = m_content;
    m_content = new MenuBarContent(m_env.store, m_env.navigator, std::move(env), today, this);
    if (m_window)
        m_window->setProperty("content", QVariant::fromValue<QObject *>(m_content));
    // The window already points to the new object by now. Deletion waits for the event loop, as
    // the call may come from a handler of the old one.
    if (old)
        old->deleteLater();
    return m_content;
}

QQuickWindow *MenuBarPanelController::ensureWindow()
{
    if (m_window)
        return m_window;
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Ondrava/Shell/MenuBarPanel.qml")));
    // The content is set as an initial property, so it is there when the window's bindings first
    // run.
    QObject *object =
        component.createWithInitialProperties({{QStringLiteral("content"), QVariant::fromValue<QObject *>(content())}});
    m_window = qobject_cast<QQuickWindow *>(object);
    // A failed load leaves no window: the callers return without showing anything, and the next
    // call tries again.
    if (!m_window) {
        qWarning("tray panel: %s", qPrintable(component.errorString()));
        delete object;
    }
    return m_window;
}

bool MenuBarPanelController::panelVisible() const
{
    return (m_window && m_window->isVisible()) || (m_env.floating && m_env.floating->visible());
}

void MenuBarPanelController::hidePanel(bool restoreFocus)
{
    // The window manager gives the focus back to the window that had it before.
    if (m_window)
        m_window->hide();
    if (m_env.floating)
        m_env.floating->hide(restoreFocus);
}

std::optional<QRect> MenuBarPanelController::trayGeometry() const
{
    return m_env.trayGeometry ? m_env.trayGeometry() : std::nullopt;
}

QList<QRect> MenuBarPanelController::screens() const
{
    QList<QRect> list;
    for (QScreen *screen : QGuiApplication::screens())
        list << screen->geometry();
    return list;
}

void MenuBarPanelController::showAt(const QPoint &position)
{
    QQuickWindow *window = ensureWindow();
    if (!window)
        return;
    // Each showing starts with no chosen row and fresh hotkey texts.
    content()->appeared();
    // Set before show(), so that the panel does not appear at its former place first.
    window->setPosition(position);
    // A popup of the tray, not a window of the task bar.
    markAsPanelWindow(window);
    window->show();
    // Before the first show() the native window may not exist yet, so the marking is repeated once
    // it does.
    markAsPanelWindow(window);
    window->requestActivate();
}

void MenuBarPanelController::showPanelAtTray(const QRect &tray)
{
    // No focus is given back here, since the panel asks for it next.
    if (m_env.floating)
        m_env.floating->hide(false);
    // Brings the content up to today before the window's size is read, as the size may depend on
    // it.
    content();
    QQuickWindow *window = ensureWindow();
    if (!window)
        return;
    QScreen *screen = QGuiApplication::screenAt(tray.center());
    // If no screen holds the tray's centre, the tray rectangle itself serves as the area.
    const QRect area = screen ? screen->availableGeometry() : tray;
    showAt(MenuBarToggle::panelPosition(tray, window->size(), area));
}

void MenuBarPanelController::showPanelFloating()
{
    if (m_env.floating) {
        if (m_window)
            m_window->hide();
        // Each showing starts with no chosen row and fresh hotkey texts.
        content()->appeared();
        m_env.floating->show(content());
        return;
    }
    content();
    QQuickWindow *window = ensureWindow();
    if (!window)
        return;
    QScreen *screen = QGuiApplication::screenAt(QCursor::pos());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : QRect(0, 0, 1280, 800);
    // Leaves 40 pixels free and stops at 640: a height of 600 gives 560, one of 1080 gives 640. It
    // is set before the size is read for the position.
    window->setProperty("maxHeight", std::min(area.height() - 40, 640));
    showAt(MenuBarToggle::floatingPosition(window->size(), area));
}
