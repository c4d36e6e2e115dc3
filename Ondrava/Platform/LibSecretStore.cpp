// libsecret pulls in GLib, whose headers use names Qt defines as macros: include it first.
#include <libsecret/secret.h>

#include "LibSecretStore.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QPointer>
#include <QTimer>

#include <condition_variable>
#include <utility>

namespace {

// Goes into the libsecret schema and also, as xdg:schema, into the D-Bus searches of exists() and
// locked(). Both uses have to carry the same name: if they differed, exists() would answer
// notFound for items store() had written, and read() would stop there.
constexpr const char *SchemaName = "ai.ondrava.Secret";

const SecretSchema *schema()
{
    // Static because the pointer handed out must stay valid for each later libsecret call. The
    // entry with a null name ends the attribute list.
    static const SecretSchema instance = {
        SchemaName,
        SECRET_SCHEMA_NONE,
        {
            {"service", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {"account", SECRET_SCHEMA_ATTRIBUTE_STRING},
            {nullptr, SECRET_SCHEMA_ATTRIBUTE_STRING},
        },
        0, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr, nullptr,
    };
    return &instance;
}

// Owns the error a GLib call leaves behind and frees it on each way out of a method. GLib expects
// the pointer to be null when a call begins, so a holder may serve a second call only while the
// first has set no error; readFound() checks this before it searches again.
struct ErrorHolder
{
    GError *error = nullptr;
    ~ErrorHolder()
    {
        if (error)
            g_error_free(error);
    }
    QString message() const { return error ? QString::fromUtf8(error->message) : QString(); }
};

QString unavailableText(const QString &detail)
{
    const QString text = QCoreApplication::translate("SecretStore", "系统钥匙串不可用，请确认已登录桌面并解锁钥匙串。");
    return detail.isEmpty() ? text : text + u' ' + detail;
}

// A null `account` leaves that attribute out, so the search matches the service's items whatever
// their account; accounts() relies on it. The caller owns the returned table and releases it with
// g_hash_table_unref().
GHashTable *attributesFor(const QString &service, const QString *account)
{
    const QByteArray serviceBytes = service.toUtf8();
    if (!account)
        return secret_attributes_build(schema(), "service", serviceBytes.constData(), nullptr);
    const QByteArray accountBytes = account->toUtf8();
    return secret_attributes_build(schema(), "service", serviceBytes.constData(), "account",
                                   accountBytes.constData(), nullptr);
}

const QString kSecretsName = QStringLiteral("org.freedesktop.secrets");
const QString kServicePath = QStringLiteral("/org/freedesktop/secrets");
const QString kServiceInterface = QStringLiteral("org.freedesktop.Secret.Service");
const QString kPromptInterface = QStringLiteral("org.freedesktop.Secret.Prompt");

// Only builds the message: the caller appends the arguments and sends it.
QDBusMessage serviceCall(const QString &method)
{
    return QDBusMessage::createMethodCall(kSecretsName, kServicePath, kServiceInterface, method);
}

} // namespace

// The keyring's unlock prompts, one at a time for the whole program. A read that finds its item
// locked prompts only when no prompt has been answered since the keyring was last found open;
// while a read's prompt is open, another read waits for its answer and an unlock joins it; while
// an unlock's prompt is open, a read does not prompt. Each reader prompting on its own, and the
// start-up check asking as well, showed the user one prompt after another.
struct UnlockPrompts
{
    // Guards the fields below. It is held just to read or change them, not during a keyring search
    // or while a caller's `done` runs, so such a callback may use the store again.
    std::mutex lock;
    // Notified when a read's prompt ends. Nothing waits on it for an unlock's prompt: reads do not
    // wait for that one, and a joining unlock() polls with a timer.
    std::condition_variable answered;
    // A read prompts only when it finds this at zero under the lock, so the value stays 0 or 1.
    int readsPrompting = 0;    // reads whose prompt is open
    bool unlockPrompting = false;
    // Example: a read finds its item locked, sets this and prompts, and the user dismisses it. The
    // next read finds the item locked and the flag set, so it searches without prompting and
    // reports a refusal. Once a read's first search finds an unlocked item the flag is cleared,
    // and a later lock may prompt again.
    bool askedSinceOpen = false; // a prompt was shown since the keyring was last found open
    // Handed to an unlock() that joined a prompt already open, as its own result.
    bool lastOpened = false;     // what the last prompt's answer left
};

namespace {

// Needed before a message carries these types as arguments, so the methods that send them call
// this first. The static's initialiser runs once, even with several threads arriving together.
void registerTypes()
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QMap<QString, QString>>();
        qDBusRegisterMetaType<QList<QDBusObjectPath>>();
        return true;
    }();
    Q_UNUSED(registered);
}

} // namespace

