#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "Toasts.h"

#include <optional>

class QQmlEngine;

// The window's transient message: shown for 2.2 s after the last show(). The container owns
// the one the program's windows show; an engine handed it through showOn() gives it to every
// view as the singleton, and any other engine (a view's test, the gallery) makes its own.
class Toaster : public QObject, public Toasts
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    // A string while a toast is on show (the empty string too), null otherwise.
    Q_PROPERTY(QVariant message READ messageValue WRITE setMessageValue NOTIFY messageChanged)

public:
    // No default: QML must make the singleton through create(), never on its own.
    explicit Toaster(QObject *parent);

    // Makes `toaster` the singleton of `engine`'s views; before the first view uses it.
    static void showOn(QQmlEngine &engine, Toaster &toaster);
    // The toaster `engine`'s views show: the one handed over, else one of the engine's own.
    static Toaster &of(QQmlEngine &engine);
    static Toaster *create(QQmlEngine *engine, class QJSEngine *);

    std::optional<QString> message() const { return m_message; }
    void setMessage(const std::optional<QString> &message);
    QVariant messageValue() const;
    void setMessageValue(const QVariant &value);

    Q_INVOKABLE void show(const QString &text) override;

    // The pending hide task, if any.
    const QTimer *task() const { return m_task; }
    void setHideDelay(int milliseconds) { m_hideDelay = milliseconds; }

signals:
    void messageChanged();

private:
    std::optional<QString> m_message;
    QPointer<QTimer> m_task;
    int m_hideDelay = 2200;
};
