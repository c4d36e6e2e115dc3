#include "PlanBusy.h"

#include <QPointer>
#include <QTimer>

PlanBusy::PlanBusy(QObject *parent) : QObject(parent) {}

void PlanBusy::setOn(bool on)
{
    if (m_on == on)
        return;
    m_on = on;
    emit onChanged();
}

void PlanBusy::run(const std::function<void()> &action)
{
    if (m_on)
        return;
    setOn(true);
    // Cleared even when the action throws; a screen closed meanwhile takes the timer with it.
    QTimer::singleShot(settleMs, Qt::PreciseTimer, this, [self = QPointer<PlanBusy>(this)] {
        if (self)
            self->setOn(false);
    });
    if (action)
        action();
}
