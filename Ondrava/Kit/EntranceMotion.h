#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Holds every entrance (Appear) at its start while a window's first content is being drawn: an
// entrance that moved then would ask for frames while that first, slow frame is drawn, and each
// such request waits for it on the interface thread.
class EntranceMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool held READ held NOTIFY heldChanged)

public:
    // A QML singleton type: C++ and every view must reach the same instance.
    static EntranceMotion *shared();
    static EntranceMotion *create(class QQmlEngine *, class QJSEngine *);

    bool held() const { return m_holds > 0; }

    // Held while any holder lives.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;
    };

signals:
    void heldChanged();

private:
    explicit EntranceMotion(QObject *parent = nullptr) : QObject(parent) {}
    int m_holds = 0;
};
