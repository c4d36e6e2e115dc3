/*
 * Creates the permissions window from QML on the first call and brings that same window forward on
 * later ones, with its visibility starting and stopping the monitor.
 */
#include "PermissionsWindow.h"

#include "DesktopPermissions.h"

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QScreen>

PermissionsWindow::PermissionsWindow(QQmlEngine *engine, PermissionsMonitor *monitor, QObject *parent)
    : QObject(parent), m_engine(engine), m_monitor(monitor)
{
}

PermissionsWindow::~PermissionsWindow()
{
    // The window is created without a parent, so it is freed here; the QPointer is null if it has
    // already gone.
    delete m_window;
}

void PermissionsWindow::show()
{
    if (!m_window) {
        QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Ondrava/Shell/PermissionsWindow.qml")));
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("monitor"), QVariant::fromValue<QObject *>(m_monitor)}});
        m_window = qobject_cast<QQuickWindow *>(object);
        // A failed load leaves m_window null, so the next call tries again.
        if (!m_window) {
            qWarning("permissions window: %s", qPrintable(component.errorString()));
            delete object;
            return;
        }
        // The monitor polls only while the window is on screen.
        connect(m_window, &QWindow::visibleChanged, m_monitor, [monitor = m_monitor](bool visible) {
            visible ? monitor->start() : monitor->stop();
        });
        const QRect screen = m_window->screen() ? m_window->screen()->availableGeometry() : QRect();
        if (screen.isValid())
            m_window->setPosition(screen.center() - QPoint(m_window->width() / 2, m_window->height() / 2));
    }
    // Comes after the connection above, so that the first showing starts the monitor too.
    m_window->show();
    m_window->requestActivate();
}
