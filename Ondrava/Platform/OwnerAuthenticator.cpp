/*
 * Asks the person at the computer to prove they own the session and hands a yes or no to a
 * callback. A request goes to polkit over D-Bus first. When polkit can't be reached, or answers
 * that it had no agent to ask, the application's own prompt takes over and the typed password is
 * checked through PAM on a pool thread. Callbacks tied to a context object are dropped once that
 * object is gone, so a caller that dies early hears nothing. Password bytes are overwritten after
 * each check, whatever its result.
 */
#include "OwnerAuthenticator.h"

#include <QCoreApplication>
#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusReply>
#include <QMetaMethod>
#include <QThreadPool>
#include <QTimer>

#include <security/pam_appl.h>

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace {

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
    // A null guard alone can't tell "no context was given" from "the context died", so
    // `hadContext` is kept beside it: the first still gets its answer, the second doesn't.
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

namespace {

// Overwrites before clearing, because clearing alone releases the memory with the text still in
// it. `explicit_bzero` is used since a compiler may drop a plain `memset` on memory that is not
// read again.
void wipe(QByteArray &bytes)
{
    if (!bytes.isEmpty())
        explicit_bzero(bytes.data(), std::size_t(bytes.size()));
    bytes.clear();
}

// Answers every hidden or visible prompt of the PAM stack with the password; messages get
// no answer.
int converse(int count, const struct pam_message **messages, struct pam_response **responses, void *data)
{
    // PAM's own limit on messages per call; checking it also keeps a zero or negative count out of
    // the allocation below.
    if (count <= 0 || count > PAM_MAX_NUM_MSG)
        return PAM_CONV_ERR;
    const auto *password = static_cast<const QByteArray *>(data);
    // Zeroed memory matters: a message that is skipped below keeps a null `resp`, which is how PAM
    // sees "no answer". It has to come from the C allocator, as PAM releases it with `free`.
    auto *replies = static_cast<pam_response *>(std::calloc(std::size_t(count), sizeof(pam_response)));
    if (!replies)
        return PAM_BUF_ERR;
    for (int i = 0; i < count; ++i) {
        const int style = messages[i]->msg_style;
        if (style != PAM_PROMPT_ECHO_OFF && style != PAM_PROMPT_ECHO_ON)
            continue;
        replies[i].resp = strndup(password->constData(), std::size_t(password->size()));
        if (!replies[i].resp) {
            // PAM takes over the replies only on success, so here the copies made so far are wiped
            // and freed. Failing at `i` = 2 means looking at entries 0 and 1, where skipped
            // messages hold null.
            for (int j = 0; j < i; ++j)
                if (replies[j].resp) {
                    explicit_bzero(replies[j].resp, std::strlen(replies[j].resp));
                    std::free(replies[j].resp);
                }
            std::free(replies);
            return PAM_BUF_ERR;
        }
    }
    *responses = replies; // PAM frees them
    return PAM_SUCCESS;
}

} // namespace

PamPasswordCheck::PamPasswordCheck(QString service, QString confdir, QString user)
    : m_service(std::move(service))
    , m_confdir(std::move(confdir))
    , m_user(user.isEmpty() ? currentUser() : std::move(user))
{
}

// Looks up the login name of the real user id, empty when there is no such entry. The name is
// copied at once because `getpwuid` returns storage that a later call may overwrite.
QString PamPasswordCheck::currentUser()
{
    const passwd *entry = getpwuid(getuid());
    return entry && entry->pw_name ? QString::fromLocal8Bit(entry->pw_name) : QString();
}

// Consumes the password: it is empty on return on each path, so a caller that needs it again must
// ask again. Blocks for as long as the PAM stack takes, which is why `askPassword` calls it from a
// pool thread.
bool PamPasswordCheck::verify(QByteArray &password) const
{
    // A zero byte is refused because the reply to PAM is a C string: "abc\0def" would reach it as
    // "abc", and a different password than the one typed would be checked.
    if (m_user.isEmpty() || password.isEmpty() || password.contains('\0')) {
        wipe(password);
        return false;
    }
    // Gives `password` a buffer of its own before PAM gets a pointer to the object, so the bytes
    // `converse` reads are the ones wiped at the end.
    password.detach();
    const pam_conv conversation{&converse, &password};
    pam_handle_t *handle = nullptr;
    const QByteArray service = m_service.toLocal8Bit();
    const QByteArray user = m_user.toLocal8Bit();
    int result = m_confdir.isEmpty()
        ? pam_start(service.constData(), user.constData(), &conversation, &handle)
        : pam_start_confdir(service.constData(), user.constData(), &conversation,
                            m_confdir.toLocal8Bit().constData(), &handle);
    // Null passwords are disallowed, so an account without a password fails here instead of
    // passing with any input.
    if (result == PAM_SUCCESS)
        result = pam_authenticate(handle, PAM_SILENT | PAM_DISALLOW_NULL_AUTHTOK);
    // The handle stays null when starting failed. `pam_end` takes the last result so that the
    // modules' cleanup knows how the attempt ended.
    if (handle)
        pam_end(handle, result);
    wipe(password);
    return result == PAM_SUCCESS;
}

PolkitOwnerAuthenticator::PolkitOwnerAuthenticator(Bus bus, QString service,
                                                   std::shared_ptr<OwnerPasswordPrompt> prompt, PasswordCheck check)
    : m_bus(bus)
    , m_service(std::move(service))
    , m_prompt(std::move(prompt))
    , m_check(std::move(check))
{
    // The checker is captured by value, so the user name is looked up once, here, and the lambda
    // doesn't depend on this object's lifetime.
    if (!m_check)
        m_check = [pam = PamPasswordCheck()](QByteArray &password) { return pam.verify(password); };
}

bool PolkitOwnerAuthenticator::isAvailable() const
{
    // The prompt is asked first because that needs no bus; polkit is looked up only when the
    // prompt can't ask.
    return (m_prompt && m_prompt->canAsk()) || polkitAvailable();
}

// True when the service is running or the bus could start it. Makes blocking bus calls, and a
// failed call counts as not available.
bool PolkitOwnerAuthenticator::polkitAvailable() const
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

namespace {

// The application's own prompt, up to `Attempts` tries; PAM runs on a pool thread. Holds
// only what it needs, so the authenticator may go away meanwhile.
void askPassword(std::shared_ptr<OwnerPasswordPrompt> prompt, PolkitOwnerAuthenticator::PasswordCheck check,
                 const QString &reason, const QString &error, int attempt, QObject *context,
                 OwnerAuthenticator::Done done)
{
    QPointer<QObject> guard(context);
    const bool hadContext = context != nullptr;
    // The prompt should answer once: the first answer moves `done` onward, and nothing is left for
    // a second one to call.
    prompt->ask(reason, error, [prompt, check, guard, hadContext, reason, attempt,
                                done = std::move(done)](std::optional<QByteArray> password) mutable {
        // No password means the person gave up or nobody could be asked. That ends the whole
        // request with false, even if tries remain.
        if (!password) {
            if (done && (!hadContext || guard))
                done(false);
            return;
        }
        // Held by shared pointer so that copies of the pool task refer to one buffer, and the
        // single wipe after the check reaches it.
        auto typed = std::make_shared<QByteArray>(std::move(*password));
        wipe(*password);
        QPointer<QObject> app(QCoreApplication::instance());
        QThreadPool::globalInstance()->start([typed, check, app, guard, hadContext, reason, attempt,
                                              done = std::move(done), prompt]() mutable {
            const bool ok = check(*typed);
            wipe(*typed);
            if (!app)
                return;
            // Goes back to the application object's thread, where the guard is tested, `done` runs
            // and the prompt may be shown again.
            QMetaObject::invokeMethod(
                app.data(),
                [ok, guard, hadContext, reason, attempt, done = std::move(done), prompt, check]() mutable {
                    if (hadContext && !guard)
                        return;
                    // `attempt` counts from 0. Were `Attempts` 3, tries 0, 1 and 2 would run, and
                    // a wrong password on try 2 ends with false since 2 + 1 >= 3.
                    if (ok || attempt + 1 >= PolkitOwnerAuthenticator::Attempts) {
                        if (done)
                            done(ok);
                        return;
                    }
                    // Past the check above, `guard` is null only when no context was given, so the
                    // next round works out the same `hadContext`.
                    askPassword(prompt, check,
                                reason, QCoreApplication::translate("OwnerAuthenticator", "密码不正确，请再试一次"),
                                attempt + 1, guard.data(), std::move(done));
                },
                Qt::QueuedConnection);
        });
    });
}

} // namespace

void PolkitOwnerAuthenticator::authenticateOwner(const QString &reason, QObject *context, Done done)
{
    // Polkit shows the action's own message (it takes a caller's text only from privileged
    // callers); the application's own prompt shows the reason.
    QDBusConnection bus = connectionFor(m_bus);
    if (!bus.isConnected() || !polkitAvailable()) {
        if (m_prompt && m_prompt->canAsk())
            askPassword(m_prompt, m_check, reason, QString(), 0, context, std::move(done));
        else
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
    // The map is empty but its key and value types must still be declared, as the message
    // signature is built from them.
    details.beginMap(QMetaType::fromType<QString>(), QMetaType::fromType<QString>());
    details.endMap();

    QDBusMessage call = QDBusMessage::createMethodCall(m_service, QStringLiteral("/org/freedesktop/PolicyKit1/Authority"),
                                                       QStringLiteral("org.freedesktop.PolicyKit1.Authority"),
                                                       QStringLiteral("CheckAuthorization"));
    // Order and types follow polkit's signature: subject, action id, details, flags as an unsigned
    // 32-bit number, cancellation id.
    call << QVariant::fromValue(subject) << QString::fromLatin1(ActionId) << QVariant::fromValue(details)
         << QVariant::fromValue(kAllowUserInteraction) << QString();

    // The watcher is a child of the context, so destroying the context also destroys the watcher
    // and its handler never runs.
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, kPromptTimeoutMs),
                                                context ? context : QCoreApplication::instance());
    QPointer<QObject> guard(context);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, watcher, [prompt = m_prompt, check = m_check, watcher, reason, guard,
                                                                            hadContext = context != nullptr,
                                                                            done = std::move(done)]() mutable {
        // Deferred because the watcher is still emitting the signal that runs this lambda.
        watcher->deleteLater();
        bool authorized = false;
        // No agent to ask: polkit answers with a challenge it could not put to anyone.
        bool noAgent = false;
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
                    // The fields must be read in this order. (true, false) authorizes; (false,
                    // true) leads to the application's prompt; (false, false) is a plain refusal,
                    // reported as false without a second question.
                    result >> isAuthorized >> isChallenge;
                    authorized = isAuthorized;
                    noAgent = !isAuthorized && isChallenge;
                }
            }
        } else if (reply.type() == QDBusMessage::ErrorMessage) {
            const QString name = reply.errorName();
            // The service vanished after the availability check or could not be started. Other
            // errors, a timeout among them, don't open the prompt.
            noAgent = name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown")
                || name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner");
        }
        if (!authorized && noAgent && prompt) {
            if (hadContext && !guard)
                return;
            askPassword(prompt, check, reason, QString(), 0, hadContext ? guard.data() : nullptr, std::move(done));
            return;
        }
        if (done)
            done(authorized);
    });
}

// Someone able to show the prompt exists exactly while a slot is connected to `asked`, so the
// answer can change between two calls.
bool OwnerPasswordRequests::canAsk() const
{
    return isSignalConnected(QMetaMethod::fromSignal(&OwnerPasswordRequests::asked));
}

void OwnerPasswordRequests::ask(const QString &reason, const QString &error, Answer answer)
{
    // Checked again for each try, since the listener may have disconnected after the last one.
    // Without this `answer` would never be called and the request would hang.
    if (!canAsk()) {
        answer(std::nullopt);
        return;
    }
    emit asked(reason, error, answer);
}

// Refuses every request, still through the event loop, so callers see the same asynchronous order
// as with a real check.
void UnavailableOwnerAuthenticator::authenticateOwner(const QString &, QObject *context, Done done)
{
    answerLater(context, std::move(done), false);
}
