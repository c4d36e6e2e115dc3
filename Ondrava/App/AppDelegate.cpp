#include "AppDelegate.h"

#include "AppContainer.h"
#include "DesktopEntry.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QQuickWindow>
#include <QTimer>

namespace {
QPointer<QQuickWindow> &mainWindowRef()
{
    static QPointer<QQuickWindow> window;
    return window;
}
} // namespace

QQuickWindow *mainWindow()
{
    return mainWindowRef();
}

void setMainWindow(QQuickWindow *window)
{
    mainWindowRef() = window;
}

AppDelegate::AppDelegate(QObject *parent)
    : QObject(parent)
{
    // The program keeps running in the tray with its hotkeys and panels.
    QGuiApplication::setQuitOnLastWindowClosed(false);
}

void AppDelegate::applicationDidFinishLaunching()
{
    QTimer::singleShot(ShowMainWindowDelayMs, this, [] {
        if (!hasVisibleMainWindow())
            showMainWindow();
    });
}

bool hasVisibleMainWindow()
{
    // Floating panels are separate windows and never count.
    QQuickWindow *window = mainWindow();
    return window && window->isVisible() && window->visibility() != QWindow::Minimized;
}

void showMainWindow()
{
    QQuickWindow *window = mainWindow();
    if (!window)
        return;
    if (window->visibility() == QWindow::Minimized || !window->isVisible())
        window->showNormal();
    window->raise();
    window->requestActivate();
}

std::optional<QString> setLaunchAtLogin(bool enabled)
{
    return DesktopEntry::setAutostart(enabled, QCoreApplication::applicationFilePath());
}
