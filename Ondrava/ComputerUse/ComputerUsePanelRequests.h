#pragma once

#include <QObject>
#include <QPointF>

#include <qcoro/qcorotask.h>

#include <functional>
#include <memory>

class ComputerUseSession;

// What a computer-use run asks of its heads-up panel. The container makes it with the tools; the
// window side, made later, answers with the panel. While nobody listens nothing shows.
class ComputerUsePanelRequests : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void show(std::shared_ptr<ComputerUseSession> session) { emit showRequested(std::move(session)); }
    void hideLater(double seconds) { emit hideLaterRequested(seconds); }
    // The panel out of the way of a click at `point`; done once the move shows, at once without a panel.
    QCoro::Task<void> moveAway(QPointF point);

signals:
    void showRequested(std::shared_ptr<ComputerUseSession> session);
    void hideLaterRequested(double seconds);
    // `moved` runs once, when the panel is out of the way.
    void moveAwayRequested(QPointF point, const std::function<void()> &moved);
};
