#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The one transient message of the application: shown for 2.2 s after the last show().
class Toaster : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A string while a toast is on show (the empty string too), null otherwise.
    Q_PROPERTY(QVariant message READ messageValue WRITE setMessageValue NOTIFY messageChanged)

public:
    // A QML singleton type: C++ and every view must reach the same instance.
    static Toaster *shared();
    static Toaster *create(class QQmlEngine *, class QJSEngine *);

    std::optional<QString> message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);
    QVariant messageValue() const;
    void setMessageValue(const QVariant &value);

    Q_INVOKABLE void show(const QString &text);

    // The pending hide task, if any.
    const QTimer *task() const { return m_task; }
    void setHideDelay(int milliseconds) { m_hideDelay = milliseconds; }

signals:
    void messageChanged();

private:
    explicit Toaster(QObject *parent = nullptr);

    std::optional<QString> m_message;
    QPointer<QTimer> m_task;
    int m_hideDelay = 2200;
};
