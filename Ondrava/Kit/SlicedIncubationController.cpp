/*
 * Runs QML incubation from a zero-interval timer, one slice per timeout. The engine's count of
 * incubating objects starts and stops the timer, and each timeout asks currentSliceMs() anew, so a
 * ShortSlices holder takes effect from the next slice.
 */
#include "SlicedIncubationController.h"

#include <QQmlEngine>

SlicedIncubationController::SlicedIncubationController(QObject *parent)
    : QObject(parent)
{
    m_turn.setInterval(0);
    m_turn.setObjectName(QLatin1String(turnTimerName));
    // The count reaching nought stops the timer (incubatingObjectCountChanged).
    connect(&m_turn, &QTimer::timeout, this, [this] { incubateFor(currentSliceMs()); });
}

void SlicedIncubationController::install(QQmlEngine &engine)
{
    // The engine is also the parent, which deletes the controller with it.
    if (!engine.incubationController())
        engine.setIncubationController(new SlicedIncubationController(&engine));
}

void SlicedIncubationController::finish(QQmlEngine &engine, int ms)
{
    QQmlIncubationController *controller = engine.incubationController();
    if (controller && controller->incubatingObjectCount() > 0)
        controller->incubateFor(ms);
}

void SlicedIncubationController::incubatingObjectCountChanged(int incubatingObjectCount)
{
    if (incubatingObjectCount > 0 && !m_turn.isActive())
        m_turn.start();
    else if (incubatingObjectCount == 0)
        m_turn.stop();
}

SlicedIncubationController::ShortSlices::ShortSlices(QQmlEngine *engine)
{
    // m_controller is set only where a hold was counted, so the destructor takes back exactly what
    // was added. Holds are counted, so several holders may overlap.
    if (auto *controller = engine ? dynamic_cast<SlicedIncubationController *>(engine->incubationController()) : nullptr) {
        ++controller->m_shortHolds;
        m_controller = controller;
    }
}

SlicedIncubationController::ShortSlices::~ShortSlices()
{
    // The engine (and its controller) may have gone first.
    if (auto *controller = static_cast<SlicedIncubationController *>(m_controller.data()))
        --controller->m_shortHolds;
}
