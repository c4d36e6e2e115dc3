#include "AccessibilityBus.h"

#include "FakeBusService.h"
#include "PrivateBus.h"

#include <QDBusConnection>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>

namespace {

// The accessibility bus's status object; it answers from its own thread, as the reads block.
class A11yStatus : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.a11y.Status")
    Q_PROPERTY(bool IsEnabled READ isEnabled WRITE setEnabled)
public:
    bool isEnabled() const
    {
        ++m_reads;
        return m_enabled;
    }
    void setEnabled(bool enabled) { m_enabled = enabled; }
    // How often the status was read, from any thread.
    int reads() const { return m_reads; }

private:
    bool m_enabled = false;
    mutable std::atomic<int> m_reads = 0;
};

// Until the status has been read more than `before` times: a busy machine answers late.
bool readSince(const A11yStatus &status, int before)
{
    for (QDeadlineTimer deadline(10'000); !deadline.hasExpired(); QThread::msleep(5)) {
        if (status.reads() > before)
            return true;
    }
    return false;
}

bool writeFile(const QString &path, const QByteArray &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(text) == text.size();
}

} // namespace

TEST(AccessibilityBus, ReadsAndSetsTheStatusOfARunningServiceWithoutLaunchingAnother)
{
    // A bus that would start the accessibility service on demand; starting it leaves a mark.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString started = dir.filePath(QStringLiteral("started"));
    const QString launcher = dir.filePath(QStringLiteral("launch.sh"));
    ASSERT_TRUE(writeFile(launcher, "#!/bin/sh\ntouch '" + started.toUtf8() + "'\n"));
    QFile::setPermissions(launcher, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    ASSERT_TRUE(QDir(dir.path()).mkdir(QStringLiteral("services")));
    ASSERT_TRUE(writeFile(dir.filePath(QStringLiteral("services/org.a11y.Bus.service")),
                          "[D-BUS Service]\nName=org.a11y.Bus\nExec=" + launcher.toUtf8() + "\n"));
    const QString config = dir.filePath(QStringLiteral("bus.conf"));
    ASSERT_TRUE(writeFile(config, "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                                  " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                                  "<busconfig><type>session</type><listen>unix:dir="
                                      + dir.path().toUtf8() + "</listen><servicedir>" + dir.path().toUtf8()
                                      + "/services</servicedir><policy context=\"default\">"
                                        "<allow send_destination=\"*\" eavesdrop=\"true\"/><allow eavesdrop=\"true\"/>"
                                        "<allow own=\"*\"/></policy></busconfig>\n"));
    PrivateBus daemon(config);
    ASSERT_FALSE(daemon.address().isEmpty()) << "dbus-daemon did not start";

    QDBusConnection client = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("a11y-client"));
    ASSERT_TRUE(client.isConnected());
    DBusAccessibilityBus bus(client);

    // Running: the status is read and the request switches it on.
    QThread serving;
    serving.start();
    A11yStatus status;
    status.moveToThread(&serving);
    FakeBusService service(&status, QStringLiteral("org.a11y.Bus"), QStringLiteral("/org/a11y/bus"),
                           QDBusConnection::ExportAllProperties, daemon.address());
    ASSERT_TRUE(service.isOffered());
    EXPECT_FALSE(bus.isEnabled());
    bus.requestEnable();
    EXPECT_TRUE(bus.isEnabled());
    EXPECT_FALSE(QFile::exists(started));

    service.withdraw();
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-client"));
    serving.quit();
    serving.wait();
}

// A start sends the read early; the first read takes that answer, later reads and a read after
// a request ask again, so a switch made meanwhile is seen.
TEST(AccessibilityBus, TheFirstReadTakesTheAnswerReadAheadAndARequestDropsIt)
{
    PrivateBus daemon;
    ASSERT_FALSE(daemon.address().isEmpty()) << "dbus-daemon did not start";
    QThread serving;
    serving.start();
    A11yStatus status;
    status.moveToThread(&serving);
    QDBusConnection server = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("a11y-ahead-server"));
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/a11y/bus"), &status, QDBusConnection::ExportAllProperties));
    ASSERT_TRUE(server.registerService(QStringLiteral("org.a11y.Bus")));
    QDBusConnection client = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("a11y-ahead-client"));
    ASSERT_TRUE(client.isConnected());
    const auto setStatus = [&status](bool enabled) {
        QMetaObject::invokeMethod(&status, [&status, enabled] { status.setEnabled(enabled); }, Qt::BlockingQueuedConnection);
    };

    DBusAccessibilityBus bus(client);
    // The early answer is made before the status changes.
    int before = status.reads();
    bus.readAhead();
    ASSERT_TRUE(readSince(status, before));
    setStatus(true);
    EXPECT_FALSE(bus.isEnabled());
    EXPECT_TRUE(bus.isEnabled());

    setStatus(false);
    before = status.reads();
    bus.readAhead();
    ASSERT_TRUE(readSince(status, before));
    bus.requestEnable();
    EXPECT_TRUE(bus.isEnabled());

    server.unregisterObject(QStringLiteral("/org/a11y/bus"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-ahead-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("a11y-ahead-client"));
    serving.quit();
    serving.wait();
}

#include "AccessibilityBusTest.moc"
