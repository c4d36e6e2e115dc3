/*
 * Tracks the application's one main window through a guarded pointer, reports to the window
 * requests object whether it is on screen, and brings it up at launch or on request when it is
 * hidden.
 */
#include "AppDelegate.h"

#include "AppContainer.h"
#include "AppWindows.h"
#include "DesktopEntry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

AppDelegate::AppDelegate(AppWindowRequests &windows, QObject *parent)
    : QObject(parent), m_windows(windows)
{
    // The program keeps running in the tray with its hotkeys and panels.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::applicationDidFinishLaunching()
{
    QTimer::singleShot(ShowMainWindowDelayMs, this, [this] {
        if (!hasVisibleMainWindow())
            showMainWindow();
    });
}

QQuickWindow *AppDelegate::mainWindow() const
{
    return m_window;
}

void AppDelegate::setMainWindow(QQuickWindow *window)
{
    // The connection to the previous window goes first, or its visibility changes would keep
    // reporting. A null window leaves no connection and is reported as not shown.
    disconnect(m_watch);
    m_window = window;
    if (window)
        m_watch = connect(window, &QWindow::visibilityChanged, this,
                          [this] { m_windows.setMainWindowShown(hasVisibleMainWindow()); });
    m_windows.setMainWindowShown(hasVisibleMainWindow());
}

bool AppDelegate::hasVisibleMainWindow() const
{
    QQuickWindow *window = m_window;
    return window && window->isVisible() && window->visibility() != QWindow::Minimized;
}

void AppDelegate::showMainWindow() const
{
    QQuickWindow *window = m_window;
    if (!window)
        return;
    // Only a hidden or minimized window is restored; showNormal on a maximized one would shrink
    // it.
    if (window->visibility() == QWindow::Minimized || !window->isVisible())
        window->showNormal();
    window->raise();
    window->requestActivate();
}

std::optional<QString> setLaunchAtLogin(bool enabled)
{
    return DesktopEntry::setAutostart(enabled, QCoreApplication::applicationFilePath());
}
