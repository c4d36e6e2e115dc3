#pragma once

#include <QObject>
#include <QPointer>

class PermissionsMonitor;
class QQmlEngine;
#include <QQuickWindow>

// The application's permissions window: made on first show, hidden when closed and
// shown again on the next call.
class PermissionsWindow : public QObject
{
    Q_OBJECT
public:
    PermissionsWindow(QQmlEngine *engine, PermissionsMonitor *monitor, QObject *parent = nullptr);
    ~PermissionsWindow() override;

    Q_INVOKABLE void show();
    QQuickWindow *window() const { return m_window; }

private:
    QQmlEngine *m_engine;
    PermissionsMonitor *m_monitor;
    QPointer<QQuickWindow> m_window;
};
