#include "QmlTestHelpers.h"

#include <QMutex>

namespace {
QMutex mutex;
QStringList collected;

void collect(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtDebugMsg || type == QtInfoMsg)
        return;
    QMutexLocker lock(&mutex);
    collected << message;
}
} // namespace

WarningCollector::WarningCollector()
{
    clear();
    m_previous = qInstallMessageHandler(collect);
}

WarningCollector::~WarningCollector()
{
    qInstallMessageHandler(m_previous);
}

QStringList WarningCollector::warnings() const
{
    QMutexLocker lock(&mutex);
    return collected;
}

void WarningCollector::clear()
{
    QMutexLocker lock(&mutex);
    collected.clear();
}
