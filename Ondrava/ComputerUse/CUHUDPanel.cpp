/*
 * Shows the progress of a computer-use session in a small window at the right edge of the primary
 * screen. show() takes over the session, connects its signals, starts the one-second clock and
 * creates the window when there is none yet. The text getters read the session afresh on each
 * call, while stateChanged and tick announce that their answers may differ. hide() stops both
 * timers but keeps window and session for later.
 */
#include "CUHUDPanel.h"

#include "AppLanguage.h"
#include "PanelWindowHints.h"

#include <QCoro/QCoroTimer>
#include <QGuiApplication>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QScreen>

CUHUDPanel::CUHUDPanel(QQmlEngine *engine, const Clock &clock, QObject *parent)
    : QObject(parent), m_engine(engine), m_wallClock(clock)
{
    // Asked anew at each placing, so a change of primary screen or of its free area is followed.
    m_area = []() -> std::optional<QRect> {
        if (const QScreen *screen = QGuiApplication::primaryScreen())
            return screen->availableGeometry();
        return std::nullopt;
    };
    m_hideTimer.setSingleShot(true);
    connect(&m_hideTimer, &QTimer::timeout, this, &CUHUDPanel::hide);
    // Ticks once a second, so the elapsed time moves on even while the session reports nothing.
    m_clock.setInterval(1000);
    connect(&m_clock, &QTimer::timeout, this, &CUHUDPanel::tick);
}

CUHUDPanel::~CUHUDPanel() = default;

std::optional<QRect> CUHUDPanel::area() const
{
    return m_area ? m_area() : std::nullopt;
}

// Creates the window once. If that fails, m_window stays null and the next show() tries again.
void CUHUDPanel::ensureWindow()
{
    if (m_window)
        return;
    // Without an engine from outside the panel makes and owns one, which needs the resource import
    // path to find the QML modules.
    if (!m_engine) {
        m_ownEngine = std::make_unique<QQmlEngine>();
        m_ownEngine->addImportPath(QStringLiteral("qrc:/"));
        m_engine = m_ownEngine.get();
    }
    QQmlComponent component(m_engine, QUrl(QStringLiteral("qrc:/Ondrava/ComputerUse/CUHUDWindow.qml")));
    // Passed as an initial property, so the window's bindings have the panel from the start.
    QObject *created = component.createWithInitialProperties({{QStringLiteral("hud"), QVariant::fromValue(this)}});
    auto *window = qobject_cast<QQuickWindow *>(created);
    if (!window) {
        qWarning("CUHUDPanel: %s", qPrintable(component.errorString()));
        // The root object may exist without being a window; it belongs to this function, and
        // deleting null does nothing.
        delete created;
        return;
    }
    // Above every window, never taking the keyboard from the application being driven.
    window->setFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    window->setObjectName(QStringLiteral("cu-hud-panel"));
    m_window.reset(window);
}

void CUHUDPanel::show(std::shared_ptr<ComputerUseSession> session)
{
    // A hide still pending from an earlier session would otherwise close the panel that is now
    // shown.
    m_hideTimer.stop();
    // Must come before m_session is replaced, or the former session would go on driving this
    // panel.
    if (m_session)
        disconnect(m_session.get(), nullptr, this, nullptr);
    m_session = std::move(session);
    if (m_session) {
        for (auto signal : {&ComputerUseSession::phaseChanged, &ComputerUseSession::actionsChanged,
                            &ComputerUseSession::targetNameChanged, &ComputerUseSession::thumbnailChanged})
            connect(m_session.get(), signal, this, &CUHUDPanel::stateChanged);
        connect(m_session.get(), &ComputerUseSession::stepsChanged, this, &CUHUDPanel::tick);
        // The end of the session stops only the clock; the panel stays up with the outcome until
        // it is hidden.
        connect(m_session.get(), &ComputerUseSession::phaseChanged, this, [this] {
            if (!running())
                m_clock.stop();
        });
    }
    emit sessionChanged();
    emit stateChanged();
    emit tick();
    m_clock.start();
    // Works out m_geometry before the window may exist, for setGeometry() below. Each show starts
    // at the top.
    place(false);
    ensureWindow();
    if (m_window) {
        m_window->setGeometry(m_geometry);
        markAsPanelWindow(m_window.get());
        m_window->show();
    }
    m_visible = true;
}

void CUHUDPanel::hide()
{
    m_hideTimer.stop();
    m_clock.stop();
    if (m_window)
        m_window->hide();
    m_visible = false;
}

// A new call replaces the pending one. The clamp keeps the milliseconds within int, at most
// 3,600,000; a negative time counts as 0, and 2.5 gives 2500.
void CUHUDPanel::hideLater(double seconds)
{
    m_hideTimer.stop();
    m_hideTimer.start(int(std::clamp(seconds, 0.0, 3600.0) * 1000));
}