// Hands the D-Bus signals it is connected to on to a function.
class SecretSignalRelay : public QObject
{
    Q_OBJECT
public:
    SecretSignalRelay(std::function<void(const QDBusMessage &)> relay, QObject *parent)
        : QObject(parent), m_relay(std::move(relay))
    {
    }

    // Lets the function be set after construction: in unlock() it captures the relay itself, which
    // has to exist first.
    void setRelay(std::function<void(const QDBusMessage &)> relay) { m_relay = std::move(relay); }

public Q_SLOTS:
    // The connections name this slot as text, SLOT(relay(QDBusMessage)), so a change of its name
    // or parameter must be made there too; the compiler would not notice.
    void relay(const QDBusMessage &message)
    {
        if (m_relay)
            m_relay(message);
    }

private:
    std::function<void(const QDBusMessage &)> m_relay;
};

// The prompt state is made per store object, so reads and unlocks are coordinated among the
// callers of one store.
LibSecretStore::LibSecretStore(QDBusConnection bus) : m_bus(std::move(bus)), m_prompts(std::make_shared<UnlockPrompts>()) {}

void LibSecretStore::setError(const QString &message)
{
    // Keeps the latest failure only, and a later success does not clear it.
    std::lock_guard guard(m_lock);
    m_error = message;
}

QString LibSecretStore::errorString() const
{
    std::lock_guard guard(m_lock);
    return m_error;
}

SecretStore::Read LibSecretStore::read(const QString &service, const QString &account)
{
    // Most items asked for never existed (no key set, never paired): that is known over D-Bus
    // without loading libsecret. Where the search cannot answer, libsecret's read decides.
    if (exists(service, account) == Status::notFound)
        return {QString(), Status::notFound};
    // A search that failed in exists() has already left an error text, which stays even if this
    // read succeeds. The returned status decides, not errorString().
    return readFound(service, account);
}

// Searches first without unlocking, then decides under the prompt lock whether this read may
// prompt, and searches a second time if the item was locked. It blocks while a prompt is open, its
// own or another read's.
SecretStore::Read LibSecretStore::readFound(const QString &service, const QString &account)
{
    ErrorHolder e;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &e.error);
    if (!secrets) {
        setError(unavailableText(e.message()));
        return {};
    }
    GHashTable *attributes = attributesFor(service, &account);
    // SECRET_SEARCH_ALL is not given, so at most one item comes back and looking at the head of
    // the list is enough.
    const auto search = [&](bool unlocking) {
        const auto flags = unlocking ? SECRET_SEARCH_UNLOCK | SECRET_SEARCH_LOAD_SECRETS : SECRET_SEARCH_LOAD_SECRETS;
        return secret_service_search_sync(secrets, schema(), attributes, static_cast<SecretSearchFlags>(flags), nullptr,
                                          &e.error);
    };
    GList *items = search(false);
    const auto lockedItem = [](GList *found) {
        return found && secret_item_get_locked(static_cast<SecretItem *>(found->data));
    };
    UnlockPrompts &prompts = *m_prompts;
    if (!e.error && lockedItem(items)) {
        bool prompt = false;
        {
            std::unique_lock guard(prompts.lock);
            if (prompts.readsPrompting > 0) {
                // Waiting releases the lock, so the prompting read can take it to report its
                // answer. `prompt` stays false: this read then searches again without a prompt of
                // its own.
                prompts.answered.wait(guard, [&] { return prompts.readsPrompting == 0; });
            } else if (!prompts.askedSinceOpen && !prompts.unlockPrompting) {
                // Claimed under the same lock as the test above; otherwise two reads could both
                // find no prompt open and each show one.
                prompt = true;
                prompts.askedSinceOpen = true;
                ++prompts.readsPrompting;
            }
        }
        g_list_free_full(items, g_object_unref);
        // Asked again: another read's prompt may have opened it meanwhile.
        items = search(prompt);
        if (prompt) {
            std::lock_guard guard(prompts.lock);
            --prompts.readsPrompting;
            // Counts as opened only when the second search gave no error and an unlocked item. It
            // is set together with the lowered count, so whoever sees the prompt gone also sees
            // its result.
            prompts.lastOpened = !e.error && items && !lockedItem(items);
            prompts.answered.notify_all();
        }
    } else if (!e.error && items) {
        std::lock_guard guard(prompts.lock);
        prompts.askedSinceOpen = false;
    }
    g_hash_table_unref(attributes);
    g_object_unref(secrets);
    if (e.error) {
        setError(unavailableText(e.message()));
        return {};
    }
    if (!items)
        return {QString(), Status::notFound};

    Read result;
    auto *item = static_cast<SecretItem *>(items->data);
    // A found item that stays locked or yields no secret is a refusal, not an absence.
    if (!secret_item_get_locked(item)) {
        if (SecretValue *value = secret_item_get_secret(item)) {
            gsize length = 0;
            // The bytes belong to `value`, so the text is copied out before the unref below.
            const gchar *bytes = secret_value_get(value, &length);
            result.text = QString::fromUtf8(bytes, qsizetype(length));
            result.status = Status::ok;
            secret_value_unref(value);
        }
    }
    g_list_free_full(items, g_object_unref);
    if (result.status != Status::ok)
        setError(unavailableText({}));
    return result;
}

