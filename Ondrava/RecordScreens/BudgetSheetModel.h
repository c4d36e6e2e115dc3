#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The "每月预算" sheet: the budget as typed; an unreadable or empty text saves 0 (no budget).
class BudgetSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the finance screen")
    Q_PROPERTY(QString value READ value WRITE setValue NOTIFY changed)

public:
    using QObject::QObject;

    // Fills the field from the current budget when the sheet appears.
    void reset(double initial);
    QString value() const { return m_value; }
    void setValue(const QString &value);
    double budget() const;

    std::function<void(double)> onSave;
    Q_INVOKABLE void save();

signals:
    void changed();

private:
    QString m_value;
};
