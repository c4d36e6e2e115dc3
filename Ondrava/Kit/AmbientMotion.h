#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// One switch that holds every ambient backdrop still (the full-screen launcher sets it).
class AmbientMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool suspended READ suspended WRITE setSuspended NOTIFY suspendedChanged)

public:
    // A QML singleton type: C++ and every view must reach the same instance.
    static AmbientMotion *shared();
    static AmbientMotion *create(class QQmlEngine *, class QJSEngine *);

    bool suspended() const { return m_suspended; }
    void setSuspended(bool suspended);

signals:
    void suspendedChanged();

private:
    explicit AmbientMotion(QObject *parent = nullptr) : QObject(parent) {}
    bool m_suspended = false;
};
