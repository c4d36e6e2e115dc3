#pragma once

#include <QObject>
#include <QPointer>

class MacPermissionsMonitor;
class QQmlEngine;
#include <QQuickWindow>

// The one permissions window of the process: made on first show, hidden when closed and
// shown again on the next call.
class MacPermissionsWindow : public QObject
{
    Q_OBJECT
public:
    MacPermissionsWindow(QQmlEngine *engine, MacPermissionsMonitor *monitor, QObject *parent = nullptr);
    ~MacPermissionsWindow() override;

    Q_INVOKABLE void show();
    QQuickWindow *window() const { return m_window; }

    // The instance the application registered, if any.
    static MacPermissionsWindow *shared();
    static void setShared(MacPermissionsWindow *window);

private:
    QQmlEngine *m_engine;
    MacPermissionsMonitor *m_monitor;
    QPointer<QQuickWindow> m_window;
};

// Brings the permissions window to the front (called by the desk panels that need a permission).
void showMacPermissionsWindow();
