#include "InstanceBus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDBusPendingCallWatcher>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <future>
#include <memory>
#include <thread>

// The exported object; a separate class so that QDBusContext stays private here. It lives on
// a thread of its own, so that a second start is answered also while the application's thread
// is busy (building the window, drawing its first frame): the work itself goes to that thread.
class InstanceBusObject : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.ondrava.Ondrava")

public:
    explicit InstanceBusObject(InstanceBus *owner)
        : m_owner(owner)
    {
    }

public slots:
    // The caller's reply goes out first and the work follows on the next turn of the event loop:
    // opening a window can take longer than the caller waits, which it would report as no answer.
    void Activate() { later([owner = m_owner] { emit owner->activateRequested(); }); }
    void OpenUrls(const QStringList &urls) { later([owner = m_owner, urls] { emit owner->urlsOpened(urls); }); }
    void OpenFiles(const QStringList &paths) { later([owner = m_owner, paths] { emit owner->filesOpened(paths); }); }
    void AskByVoice() { later([owner = m_owner] { emit owner->voiceRequested(); }); }

    void QuickAsk(const QString &text, const QString &appName)
    {
        const QString taken = InstanceBus::quickAskText(text);
        if (taken.isEmpty()) {
            sendErrorReply(QStringLiteral("org.ondrava.Ondrava.Error.EmptyText"),
                           QCoreApplication::translate("InstanceBus", "没有可发送的文字"));
            return;
        }
        later([owner = m_owner, taken, app = appName.left(256)] { emit owner->quickAskRequested(taken, app); });
    }

    QString Ask(const QString &text)
    {
        // The reply comes when the assistant has answered, so it is sent later.
        setDelayedReply(true);
        later([owner = m_owner, text, call = message(), connection = this->connection()] {
            auto answered = std::make_shared<bool>(false);
            owner->handleAsk(text, [call, connection, answered](const QString &reply) mutable {
                if (*answered)
                    return;
                *answered = true;
                connection.send(call.createReply(reply));
            });
        });
        return {};
    }

private:
    // On the owner's thread, the application's.
    template<typename Work>
    void later(Work work)
    {
        QMetaObject::invokeMethod(m_owner, std::move(work), Qt::QueuedConnection);
    }

    InstanceBus *m_owner;
};

namespace {
const int HandOverTimeoutMs = 5000;

// A connection of its own, so that a hand-over from inside the owning process (tests) is
// not short-circuited into a local call that could not wait for a delayed reply.
QDBusConnection clientConnection()
{
    return QDBusConnection::connectToBus(QDBusConnection::SessionBus, QStringLiteral("ondrava-instance-client"));
}

QDBusMessage call(const QString &service, const QString &method, const QVariantList &args)
{
    auto message = QDBusMessage::createMethodCall(service, QString::fromLatin1(InstanceBus::ObjectPath),
                                                  QString::fromLatin1(InstanceBus::Interface), method);
    message.setArguments(args);
    return message;
}

// The reply to a call, waited for with the event loop running (a hand-over inside the owning
// process is answered on that loop), or the error of its timeout. Qt 6.4's own wait of that kind
// (QDBus::BlockWithGui) starts to listen for the reply only after it has looked for one, so a
// reply that came in between was never heard and the call waited for ever; a watcher of the
// pending call is told of its reply whenever that came.
QDBusMessage replyTo(const QDBusMessage &message, int timeoutMs)
{
    QDBusPendingCallWatcher watcher(clientConnection().asyncCall(message, timeoutMs));
    if (!watcher.isFinished()) {
        QEventLoop loop;
        QObject::connect(&watcher, &QDBusPendingCallWatcher::finished, &loop, &QEventLoop::quit);
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    }
    return watcher.reply();
}
} // namespace

InstanceBus::InstanceBus(QString serviceName, QObject *parent)
    : QObject(parent)
    , m_service(std::move(serviceName))
{
}

InstanceBus::~InstanceBus()
{
    if (m_primary) {
        auto bus = QDBusConnection::sessionBus();
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
        bus.unregisterService(m_service);
    }
    stopAnswering();
}

void InstanceBus::stopAnswering()
{
    if (!m_answering)
        return;
    // Deleted on its own thread as that thread ends.
    if (m_object)
        m_object.release()->deleteLater();
    m_answering->quit();
    m_answering->wait();
    m_answering.reset();
}

bool InstanceBus::busAnswers(std::chrono::milliseconds timeout)
{
    auto answer = std::make_shared<std::promise<bool>>();
    std::future<bool> connected = answer->get_future();
    std::thread([answer] { answer->set_value(QDBusConnection::sessionBus().isConnected()); }).detach();
    return connected.wait_for(timeout) == std::future_status::ready && connected.get();
}