bool LibSecretStore::store(const QString &service, const QString &account, const QString &secret)
{
    ErrorHolder e;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &e.error);
    if (!secrets) {
        setError(unavailableText(e.message()));
        return false;
    }
    const QByteArray bytes = secret.toUtf8();
    SecretValue *value = secret_value_new(bytes.constData(), bytes.size(), "text/plain");
    GHashTable *attributes = attributesFor(service, &account);
    const QByteArray label = (service + u' ' + account).toUtf8();
    // Writes to the default collection, the same one unlock() opens through the "default" alias.
    const gboolean stored = secret_service_store_sync(secrets, schema(), attributes, SECRET_COLLECTION_DEFAULT,
                                                      label.constData(), value, nullptr, &e.error);
    g_hash_table_unref(attributes);
    secret_value_unref(value);
    g_object_unref(secrets);
    if (!stored) {
        setError(unavailableText(e.message()));
        return false;
    }
    return true;
}

bool LibSecretStore::remove(const QString &service, const QString &account)
{
    ErrorHolder e;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &e.error);
    if (!secrets) {
        setError(unavailableText(e.message()));
        return false;
    }
    GHashTable *attributes = attributesFor(service, &account);
    // The return value is also false when nothing matched, so the error is tested instead:
    // removing an item that does not exist counts as success.
    secret_service_clear_sync(secrets, schema(), attributes, nullptr, &e.error);
    g_hash_table_unref(attributes);
    g_object_unref(secrets);
    if (e.error) {
        setError(unavailableText(e.message()));
        return false;
    }
    return true;
}

// An empty list means the service has no items; an empty optional means the keyring could not be
// asked.
std::optional<QStringList> LibSecretStore::accounts(const QString &service)
{
    ErrorHolder e;
    SecretService *secrets = secret_service_get_sync(SECRET_SERVICE_NONE, nullptr, &e.error);
    if (!secrets) {
        setError(unavailableText(e.message()));
        return std::nullopt;
    }
    GHashTable *attributes = attributesFor(service, nullptr);
    // Neither unlocking nor loading secrets is requested, so listing accounts does not prompt.
    GList *items = secret_service_search_sync(secrets, schema(), attributes, SECRET_SEARCH_ALL, nullptr, &e.error);
    g_hash_table_unref(attributes);
    g_object_unref(secrets);
    if (e.error) {
        setError(unavailableText(e.message()));
        return std::nullopt;
    }
    QStringList names;
    for (GList *node = items; node; node = node->next) {
        GHashTable *itemAttributes = secret_item_get_attributes(static_cast<SecretItem *>(node->data));
        if (const auto *account = static_cast<const gchar *>(g_hash_table_lookup(itemAttributes, "account")))
            names.append(QString::fromUtf8(account));
        g_hash_table_unref(itemAttributes);
    }
    g_list_free_full(items, g_object_unref);
    return names;
}

