#include "MiniHUD.h"

#include "AssistPanel.h"
#include "FloatingPanel.h"
#include "PanelFade.h"
#include "PanelWindowHints.h"

#include <QPointer>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>
#include <QTimer>
#include <QtMath>

namespace {

struct HUD
{
    QPointer<QQuickWindow> window;
    QPointer<QQuickItem> view;
    PanelFade *fade = nullptr;
    QTimer *hideTimer = nullptr;
};

HUD &hud()
{
    static HUD instance;
    return instance;
}

bool ensurePanel()
{
    HUD &h = hud();
    if (h.window && h.view)
        return true;
    if (!h.window) {
        h.window = new QQuickWindow;
        h.window->setObjectName(QStringLiteral("mini-hud"));
        h.window->setFlags(Qt::ToolTip | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint
                           | Qt::WindowDoesNotAcceptFocus | Qt::WindowTransparentForInput);
        h.window->setColor(Qt::transparent);
        QObject::connect(qApp, &QCoreApplication::aboutToQuit, h.window, &QObject::deleteLater);
        h.fade = new PanelFade(h.window);
        h.hideTimer = new QTimer(h.window);
        h.hideTimer->setSingleShot(true);
        QObject::connect(h.hideTimer, &QTimer::timeout, h.fade, [] { hud().fade->fadeOut(250); });
    }
    h.view = createPanelView(QUrl(QStringLiteral("qrc:/Ondrava/QuickAsk/MiniHUDView.qml")), {}, h.window);
    if (!h.view)
        return false;
    h.view->setParentItem(h.window->contentItem());
    return true;
}

} // namespace

namespace MiniHUD {

QRect frameFor(QSize size, const QRect &available)
{
    const int x = available.x() + (available.width() - size.width()) / 2;
    const int y = available.y() + available.height() - 90 - size.height();
    return {QPoint(x, y), size};
}

void show(const QString &text, const QString &symbol, double seconds)
{
    if (!ensurePanel())
        return;
    HUD &h = hud();
    h.view->setProperty("text", text);
    h.view->setProperty("icon", symbol);
    const QSize size(qCeil(h.view->implicitWidth()), qCeil(h.view->implicitHeight()));
    QScreen *screen = screenUnderMouse();
    if (!screen)
        return;
    h.view->setSize(size);
    h.window->setGeometry(frameFor(size, screen->availableGeometry()));
    markAsPanelWindow(h.window);
    h.fade->fadeIn(150);
    // The newest message's time alone decides when it goes.
    h.hideTimer->start(std::max(0, int(seconds * 1000)));
}

QQuickWindow *panel()
{
    return hud().window;
}

} // namespace MiniHUD