void InstanceBus::useLoginSessionBus()
{
    if (!qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
        return;
    const QString runtime = qEnvironmentVariable("XDG_RUNTIME_DIR");
    const QString socket = runtime + QStringLiteral("/bus");
    if (!runtime.isEmpty() && QFileInfo(socket).exists()) {
        qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArray("unix:path=") + QFile::encodeName(socket));
        return;
    }
    // An address that fails at once, for libdbus and GLib alike, instead of an autolaunch.
    qputenv("DBUS_SESSION_BUS_ADDRESS", QByteArrayLiteral("unix:path=/nonexistent/ondrava-no-session-bus"));
}

QString InstanceBus::errorString() const
{
    return m_error;
}

QString InstanceBus::serviceName() const
{
    return m_service;
}

bool InstanceBus::claim()
{
    auto bus = QDBusConnection::sessionBus();
    if (!bus.isConnected()) {
        m_error = tr("没有可用的会话总线，无法保证只运行一个岚朵。");
        return false;
    }
    m_answering = std::make_unique<QThread>();
    m_answering->setObjectName(QStringLiteral("InstanceBus"));
    m_answering->start();
    m_object = std::make_unique<InstanceBusObject>(this);
    m_object->moveToThread(m_answering.get());
    if (!bus.registerObject(QString::fromLatin1(ObjectPath), m_object.get(), QDBusConnection::ExportAllSlots)) {
        m_error = bus.lastError().message();
        stopAnswering();
        return false;
    }
    // Do not queue: a second start must learn at once that it is the second.
    auto reply = bus.interface()->registerService(m_service, QDBusConnectionInterface::DontQueueService,
                                                  QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        bus.unregisterObject(QString::fromLatin1(ObjectPath));
        stopAnswering();
        m_error = tr("岚朵已在运行。");
        return false;
    }
    m_primary = true;
    m_error.clear();
    return true;
}

bool InstanceBus::isRunning() const
{
    auto bus = clientConnection();
    return bus.isConnected() && bus.interface()->isServiceRegistered(m_service).value();
}

bool InstanceBus::waitUntilRunning(int timeoutMs) const
{
    QDeadlineTimer deadline(timeoutMs);
    while (!isRunning()) {
        if (deadline.hasExpired())
            return false;
        QThread::msleep(50);
    }
    return true;
}

bool InstanceBus::sendActivate() const
{
    auto reply = replyTo(call(m_service, QStringLiteral("Activate"), {}), HandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool InstanceBus::sendOpenUrls(const QStringList &urls) const
{
    auto reply = replyTo(call(m_service, QStringLiteral("OpenUrls"), {urls}), HandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool InstanceBus::sendOpenFiles(const QStringList &paths) const
{
    auto reply = replyTo(call(m_service, QStringLiteral("OpenFiles"), {paths}), HandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

bool InstanceBus::sendAskByVoice() const
{
    auto reply = replyTo(call(m_service, QStringLiteral("AskByVoice"), {}), HandOverTimeoutMs);
    return reply.type() == QDBusMessage::ReplyMessage;
}

std::optional<QString> InstanceBus::sendAsk(const QString &text, int timeoutMs) const
{
    auto reply = replyTo(call(m_service, QStringLiteral("Ask"), {text}), timeoutMs);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty())
        return std::nullopt;
    return reply.arguments().constFirst().toString();
}

std::optional<QString> InstanceBus::sendQuickAsk(const QString &text, const QString &appName) const
{
    auto reply = replyTo(call(m_service, QStringLiteral("QuickAsk"), {quickAskText(text), appName}),
                         HandOverTimeoutMs);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return std::nullopt;
    return reply.errorMessage().isEmpty() ? QCoreApplication::translate("InstanceBus", "岚朵没有响应")
                                          : reply.errorMessage();
}

QString InstanceBus::quickAskText(const QString &text)
{
    QString taken = text;
    if (taken.size() * 3 > QuickAskLimitBytes) {
        QByteArray utf8 = text.toUtf8();
        if (utf8.size() > QuickAskLimitBytes) {
            utf8.truncate(QuickAskLimitBytes);
            // A character cut in two decodes as a replacement mark: drop it.
            taken = QString::fromUtf8(utf8);
            if (taken.endsWith(QChar::ReplacementCharacter))
                taken.chop(1);
        }
    }
    return taken.trimmed();
}

void InstanceBus::setAskHandler(std::function<void(const QString &, AskReply)> handler)
{
    m_askHandler = std::move(handler);
}

void InstanceBus::handleAsk(const QString &text, AskReply reply)
{
    if (m_askHandler)
        m_askHandler(text, std::move(reply));
    else
        reply({});
}

#include "InstanceBus.moc"