std::optional<SecretStore::Status> LibSecretStore::exists(const QString &service, const QString &account)
{
    registerTypes();
    // The attributes libsecret stores with every item of the schema, the schema's name too.
    const QMap<QString, QString> attributes{{QStringLiteral("xdg:schema"), QString::fromLatin1(SchemaName)},
                                            {QStringLiteral("service"), service},
                                            {QStringLiteral("account"), account}};
    QDBusMessage call = QDBusMessage::createMethodCall(
        QStringLiteral("org.freedesktop.secrets"), QStringLiteral("/org/freedesktop/secrets"),
        QStringLiteral("org.freedesktop.Secret.Service"), QStringLiteral("SearchItems"));
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = m_bus.call(call);
    const QList<QVariant> found = reply.arguments();
    // A good reply holds exactly two lists of paths, first the unlocked items, then the locked
    // ones. Anything else is reported as unavailable, which makes read() go on to libsecret.
    if (reply.type() != QDBusMessage::ReplyMessage || found.size() != 2) {
        setError(unavailableText(reply.errorMessage()));
        return Status::unavailable;
    }
    // Items of a locked collection are listed apart: they exist all the same.
    const auto unlocked = qdbus_cast<QList<QDBusObjectPath>>(found.at(0));
    const auto locked = qdbus_cast<QList<QDBusObjectPath>>(found.at(1));
    return unlocked.isEmpty() && locked.isEmpty() ? Status::notFound : Status::ok;
}

// True when at least one item of the service is in the locked list: ([], [a]) gives true, ([a],
// []) and ([], []) give false. A failed search gives an empty optional and, unlike in exists(),
// leaves the error text alone.
std::optional<bool> LibSecretStore::locked(const QString &service)
{
    registerTypes();
    const QMap<QString, QString> attributes{{QStringLiteral("xdg:schema"), QString::fromLatin1(SchemaName)},
                                            {QStringLiteral("service"), service}};
    QDBusMessage call = serviceCall(QStringLiteral("SearchItems"));
    call << QVariant::fromValue(attributes);
    const QDBusMessage reply = m_bus.call(call);
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().size() != 2)
        return std::nullopt;
    return !qdbus_cast<QList<QDBusObjectPath>>(reply.arguments().at(1)).isEmpty();
}

