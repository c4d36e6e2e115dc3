#pragma once

#include <QObject>
#include <QStringList>

#include <optional>

class QQuickWindow;

// Launch set-up of the services that belong to no window, and bringing the main window
// forward from anywhere.
class AppDelegate : public QObject
{
    Q_OBJECT

public:
    explicit AppDelegate(QObject *parent = nullptr);

    // Runs once the application object has built its graph and windows.
    void applicationDidFinishLaunching();
    // How long after launch the main window is opened when nothing is visible. Nothing restores
    // windows at launch on this desktop, so it opens as soon as the event loop runs.
    static constexpr int ShowMainWindowDelayMs = 0;
};

// The window "main", once the application object has created it.
QQuickWindow *mainWindow();
void setMainWindow(QQuickWindow *window);

bool hasVisibleMainWindow();
void showMainWindow();

// Registers (true) or removes (false) the program's start at login; an error text on failure.
std::optional<QString> setLaunchAtLogin(bool enabled);