void CUHUDPanel::place(bool bottom)
{
    const auto available = area();
    if (!available)
        return;
    // Keeps 16 pixels from the edges. In a free area 1920 wide starting at 0, x is 1904 less the
    // panel's width.
    const int x = available->x() + available->width() - width - 16;
    const int y = bottom ? available->y() + available->height() - height - 16 : available->y() + 16;
    m_geometry = QRect(x, y, width, height);
    if (m_window)
        m_window->setGeometry(m_geometry);
}

QCoro::Task<void> CUHUDPanel::moveAway(QPointF point)
{
    if (!m_visible)
        co_return;
    const auto available = area();
    if (!available)
        co_return;
    // Moves only for a point on the panel or less than about 8 pixels from it.
    if (!QRectF(m_geometry).adjusted(-8, -8, 8, 8).contains(point))
        co_return;
    // A panel in the upper half goes to the bottom, one in the lower half to the top.
    place(m_geometry.center().y() < available->center().y());
    // Whoever awaits this goes on 120 ms after the move, which leaves the window system time to
    // carry it out.
    co_await QCoro::sleepFor(std::chrono::milliseconds(120));
}

void CUHUDPanel::stopFromPanel()
{
    if (m_session)
        m_session->stopFromPanel();
}

bool CUHUDPanel::running() const
{
    return m_session && m_session->phase().isRunning();
}

QString CUHUDPanel::headline() const
{
    return running() ? localizedText(QStringLiteral("岚朵正在代办")) : localizedText(QStringLiteral("代办结束"));
}

// An ended phase decides the text by itself. While running, the newest action still running comes
// first, then the last action in the list, then the preparing text.
QString CUHUDPanel::statusLine() const
{
    using Kind = ComputerUseSession::Phase::Kind;
    if (!m_session)
        return localizedText(QStringLiteral("正在准备…"));
    switch (m_session->phase().kind) {
    case Kind::completed: return localizedText(QStringLiteral("已完成"));
    case Kind::handedBack: return localizedText(QStringLiteral("交给你了"));
    case Kind::stopped: return localizedText(QStringLiteral("已停止"));
    case Kind::failed: return localizedText(QStringLiteral("没有完成"));
    case Kind::running: break;
    }
    const auto &actions = m_session->actions();
    for (auto it = actions.crbegin(); it != actions.crend(); ++it)
        if (it->state == ComputerUseSession::Action::State::running)
            return it->text;
    if (!actions.isEmpty())
        return actions.last().text;
    return localizedText(QStringLiteral("正在准备…"));
}

QString CUHUDPanel::phaseSymbol() const
{
    using Kind = ComputerUseSession::Phase::Kind;
    // No session counts as running, so the panel shows the running symbol while things are being
    // prepared.
    switch (m_session ? m_session->phase().kind : Kind::running) {
    case Kind::completed: return QStringLiteral("checkmark.circle.fill");
    case Kind::handedBack: return QStringLiteral("hand.raised.fill");
    case Kind::stopped: return QStringLiteral("stop.circle.fill");
    case Kind::failed: return QStringLiteral("exclamationmark.triangle.fill");
    case Kind::running: break;
    }
    return QStringLiteral("sparkles");
}

QString CUHUDPanel::phaseTone() const
{
    using Kind = ComputerUseSession::Phase::Kind;
    switch (m_session ? m_session->phase().kind : Kind::running) {
    case Kind::handedBack: return QStringLiteral("warning");
    case Kind::stopped: return QStringLiteral("secondary");
    case Kind::failed: return QStringLiteral("danger");
    // Completed and running share the accent tone.
    default: break;
    }
    return QStringLiteral("accent");
}

QString CUHUDPanel::stepLine() const
{
    if (!m_session)
        return {};
    // Measured against the clock handed to the constructor; m_clock is only the timer that ticks.
    const double seconds = double(m_session->startedAt().msecsTo(m_wallClock.now())) / 1000.0;
    return localizedFormat(QStringLiteral("第 %lld 步 · %@"), {qint64(m_session->steps()), formatElapsed(seconds)});
}

QString CUHUDPanel::targetLine() const
{
    if (!m_session || m_session->targetName().isEmpty())
        return {};
    return localizedFormat(QStringLiteral("在「%@」里"), {m_session->targetName()});
}

QVariantList CUHUDPanel::recentActions() const
{
    if (!m_session)
        return {};
    const QVariantList rows = m_session->actionRows();
    // Keeps the last five rows: of 8 it skips 3, and with fewer than five the start stays at 0.
    return rows.mid(std::max<qsizetype>(0, rows.size() - 5));
}
