#pragma once

#include <QObject>
#include <QPointer>
#include <QPropertyAnimation>
#include <QQuickWindow>

#include <functional>

// Fades a floating window in and out (its content, which every platform can fade; the window
// is transparent around it). A fade-in cancels a fade-out still under way together with
// its pending end step, so a panel shown again during its fade-out never vanishes afterwards.
class PanelFade : public QObject
{
    Q_OBJECT
public:
    explicit PanelFade(QQuickWindow *window);

    // Shows the window (when hidden, from opacity 0) and brings the opacity to 1.
    void fadeIn(int milliseconds);
    // Brings the opacity to 0, then hides the window, restores its opacity and runs `done`.
    void fadeOut(int milliseconds, std::function<void()> done = {});
    bool fadingOut() const { return m_fadingOut; }

private:
    QPointer<QQuickWindow> m_window;
    QPropertyAnimation m_animation;
    // Raised by every fade, so the end step of a superseded fade-out finds it stale.
    quint64 m_generation = 0;
    bool m_fadingOut = false;
};