// Returns at once and goes on by signals: ReadAlias, then Unlock, then, if the keyring wants one,
// a prompt and its Completed signal. `done` is called at most once, and not at all when `context`
// is destroyed first. `context` must not be null, as it owns the watchers.
void LibSecretStore::unlock(QObject *context, std::function<void(bool opened)> done)
{
    registerTypes();
    const QPointer<QObject> guard(context);
    // The callbacks hold this copy and not `this`, since the store may be gone when the answer
    // comes.
    const std::shared_ptr<UnlockPrompts> prompts = m_prompts;
    {
        std::lock_guard held(prompts->lock);
        // A prompt already open is this one: its answer is the answer.
        if (prompts->readsPrompting > 0 || prompts->unlockPrompting) {
            // Polls every 100 ms instead of waiting on the condition variable, which would block
            // the thread's event loop.
            auto *waiting = new QTimer(context);
            QObject::connect(waiting, &QTimer::timeout, context, [waiting, prompts, guard, done] {
                bool opened = false;
                {
                    std::lock_guard held(prompts->lock);
                    if (prompts->readsPrompting > 0 || prompts->unlockPrompting)
                        return;
                    opened = prompts->lastOpened;
                }
                waiting->deleteLater();
                if (guard)
                    done(opened);
            });
            waiting->start(100);
            return;
        }
        // Set under the lock that found no prompt open, so none can start in between. From here
        // on, settle() has to run on each path, or later unlocks would keep polling.
        prompts->unlockPrompting = true;
        prompts->askedSinceOpen = true;
    }
    // Answered once: by the keyring, or by the asker going before the answer came.
    const auto answered = std::make_shared<bool>(false);
    auto settle = [prompts, answered](bool opened) {
        // The first call finds false and goes on; a second finds true and changes nothing, so a
        // late answer cannot disturb a newer prompt's state.
        if (std::exchange(*answered, true))
            return false;
        std::lock_guard held(prompts->lock);
        prompts->unlockPrompting = false;
        prompts->lastOpened = opened;
        return true;
    };
    // The watchers die with `context`, and `finish` would then not run. This clears
    // `unlockPrompting` in that case.
    QObject::connect(context, &QObject::destroyed, [settle] { settle(false); });
    auto finish = [guard, done, settle](bool opened) {
        if (settle(opened) && guard)
            done(opened);
    };
    QDBusConnection bus = m_bus;
    // What this program stores goes to the default collection: that one is unlocked.
    QDBusMessage alias = serviceCall(QStringLiteral("ReadAlias"));
    alias << QStringLiteral("default");
    auto *reading = new QDBusPendingCallWatcher(bus.asyncCall(alias), context);
    QObject::connect(reading, &QDBusPendingCallWatcher::finished, context, [bus, context, finish](QDBusPendingCallWatcher *w) mutable {
        w->deleteLater();
        const QDBusPendingReply<QDBusObjectPath> collection = *w;
        // The path "/" stands for no object: no collection has the alias, so there is nothing to
        // unlock.
        if (collection.isError() || collection.value().path() == u"/") {
            finish(false);
            return;
        }
        QDBusMessage unlock = serviceCall(QStringLiteral("Unlock"));
        unlock << QVariant::fromValue(QList<QDBusObjectPath>{collection.value()});
        auto *unlocking = new QDBusPendingCallWatcher(bus.asyncCall(unlock), context);
        QObject::connect(unlocking, &QDBusPendingCallWatcher::finished, context, [bus, context, finish](QDBusPendingCallWatcher *u) mutable {
            u->deleteLater();
            const QDBusPendingReply<QList<QDBusObjectPath>, QDBusObjectPath> answer = *u;
            if (answer.isError()) {
                finish(false);
                return;
            }
            const QString prompt = answer.argumentAt<1>().path();
            if (prompt == u"/") {
                // Without a prompt the answer is already final: the first list names what is
                // unlocked now, and an empty one means the collection stayed locked.
                finish(!answer.argumentAt<0>().isEmpty());
                return;
            }
            // The keyring asks the user through the desktop and says when they answered.
            QDBusConnection promptBus = bus;
            auto *relay = new SecretSignalRelay({}, context);
            relay->setRelay([relay, promptBus, prompt, finish](const QDBusMessage &completed) mutable {
                promptBus.disconnect(kSecretsName, prompt, kPromptInterface, QStringLiteral("Completed"), relay,
                                     SLOT(relay(QDBusMessage)));
                // Deferred, because this function is stored in the relay and is running from its
                // slot.
                relay->deleteLater();
                const bool dismissed = completed.arguments().value(0).toBool();
                finish(!dismissed);
            });
            // Connected before Prompt is sent, so that a quick answer is not missed.
            bus.connect(kSecretsName, prompt, kPromptInterface, QStringLiteral("Completed"), relay,
                        SLOT(relay(QDBusMessage)));
            QDBusMessage show = QDBusMessage::createMethodCall(kSecretsName, prompt, kPromptInterface, QStringLiteral("Prompt"));
            show << QString();
            auto *showing = new QDBusPendingCallWatcher(bus.asyncCall(show), relay);
            // A successful reply only means that the prompt was started; the result comes with
            // Completed. An error means no such signal is to be expected, so the unlock ends here
            // as not opened.
            QObject::connect(showing, &QDBusPendingCallWatcher::finished, relay, [relay, finish](QDBusPendingCallWatcher *p) {
                p->deleteLater();
                if (p->isError()) {
                    relay->deleteLater();
                    finish(false);
                }
            });
        });
    });
}

// `changed` gets no details of the signal, so the caller has to ask locked() for the new state.
// The relay is a child of `context` and the watch ends with it.
void LibSecretStore::watchLock(QObject *context, std::function<void()> changed)
{
    auto *relay = new SecretSignalRelay([changed](const QDBusMessage &) { changed(); }, context);
    m_bus.connect(kSecretsName, kServicePath, kServiceInterface, QStringLiteral("CollectionChanged"), relay,
                  SLOT(relay(QDBusMessage)));
}

#include "LibSecretStore.moc"
