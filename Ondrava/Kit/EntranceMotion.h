#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// Holds every entrance (Appear) at its start while a window's first content is being drawn: an
// entrance that moved then would ask for frames while that first, slow frame is drawn, and each
// such request waits for it on the interface thread. Before they are let go, a holder may have
// them drawn faintly for a frame: a software GL compiles what their fade draws with as it first
// draws it, and in that frame nothing moves that would ask for the next.
class EntranceMotion : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool held READ held NOTIFY changed)
    Q_PROPERTY(bool faint READ faint NOTIFY changed)

public:
    // A QML singleton type: C++ and every view must reach the same instance.
    static EntranceMotion *shared();
    static EntranceMotion *create(class QQmlEngine *, class QJSEngine *);

    bool held() const { return m_holds > 0; }
    // Held, and every holder has asked for the faint frame.
    bool faint() const { return m_holds > 0 && m_faint == m_holds; }

    // Held while any holder lives.
    class Hold
    {
    public:
        Hold();
        ~Hold();
        Hold(const Hold &) = delete;
        Hold &operator=(const Hold &) = delete;

        void showFaintly();

    private:
        bool m_faint = false;
    };

signals:
    void changed();

private:
    explicit EntranceMotion(QObject *parent = nullptr) : QObject(parent) {}
    int m_holds = 0;
    int m_faint = 0;
};
