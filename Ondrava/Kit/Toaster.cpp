/*
 * Gives each QML engine one toaster and runs its message through a single hide timer. The engine
 * keeps the toaster in a dynamic property: showOn() puts one there, of() finds it or makes one,
 * and create() hands that to QML. show() sets the text and replaces the timer, whose timeout
 * empties the message again.
 */
#include "Toaster.h"

#include <QQmlEngine>

Toaster::Toaster(QObject *parent)
    : QObject(parent)
{
}

namespace {
constexpr char EngineToaster[] = "ondravaToaster";
} // namespace

void Toaster::showOn(QQmlEngine &engine, Toaster &toaster)
{
    engine.setProperty(EngineToaster, QVariant::fromValue<QObject *>(&toaster));
    // The property holds a bare pointer, so it is emptied when the toaster dies; of() then makes a
    // new one instead of reading a dangling pointer.
    QObject::connect(&toaster, &QObject::destroyed, &engine,
                     [engine = &engine] { engine->setProperty(EngineToaster, QVariant()); });
}

Toaster &Toaster::of(QQmlEngine &engine)
{
    auto *toaster = qobject_cast<Toaster *>(engine.property(EngineToaster).value<QObject *>());
    if (!toaster) {
        toaster = new Toaster(&engine);
        showOn(engine, *toaster);
    }
    return *toaster;
}

Toaster *Toaster::create(QQmlEngine *engine, QJSEngine *)
{
    Toaster *instance = &of(*engine);
    // C++ keeps ownership, since the toaster may belong to a container that outlives the engine.
    QQmlEngine::setObjectOwnership(instance, QQmlEngine::CppOwnership);
    return instance;
}

void Toaster::setMessage(const std::optional<QString> &message)
{
    if (m_message == message)
        return;
    m_message = message;
    emit messageChanged();
}

QVariant Toaster::messageValue() const
{
    return m_message ? QVariant(*m_message) : QVariant();
}

void Toaster::setMessageValue(const QVariant &value)
{
    setMessage(value.isNull() || !value.isValid() ? std::nullopt : std::optional<QString>(value.toString()));
}

void Toaster::show(const QString &text)
{
    // Showing the same text again emits no signal but still restarts the delay below.
    setMessage(text);
    if (m_task) {
        m_task->stop();
        m_task->deleteLater();
    }
    auto *task = new QTimer(this);
    task->setSingleShot(true);
    task->setTimerType(Qt::PreciseTimer);
    connect(task, &QTimer::timeout, this, [this, task] {
        // A replaced task was stopped before it could fire; only the live one clears.
        if (m_task == task)
            setMessage(std::nullopt);
        task->deleteLater();
    });
    m_task = task;
    task->start(m_hideDelay);
}
