#include "OwnerAuthenticator.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QTimer>

namespace {

std::shared_ptr<OwnerAuthenticator> &sharedSlot()
{
    static std::shared_ptr<OwnerAuthenticator> slot;
    return slot;
}

// The prompt waits for a person; polkit itself gives up on an idle agent long before this.
constexpr int kPromptTimeoutMs = 10 * 60 * 1000;
// CheckAuthorization flag: the agent may ask the user.
constexpr quint32 kAllowUserInteraction = 1;

QDBusConnection connectionFor(PolkitOwnerAuthenticator::Bus bus)
{
    return bus == PolkitOwnerAuthenticator::Bus::system ? QDBusConnection::systemBus() : QDBusConnection::sessionBus();
}

// Answers on the next turn of the event loop, so callers never see `done` run inside their call.
void answerLater(QObject *context, OwnerAuthenticator::Done done, bool value)
{
    QPointer<QObject> guard(context);
    QTimer::singleShot(0, context ? context : QCoreApplication::instance(), [guard, hadContext = context != nullptr,
                                                                              done = std::move(done), value] {
        if (hadContext && !guard)
            return;
        if (done)
            done(value);
    });
}

} // namespace

OwnerAuthenticator &OwnerAuthenticator::shared()
{
    auto &slot = sharedSlot();
    if (!slot)
        slot = std::make_shared<PolkitOwnerAuthenticator>();
    return *slot;
}

void OwnerAuthenticator::setShared(std::shared_ptr<OwnerAuthenticator> authenticator)
{
    sharedSlot() = std::move(authenticator);
}

PolkitOwnerAuthenticator::PolkitOwnerAuthenticator(Bus bus, QString service)
    : m_bus(bus)
    , m_service(std::move(service))
{
}

bool PolkitOwnerAuthenticator::isAvailable() const
{
    const QDBusConnection bus = connectionFor(m_bus);
    if (!bus.isConnected() || !bus.interface())
        return false;
    const QDBusReply<bool> registered = bus.interface()->isServiceRegistered(m_service);
    if (registered.isValid() && registered.value())
        return true;
    // Polkit is usually started on demand.
    const QDBusReply<QStringList> activatable = bus.interface()->activatableServiceNames();
    return activatable.isValid() && activatable.value().contains(m_service);
}

QString PolkitOwnerAuthenticator::errorString() const
{
    if (isAvailable())
        return QString();
    return QCoreApplication::translate("OwnerAuthenticator", "这台电脑没有可用的身份验证服务（polkit），无法验证你的身份");
}

void PolkitOwnerAuthenticator::authenticateOwner(const QString &reason, QObject *context, Done done)
{
    // Polkit shows the action's own message: it takes a caller's text only from privileged callers.
    Q_UNUSED(reason);
    QDBusConnection bus = connectionFor(m_bus);
    if (!bus.isConnected()) {
        answerLater(context, std::move(done), false);
        return;
    }

    // The subject is this process, named by its own address on the bus polkit listens on.
    QDBusArgument subject;
    subject.beginStructure();
    subject << QStringLiteral("system-bus-name")
            << QVariantMap{{QStringLiteral("name"), QVariant(bus.baseService())}};
    subject.endStructure();
    QDBusArgument details;
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();

    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                                       QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
                                                       QStringLiteral("CheckAuthorization"));
    call << QVariant::fromValue(subject) << QString::fromLatin1(ActionId) << QVariant::fromValue(details)
         << QVariant::fromValue(kAllowUserInteraction) << QString();

    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kPromptTimeoutMs),
                                                context ? context : QCoreApplication::instance());
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [watcher, done = std::move(done)] {
        watcher->deleteLater();
        bool authorized = false;
        const QDBusMessage reply = watcher->reply();
        // Any error (no polkit, action not installed, cancelled) counts as not authenticated.
        if (reply.type() == QDBusMessage::ReplyMessage && !reply.arguments().isEmpty()) {
            const QVariant first = reply.arguments().constFirst();
            if (first.canConvert<QDBusArgument>()) {
                const QDBusArgument result = first.value<QDBusArgument>();
                if (result.currentType() == QDBusArgument::StructureType) {
                    bool isAuthorized = false;
                    bool isChallenge = false;
                    result.beginStructure();
                    result >> isAuthorized >> isChallenge;
                    authorized = isAuthorized;
                }
            }
        }
        if (done)
            done(authorized);
    });
}

void UnavailableOwnerAuthenticator::authenticateOwner(const QString &, QObject *context, Done done)
{
    answerLater(context, std::move(done), false);
}
