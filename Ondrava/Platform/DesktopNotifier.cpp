#include "DesktopNotifier.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QObject>
#include <QVariantMap>

namespace {
// How long the service has to answer before a notice counts as lost.
constexpr int kAnswerTimeoutMs = 3000;
const QString kService = QStringLiteral("org.freedesktop.Notifications");
const QString kPath = QStringLiteral("/org/freedesktop/Notifications");
} // namespace

// Receives the service's signals. Connecting by the well-known name makes the bus library
// deliver only signals whose sender owns that name now; any other client's are dropped.
class FreedesktopNotifier::Listener : public QObject
{
    Q_OBJECT
public:
    Events events;

public slots:
    void onActionInvoked(quint32 id, const QString &action)
    {
        if (events.invoked)
            events.invoked(id, action);
    }
    void onClosed(quint32 id, quint32 reason)
    {
        if (events.closed)
            events.closed(id, reason);
    }
};

FreedesktopNotifier::FreedesktopNotifier() : m_listener(std::make_unique<Listener>())
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    bus.connect(kService, kPath, kService, QStringLiteral("ActionInvoked"), m_listener.get(),
                SLOT(onActionInvoked(quint32, QString)));
    bus.connect(kService, kPath, kService, QStringLiteral("NotificationClosed"), m_listener.get(),
                SLOT(onClosed(quint32, quint32)));
}

FreedesktopNotifier::~FreedesktopNotifier() = default;

void FreedesktopNotifier::setEvents(Events events)
{
    m_listener->events = std::move(events);
}

bool FreedesktopNotifier::show(const Notice &notice, Done done)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage call = QDBusMessage::createMethodCall(kService, kPath, kService, QStringLiteral("Notify"));
    QVariantMap hints;
    hints.insert(QStringLiteral("desktop-entry"), QStringLiteral("ondrava"));
    hints.insert(QStringLiteral("category"), notice.category);
    if (!notice.sound.isEmpty())
        hints.insert(QStringLiteral("sound-name"), notice.sound);
    // "default" is the notice itself: clicking it reports that action.
    QStringList actions = {QStringLiteral("default"), QString()};
    for (const auto &[id, title] : notice.actions)
        actions << id << title;
    call << QStringLiteral("Ondrava") << quint32(0) << QString() << notice.title << notice.body << actions << hints
         << qint32(-1);
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kAnswerTimeoutMs));
    const auto shown = notice.shown;
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher,
                     [done, shown](QDBusPendingCallWatcher *finished) {
                         const QDBusPendingReply<quint32> reply = *finished;
                         if (!reply.isError() && shown)
                             shown(reply.value());
                         if (done)
                             done(reply.isError() ? std::optional<QString>(reply.error().message()) : std::nullopt);
                         finished->deleteLater();
                     });
    return true;
}

bool FreedesktopNotifier::isRunning()
{
    auto *bus = QDBusConnection::sessionBus().interface();
    return bus && bus->isServiceRegistered(kService).value();
}

#include "DesktopNotifier.moc"
