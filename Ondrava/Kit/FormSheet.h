#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <utility>

// What the model of a form sheet shares: one `changed` signal for all of its fields, a setter
// that tells it only when the value differs, and whether "保存" can be pressed.
class FormSheet : public QObject
{
    Q_OBJECT
    QML_ANONYMOUS
    Q_PROPERTY(bool canSave READ canSave NOTIFY changed)

public:
    using QObject::QObject;

    virtual bool canSave() const = 0;

signals:
    void changed();

protected:
    // Sets a field; a different value is told through edited().
    template <typename Field, typename Value>
    void assign(Field &field, Value &&value)
    {
        if (field == value)
            return;
        field = std::forward<Value>(value);
        edited();
    }
    // After a field changed. A sheet whose verdict follows its fields works it out again first.
    virtual void edited() { emit changed(); }
};
