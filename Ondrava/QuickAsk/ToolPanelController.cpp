/*
 * Shows, places, fades and closes one tool's floating panel, with an optional dim layer beneath
 * it. show() sends the other tools' panels away, notes the foreign window in front, then places
 * and activates its own panel; close() fades it out and may activate the noted window again. A
 * panel that is fading out already counts as closed, so it can be shown again before the fade
 * ends. Escape, a view's close request, a click on the dim layer, a desktop switch and lost
 * activation can all lead to close().
 */
#include "ToolPanelController.h"

#include "ToolPanels.h"

#include "AmbientMotion.h"
#include "AppWindows.h"
#include "AssistPanel.h"
#include "FloatingPanel.h"
#include "PanelFade.h"
#include "PanelWindowHints.h"
#include "ToolPanel.h"
#include "WindowActivation.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QMetaMethod>
#include <QScreen>
#include <QTimer>
#include <QtMath>

namespace {

// Tool panels and the dim layer carry Qt::Tool, so the type test passes over them. close() asks
// this only when the environment names no AppWindows.
bool anyOrdinaryWindowVisible()
{
    for (QWindow *window : QGuiApplication::topLevelWindows()) {
        const Qt::WindowType type = window->type();
        if (window->isVisible() && (type == Qt::Window || type == Qt::Dialog))
            return true;
    }
    return false;
}

bool isPanelOwnWindow(quint64 id)
{
    for (QWindow *window : QGuiApplication::allWindows()) {
        // winId() would create a native window where none exists yet; testing handle() first keeps
        // this a pure lookup.
        if (window->handle() && quint64(window->winId()) == id)
            return true;
    }
    return false;
}

} // namespace

ToolPanelController::ToolPanelController(Spec spec, ToolPanels &panels, QObject *parent)
    : QObject(parent), m_spec(std::move(spec)), m_panels(panels)
{
}

// Both windows are made without a parent, so they are deleted here; a QPointer whose window has
// already gone is null, and deleting that does nothing.
ToolPanelController::~ToolPanelController()
{
    delete m_panel;
    delete m_dim;
}

void ToolPanelController::setContent(ToolPanelContent content)
{
    m_content = std::move(content);
}

ToolPanel *ToolPanelController::panel() const
{
    return m_panel;
}

void ToolPanelController::showDim(const QRect &screen)
{
    if (!m_dim) {
        m_dim = new FloatingPanel();
        m_dim->setObjectName(QStringLiteral("tool-panel-dim-") + m_spec.id);
        // Never takes the keyboard: the panel above it keeps it.
        m_dim->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
        QQuickItem *view = createPanelView(QUrl(QStringLiteral("qrc:/Ondrava/QuickAsk/ScreenDim.qml")), {}, m_dim);
        if (view) {
            // Connected by name because the signal belongs to a QML type that is known only at run
            // time.
            connect(view, SIGNAL(clicked()), this, SLOT(closeAndHandBack()));
            m_dim->setView(view);
        }
        m_dimFade = new PanelFade(m_dim);
        m_desktopWatch = new QTimer(this);
        m_desktopWatch->setInterval(250);
        connect(m_desktopWatch, &QTimer::timeout, this, &ToolPanelController::checkDesktop);
    }
    m_dim->setGeometry(screen);
    markAsPanelWindow(m_dim);
    m_dimFade->fadeIn(180);
    markAsPanelWindow(m_dim);
    WindowActivation *activation = m_panels.environment().activation;
    // When the desktop can't be read the watch does not start, and a desktop switch then leaves
    // the panel open.
    m_desktop = activation ? activation->currentDesktop() : std::nullopt;
    if (m_desktop)
        m_desktopWatch->start();
}

// Only a dimming tool touches the shared motion switch. This also runs for panels that are already
// hidden, so the timer and the fade are checked before use.
void ToolPanelController::hideDim()
{
    // The backdrops move again as the cover starts to go.
    if (m_spec.dimsScreen)
        AmbientMotion::shared()->setSuspended(false);
    if (m_desktopWatch)
        m_desktopWatch->stop();
    if (m_dim && m_dim->isVisible() && !m_dimFade->fadingOut())
        m_dimFade->fadeOut(120);
}

void ToolPanelController::checkDesktop()
{
    WindowActivation *activation = m_panels.environment().activation;
    const auto desktop = activation ? activation->currentDesktop() : std::nullopt;
    // A failed reading is not taken for a switch. The focus is not handed back, so the window
    // noted earlier is not activated after the user has moved to another desktop.
    if (desktop && m_desktop && *desktop != *m_desktop)
        close(false);
}

bool ToolPanelController::isVisible() const
{
    // m_fade is made together with the panel, so it may be read only once m_panel is known to
    // exist.
    return m_panel && m_panel->isVisible() && !m_fade->fadingOut();
}

QRect ToolPanelController::frameFor(QSize size, const QRect &area, double bias)
{
    // A 680x520 panel with bias 0.18 in a 1920x1080 area at the origin has 280 of room above it: x
    // = 620, y = 280 - 50.4, rounded to 230. Bias 1 gives y = 0, the top edge.
    const double room = (area.height() - size.height()) / 2.0;
    const int x = area.x() + qRound((area.width() - size.width()) / 2.0);
    const int y = area.y() + qRound(room - bias * room);
    return {QPoint(x, y), size};
}

