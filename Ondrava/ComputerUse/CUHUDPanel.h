#pragma once

#include "Clock.h"
#include "ComputerUseSession.h"

#include <QObject>
#include <QPointer>
#include <QRect>
#include <QTimer>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class QQmlEngine;
class QQuickWindow;

// The heads-up panel of a computer-use session: a frameless window above all others that
// takes no focus, at the top right of the primary screen, showing what the agent does.
class CUHUDPanel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("owned by the application")
    Q_PROPERTY(ComputerUseSession *session READ session NOTIFY sessionChanged)
    Q_PROPERTY(bool running READ running NOTIFY stateChanged)
    Q_PROPERTY(QString headline READ headline NOTIFY stateChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY stateChanged)
    Q_PROPERTY(QString phaseSymbol READ phaseSymbol NOTIFY stateChanged)
    Q_PROPERTY(QString phaseTone READ phaseTone NOTIFY stateChanged)
    Q_PROPERTY(QString stepLine READ stepLine NOTIFY tick)
    Q_PROPERTY(QString targetLine READ targetLine NOTIFY stateChanged)
    Q_PROPERTY(QVariantList recentActions READ recentActions NOTIFY stateChanged)

public:
    static constexpr int width = 340;
    static constexpr int height = 312;

    // `now` gives the time the step line counts from (the wall clock by default).
    explicit CUHUDPanel(QQmlEngine *engine = nullptr, const Clock &clock = Clock::system(), QObject *parent = nullptr);
    ~CUHUDPanel() override;

    ComputerUseSession *session() const { return m_session.get(); }
    bool running() const;
    QString headline() const;
    QString statusLine() const;
    QString phaseSymbol() const;
    QString phaseTone() const;
    QString stepLine() const;
    QString targetLine() const;
    QVariantList recentActions() const;

    void show(std::shared_ptr<ComputerUseSession> session);
    Q_INVOKABLE void hide();
    void hideLater(double seconds);
    // Moves the panel to the other corner when the point lies on it (grown by 8), then waits
    // for the move to show.
    QCoro::Task<void> moveAway(QPointF point);
    void place(bool bottom);
    Q_INVOKABLE void stopFromPanel();

    bool hidePending() const { return m_hideTimer.isActive(); }
    // The panel's area: the primary screen's available area (tests put their own).
    void setArea(std::function<std::optional<QRect>()> area) { m_area = std::move(area); }

signals:
    void sessionChanged();
    void stateChanged();
    void tick();

private:
    void ensureWindow();
    std::optional<QRect> area() const;

    QPointer<QQmlEngine> m_engine;
    std::unique_ptr<QQmlEngine> m_ownEngine;
    const Clock &m_wallClock;
    std::function<std::optional<QRect>()> m_area;
    std::shared_ptr<ComputerUseSession> m_session;
    std::unique_ptr<QQuickWindow> m_window;
    QRect m_geometry{0, 0, width, height};
    bool m_visible = false;
    QTimer m_hideTimer;
    QTimer m_clock;
};
