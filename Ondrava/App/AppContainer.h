#pragma once

#include <QObject>

#include <qcoro/qcorotask.h>

#include <functional>

// Builds and owns every long-lived service of the application, in one place and in the
// order they depend on each other. Screens reach the services through it.
class AppContainer : public QObject
{
    Q_OBJECT

public:
    AppContainer();
    ~AppContainer() override;

    // The container of the running application; set by the application object.
    static AppContainer *current;

    // Runs on every activation of the application.
    QCoro::Task<void> start();
    // Runs on the refresh timer.
    QCoro::Task<void> periodicRefresh();

    // Called by every writer of records after it wrote.
    void recordsChanged();

private:
    std::function<void()> m_recordsChanged = [] {};
};