ToolPanel *ToolPanelController::makePanel()
{
    auto *panel = new ToolPanel(m_spec.id, m_spec.title);
    // The callback is stored on the panel, so it checks that the controller still lives before
    // using it.
    QPointer<ToolPanelController> self = this;
    panel->onCancel = [self] {
        if (!self)
            return;
        // Looked up at each key press, so a handler set after the panel was built still counts.
        // One that returns true has used the key, and the panel stays open.
        const auto handler = self->m_panels.escapeHandler(self->id());
        if (handler && handler())
            return;
        self->close(true);
    };
    m_fade = new PanelFade(panel);
    connect(panel, &QWindow::activeChanged, this, &ToolPanelController::onActiveChanged);
    connect(panel, &QWindow::visibleChanged, this, &ToolPanelController::visibleChanged);

    QQuickItem *view = nullptr;
    if (hasContent()) {
        QVariantMap properties = m_content.properties ? m_content.properties() : QVariantMap();
        // Inserted last, so it overrides a `floating` value supplied by the content.
        properties.insert(QStringLiteral("floating"), true);
        view = createPanelView(m_content.view, properties, panel);
    }
    // Covers both a tool without content and a view that could not be created.
    if (!view)
        view = createPanelView(QUrl(QStringLiteral("qrc:/Ondrava/QuickAsk/ToolPanelStarting.qml")), {}, panel);
    if (view) {
        // The signal is optional: a view that does not declare it yields -1 and is left
        // unconnected.
        const int signal = view->metaObject()->indexOfSignal("closeRequested()");
        if (signal >= 0) {
            const int slot = metaObject()->indexOfMethod("closeAndHandBack()");
            QMetaObject::connect(view, signal, this, slot);
        }
    }
    panel->setView(view);
    m_panel = panel;
    return panel;
}

void ToolPanelController::closeAndHandBack()
{
    close(true);
}

// Used when another tool opens: that panel takes the keyboard, so nothing is handed back.
// visibleChanged is emitted at once, and again through the fade's callback.
void ToolPanelController::fadeOutWithoutHandBack()
{
    hideDim();
    if (m_panel && m_panel->isVisible() && !m_fade->fadingOut())
        m_fade->fadeOut(120, [this] { emit visibleChanged(); });
    emit visibleChanged();
}

void ToolPanelController::show()
{
    // Must come before the dimming below: hideDim() on another dimming tool resumes the ambient
    // motion, which this panel then suspends at the end of show().
    for (ToolPanelController *other : m_panels.tools()) {
        if (other != this)
            other->fadeOutWithoutHandBack();
    }

    if (WindowActivation *activation = m_panels.environment().activation) {
        const auto front = activation->activeWindow();
        if (!front)
            m_previousWindow.reset();
        else if (front->pid != QCoreApplication::applicationPid() && !isPanelOwnWindow(front->window))
            m_previousWindow = front->window;
        // This program in front: the earlier window stays the one to hand back to.
    }

    ToolPanel *panel = m_panel ? m_panel.data() : makePanel();
    // A panel already on screen keeps its place; only a hidden or fading one moves to the mouse's
    // screen. With no screen found, it keeps its last geometry.
    if (!panel->isVisible() || m_fade->fadingOut()) {
        if (QScreen *screen = screenUnderMouse()) {
            const QRect area = screen->availableGeometry();
            // Under the panel: shown first, so the panel stacks above it.
            if (m_spec.dimsScreen)
                showDim(screen->geometry());
            QSize size = m_spec.size(area);
            if (m_spec.fitsContent && panel->view()) {
                // The content can only shrink the panel: under a limit of 640, an implicit height
                // of 412.3 gives 413, while 900 stays at 640. Zero means no usable height and is
                // ignored.
                const int fit = qCeil(panel->view()->implicitHeight());
                if (fit > 0)
                    size.setHeight(std::min(size.height(), fit));
            }
            panel->setGeometry(frameFor(size, area, m_spec.verticalBias));
        }
    }
    markAsPanelWindow(panel);
    m_fade->fadeIn(140);
    markAsPanelWindow(panel);
    // X11 gives the keyboard only to the active window, so every panel asks to be activated.
    panel->requestActivate();
    m_shownAt.start();
    // Nothing behind a panel that covers the screen needs to move.
    if (m_spec.dimsScreen)
        AmbientMotion::shared()->setSuspended(true);
    emit visibleChanged();
}

void ToolPanelController::close(bool restoreFocus)
{
    // A repeated call during the fade stops here, so the focus is handed back at most once per
    // showing.
    if (!m_panel || !m_panel->isVisible() || m_fade->fadingOut())
        return;
    hideDim();
    m_fade->fadeOut(120, [this] { emit visibleChanged(); });
    emit visibleChanged();
    if (!restoreFocus || !m_previousWindow)
        return;
    const ToolPanelDeps &env = m_panels.environment();
    // A panel that never took the activation on the original desktop leaves the application
    // in front where it was; an activating one only when no main window of this program shows.
    const bool mainWindowShown = env.windows ? env.windows->mainWindowShown() : anyOrdinaryWindowVisible();
    if (m_spec.activates && mainWindowShown)
        return;
    // The noted window may have been closed while the panel was open.
    if (env.activation && env.activation->windowExists(*m_previousWindow))
        env.activation->activate(*m_previousWindow);
}

void ToolPanelController::toggle()
{
    if (isVisible())
        close(true);
    else
        show();
}

void ToolPanelController::onActiveChanged()
{
    if (!m_panel || m_panel->isActive() || !m_spec.closesOnDeactivate || !isVisible())
        return;
    // Activation lost within the first 500 ms of a showing is ignored and not checked again later.
    // After that the user has gone elsewhere, so close(false) leaves the focus where they put it.
    if (m_shownAt.isValid() && m_shownAt.elapsed() > 500)
        close(false);
}

