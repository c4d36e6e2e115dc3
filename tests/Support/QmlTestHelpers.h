#pragma once

#include <QList>
#include <QString>
#include <QtMessageHandler>

// Collects every Qt warning while alive; QML view tests assert that none appeared.
class WarningCollector
{
public:
    WarningCollector();
    ~WarningCollector();

    QStringList warnings() const;
    void clear();

private:
    QtMessageHandler m_previous = nullptr;
};
