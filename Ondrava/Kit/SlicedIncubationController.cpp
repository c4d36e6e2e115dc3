#include "SlicedIncubationController.h"

#include <QQmlEngine>

SlicedIncubationController::SlicedIncubationController(QObject *parent)
    : QObject(parent)
{
    m_turn.setInterval(0);
    connect(&m_turn, &QTimer::timeout, this, [this] {
        incubateFor(sliceMs);
        if (incubatingObjectCount() == 0)
            m_turn.stop();
    });
}

void SlicedIncubationController::install(QQmlEngine &engine)
{
    if (!engine.incubationController())
        engine.setIncubationController(new SlicedIncubationController(&engine));
}

void SlicedIncubationController::incubatingObjectCountChanged(int incubatingObjectCount)
{
    if (incubatingObjectCount > 0 && !m_turn.isActive())
        m_turn.start();
    else if (incubatingObjectCount == 0)
        m_turn.stop();
}
