#include "PanelFade.h"

#include <QQuickItem>
#include <QTimer>

PanelFade::PanelFade(QQuickWindow *window) : QObject(window), m_window(window)
{
    m_animation.setTargetObject(window->contentItem());
    m_animation.setPropertyName("opacity");
}

void PanelFade::fadeIn(int milliseconds)
{
    if (!m_window)
        return;
    ++m_generation;
    m_fadingOut = false;
    m_animation.stop();
    QObject::disconnect(&m_animation, &QPropertyAnimation::finished, this, nullptr);
    if (!m_window->isVisible())
        m_window->contentItem()->setOpacity(0);
    m_window->show();
    m_animation.setStartValue(m_window->contentItem()->opacity());
    m_animation.setEndValue(1.0);
    m_animation.setDuration(milliseconds);
    m_animation.start();
}

void PanelFade::fadeOut(int milliseconds, std::function<void()> done)
{
    if (!m_window)
        return;
    const quint64 generation = ++m_generation;
    m_fadingOut = true;
    m_animation.stop();
    QObject::disconnect(&m_animation, &QPropertyAnimation::finished, this, nullptr);
    m_animation.setStartValue(m_window->contentItem()->opacity());
    m_animation.setEndValue(0.0);
    m_animation.setDuration(milliseconds);
    connect(&m_animation, &QPropertyAnimation::finished, this, [this, generation, done = std::move(done)] {
        // The window goes out in a later step of the event loop, which may find a newer fade.
        QTimer::singleShot(0, this, [this, generation, done] {
            if (generation != m_generation || !m_window)
                return;
            m_fadingOut = false;
            m_window->hide();
            m_window->contentItem()->setOpacity(1);
            if (done)
                done();
        });
    });
    m_animation.start();
}
