#pragma once

#include <QObject>

#include <functional>

// The busy flag the plan screens share: an action cannot start twice, and the flag stays on
// for 400 ms after each accepted action so that the busy state is seen.
class PlanBusy : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool on READ isOn WRITE setOn NOTIFY onChanged)

public:
    static constexpr int settleMs = 400;

    explicit PlanBusy(QObject *parent = nullptr);

    bool isOn() const { return m_on; }
    void setOn(bool on);
    // Runs the action unless one is running or just ran; the action reports its own failure.
    void run(const std::function<void()> &action);

signals:
    void onChanged();

private:
    bool m_on = false;
};
