#pragma once

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <optional>

class AppWindowRequests;
class QQuickWindow;

// Launch set-up of the services that belong to no window, and the application's main window,
// brought forward from anywhere through here.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    // `windows`: told whenever the main window comes on screen or leaves it.
    explicit AppDelegate(AppWindowRequests &windows, QObject *parent = nullptr);

    // Runs once the application object has built its graph and windows.
    void applicationDidFinishLaunching();
    // How long after launch the main window is opened when nothing is visible. Nothing restores
    // windows at launch on this desktop, so it opens as soon as the event loop runs.
    static constexpr int ShowMainWindowDelayMs = 0;

    // The window "main", once the application object has created it.
    QQuickWindow *mainWindow() const;
    void setMainWindow(QQuickWindow *window);
    // Floating panels are separate windows and never count.
    bool hasVisibleMainWindow() const;
    void showMainWindow() const;

private:
    AppWindowRequests &m_windows;
    QPointer<QQuickWindow> m_window;
    QMetaObject::Connection m_watch;
};

// Registers (true) or removes (false) the program's start at login; an error text on failure.
std::optional<QString> setLaunchAtLogin(bool enabled);

