#pragma once

#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <functional>

// The "每日热量目标" sheet: the user's own daily target, or back to the estimate.
class CalorieTargetSheetModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the diet screen")
    // ASCII digits only: everything else typed or pasted is dropped.
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY changed)
    Q_PROPERTY(QString placeholder READ placeholder NOTIFY changed)

public:
    explicit CalorieTargetSheetModel(QObject *parent = nullptr) : QObject(parent) {}

    // A fresh sheet over the stored value (empty when none) and the estimate shown as placeholder.
    void reset(const QString &stored, const QString &estimate);
    QString text() const { return m_text; }
    void setText(const QString &text);
    QString placeholder() const { return m_placeholder; }

    Q_INVOKABLE void save();
    Q_INVOKABLE void restoreAuto();

    // Set by the diet screen: stores the value under "calorie_target" (empty deletes it).
    std::function<void(const QString &)> onStore;

signals:
    void changed();

private:
    QString m_text;
    QString m_placeholder;
};
