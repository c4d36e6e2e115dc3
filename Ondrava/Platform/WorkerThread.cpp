#include "WorkerThread.h"

#include <QTimer>

WorkerThread::WorkerThread(const QString &name)
{
    m_thread.setObjectName(name);
    m_context.moveToThread(&m_thread);
    // Timers of work put off are stopped on their own thread, before its event loop goes.
    QObject::connect(
        &m_thread, &QThread::finished, &m_context,
        [this] { qDeleteAll(m_context.findChildren<QTimer *>(Qt::FindDirectChildrenOnly)); }, Qt::DirectConnection);
    m_thread.start();
}

WorkerThread::~WorkerThread()
{
    m_thread.quit();
    m_thread.wait();
}

void WorkerThread::post(std::function<void()> work)
{
    QMetaObject::invokeMethod(&m_context, std::move(work));
}

void WorkerThread::runLater(int delayMs, std::function<void()> work)
{
    auto *timer = new QTimer(&m_context);
    timer->setSingleShot(true);
    QObject::connect(timer, &QTimer::timeout, &m_context, [timer, work = std::move(work)] {
        timer->deleteLater();
        work();
    });
    timer->start(delayMs);
}
