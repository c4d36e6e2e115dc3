/*
 * Bridges logind's D-Bus interface to Qt: one class turns the PrepareForSleep signal into two Qt
 * signals, the other holds an "idle" inhibitor lock as an open file descriptor. Both talk to the
 * same manager object on the system bus, but share no state. The descriptor is the whole state of
 * the lock: taking it stores a duplicate, and closing that duplicate releases it.
 */
#include "SystemPower.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusUnixFileDescriptor>

#include <unistd.h>

namespace {
const QString Login1 = QStringLiteral("org.freedesktop.login1");
const QString Login1Path = QStringLiteral("/org/freedesktop/login1");
const QString Login1Manager = QStringLiteral("org.freedesktop.login1.Manager");
} // namespace

SystemPower::SystemPower(QObject *parent)
    : QObject(parent)
{
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected() || !bus.interface() || !bus.interface()->isServiceRegistered(Login1).value())
        return;
    m_available = bus.connect(Login1, Login1Path, Login1Manager, QStringLiteral("PrepareForSleep"), this,
                              SLOT(onPrepareForSleep(bool)));
}

bool SystemPower::isAvailable() const
{
    return m_available;
}

void SystemPower::onPrepareForSleep(bool sleeping)
{
    if (sleeping)
        emit aboutToSleep();
    else
        emit resumed();
}

LogindIdleInhibitor::~LogindIdleInhibitor()
{
    end();
}

bool LogindIdleInhibitor::begin(const QString &reason)
{
    // A lock already held is dropped first, so a repeated call cannot leak its descriptor; if the
    // new request fails, nothing is held.
    end();
    auto bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    auto call = QDBusMessage::createMethodCall(Login1, Login1Path, Login1Manager, QStringLiteral("Inhibit"));
    // "idle" only: the machine stays awake while idle, but a suspend the user asks for
    // (lid, menu) still happens.
    call.setArguments({QStringLiteral("idle"), QStringLiteral("Ondrava"), reason, QStringLiteral("block")});
    // Blocks the calling thread for at most 2000 ms.
    auto reply = bus.call(call, QDBus::Block, 2000);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return false;
    // The Qt wrapper closes its own descriptor when it is destroyed, hence the duplicate kept
    // below.
    auto fd = qvariant_cast<QDBusUnixFileDescriptor>(reply.arguments().constFirst());
    if (!fd.isValid())
        return false;
    // The lock lives as long as our copy of the descriptor stays open.
    m_fd = ::dup(fd.fileDescriptor());
    return m_fd >= 0;
}

void LogindIdleInhibitor::end()
{
    if (m_fd >= 0) {
        ::close(m_fd);
        // With -1 stored, a second call or the destructor closes nothing.
        m_fd = -1;
    }
}

bool LogindIdleInhibitor::isHeld() const
{
    return m_fd >= 0;
}
