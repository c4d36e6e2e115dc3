/*
 * Checks the secret stores at three levels: the in-memory store on its own, LibSecretStore on a
 * bus that cannot be reached, and LibSecretStore on a private bus where FakeSecretService answers
 * searches. What ties them together is the difference between notFound, where the store answered
 * that there is no such item, and unavailable, where it could not answer. The fake records each
 * query it receives, which lets the last test check both the attributes sent and the number of
 * searches made. That test runs the fake on a second thread and shares the record with it under a
 * mutex.
 */
#include "InMemorySecretStore.h"
#include "LibSecretStore.h"
#include "LoadedLibraries.h"
#include "PrivateBus.h"
#include "SecretStore.h"

#include <QDBusConnection>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QFile>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

#include <mutex>

namespace {

// The Secret Service's search, over items given as attributes; each item may sit in a
// locked collection. It answers from its own thread, as the asking call blocks.
class FakeSecretService : public QObject
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Secret.Service")
public:
    struct Item
    {
        QMap<QString, QString> attributes;
        bool locked = false;
    };
    QList<Item> items;
    // Guards asked, which the serving thread appends to while the test thread reads it. The items
    // are filled in before the object changes threads.
    std::mutex lock;
    QList<QMap<QString, QString>> asked;

public slots:
    // Qt D-Bus sends the return value as the first output argument and the non-const reference as
    // the second, so the caller receives the unlocked paths and then the locked ones.
    QList<QDBusObjectPath> SearchItems(const QMap<QString, QString> &attributes, QList<QDBusObjectPath> &locked)
    {
        std::lock_guard guard(lock);
        asked << attributes;
        QList<QDBusObjectPath> unlocked;
        for (qsizetype i = 0; i < items.size(); ++i) {
            bool matches = true;
            // Each requested attribute has to match, while extra attributes on the item are
            // ignored. A missing key reads as an empty string, so an item without xdg:schema fails
            // a query that names a schema.
            for (auto it = attributes.cbegin(); it != attributes.cend(); ++it)
                matches = matches && items[i].attributes.value(it.key()) == it.value();
            if (matches)
                (items[i].locked ? locked : unlocked) << QDBusObjectPath(QStringLiteral("/item/%1").arg(i));
        }
        return unlocked;
    }
};

// Serves both as the attributes of a stored item and as the exact query expected from the store.
QMap<QString, QString> itemOf(const QString &account)
{
    return {{QStringLiteral("xdg:schema"), QStringLiteral("ai.ondrava.Secret")},
            {QStringLiteral("service"), QStringLiteral("ai.ondrava.tests")},
            {QStringLiteral("account"), account}};
}

} // namespace

TEST(SecretStore, InMemoryStoresReplacesAndRemoves)
{
    InMemorySecretStore store;
    EXPECT_EQ(store.read("svc", "a").status, SecretStore::Status::notFound);
    ASSERT_TRUE(store.store("svc", "a", "one"));
    ASSERT_TRUE(store.store("svc", "a", "two"));
    ASSERT_TRUE(store.store("other", "b", "x"));
    const auto read = store.read("svc", "a");
    EXPECT_EQ(read.status, SecretStore::Status::ok);
    EXPECT_EQ(read.text, "two");
    EXPECT_EQ(store.accounts("svc"), QStringList{"a"});
    EXPECT_TRUE(store.remove("svc", "a"));
    // Removing an item that is already gone counts as success.
    EXPECT_TRUE(store.remove("svc", "a"));
    EXPECT_EQ(store.read("svc", "a").status, SecretStore::Status::notFound);
}

TEST(SecretStore, LockedStoreRefusesWithoutLosingItems)
{
    InMemorySecretStore store;
    ASSERT_TRUE(store.store("svc", "a", "secret-value"));
    store.setLocked(true);
    const auto read = store.read("svc", "a");
    EXPECT_EQ(read.status, SecretStore::Status::unavailable);
    EXPECT_TRUE(read.text.isEmpty());
    EXPECT_FALSE(store.store("svc", "a", "new"));
    EXPECT_FALSE(store.remove("svc", "a"));
    // A locked store gives no list at all, since an empty list would claim that there are no
    // accounts.
    EXPECT_FALSE(store.accounts("svc").has_value());
    EXPECT_FALSE(store.errorString().isEmpty());
    EXPECT_FALSE(store.errorString().contains("secret-value"));
    store.setLocked(false);
    EXPECT_EQ(store.read("svc", "a").text, "secret-value");
}

TEST(SecretStore, TestRunsNeverReachTheDesktopKeyring)
{
    // The cast yields null for any other kind of store, so this fails if a test run is handed the
    // real keyring.
    EXPECT_NE(dynamic_cast<InMemorySecretStore *>(secretStore().get()), nullptr);
}

TEST(SecretStore, AbsentKeyringReadsAsUnavailable)
{
    // A session bus that does not exist: the keyring cannot answer, and must not look empty.
    // The search goes over a connection of its own: the process's session bus connection,
    // once an earlier test opened it, keeps the address it was opened with.
    const QByteArray absent = "unix:path=/nonexistent/ondrava-test-bus";
    // A null value means the variable was unset, in which case the end of the test removes it
    // again instead of leaving it empty.
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    // libsecret finds the session bus through the environment and not through the Qt connection,
    // so both have to point at the absent bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", absent);
    LibSecretStore store(QDBusConnection::connectToBus(QString::fromLatin1(absent), QStringLiteral("absent-keyring")));
    const auto read = store.read("ai.ondrava.tests", "provider.x.key");
    EXPECT_EQ(read.status, SecretStore::Status::unavailable);
    EXPECT_FALSE(store.store("ai.ondrava.tests", "provider.x.key", "k"));
    EXPECT_FALSE(store.accounts("ai.ondrava.tests").has_value());
    EXPECT_FALSE(store.errorString().isEmpty());
    QDBusConnection::disconnectFromBus(QStringLiteral("absent-keyring"));
    if (previous.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
}

TEST(SecretStore, WhetherAnItemExistsIsAskedWithoutReadingItsSecret)
{
    // Qt D-Bus can pass this map type to the SearchItems slot only once it is registered, so this
    // comes before the object is exported.
    qDBusRegisterMetaType<QMap<QString, QString>>();
    // A bus that starts no service on demand, so only the fake answers.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString config = dir.filePath(QStringLiteral("bus.conf"));
    {
        // The inner scope closes the file, so its whole text is written out before the daemon
        // reads it.
        QFile file(config);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                   " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                   "<busconfig><type>session</type><listen>unix:dir="
                   + dir.path().toUtf8()
                   + "</listen><policy context=\"default\"><allow send_destination=\"*\" eavesdrop=\"true\"/>"
                     "<allow eavesdrop=\"true\"/><allow own=\"*\"/></policy></busconfig>\n");
    }
    PrivateBus daemon(config);
    ASSERT_FALSE(daemon.address().isEmpty()) << "dbus-daemon did not start";
    QDBusConnection client = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("secrets-client"));
    ASSERT_TRUE(client.isConnected());
    LibSecretStore store(client);

    // No Secret Service on the bus: the keyring cannot say, which is not "missing".
    EXPECT_EQ(store.exists(QStringLiteral("ai.ondrava.tests"), QStringLiteral("a")), SecretStore::Status::unavailable);
    EXPECT_FALSE(store.errorString().isEmpty());

    QThread serving;
    serving.start();
    FakeSecretService service;
    // The third item has the right service and an account but no schema, which is what the
    // "other-schema" case relies on.
    service.items = {{itemOf(QStringLiteral("open")), false},
                     {itemOf(QStringLiteral("locked")), true},
                     {{{QStringLiteral("service"), QStringLiteral("ai.ondrava.tests")},
                       {QStringLiteral("account"), QStringLiteral("other-schema")}},
                      false}};
    // Calls to the slots now run in the event loop of the serving thread, which stays free while
    // the test thread waits inside exists() or read().
    service.moveToThread(&serving);
    // A second connection makes the calls travel through the daemon, as they would between two
    // programs.
    QDBusConnection server = QDBusConnection::connectToBus(daemon.address(), QStringLiteral("secrets-server"));
    ASSERT_TRUE(server.registerObject(QStringLiteral("/org/freedesktop/secrets"), &service,
                                      QDBusConnection::ExportAllSlots));
    // The name is claimed after the object is in place, so a caller that sees the service also
    // finds something to answer it.
    ASSERT_TRUE(server.registerService(QStringLiteral("org.freedesktop.secrets")));

    const struct
    {
        const char *account;
        SecretStore::Status expected;
    } cases[] = {
        {"open", SecretStore::Status::ok},
        // An item of a locked collection exists all the same; no unlock prompt is needed to tell.
        {"locked", SecretStore::Status::ok},
        {"absent", SecretStore::Status::notFound},
        // Only items written under this program's schema count, as when the secret is read.
        {"other-schema", SecretStore::Status::notFound},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.account);
        EXPECT_EQ(store.exists(QStringLiteral("ai.ondrava.tests"), QString::fromLatin1(c.account)), c.expected);
    }
    // Reading an item that does not exist needs no secret: one search, libsecret stays unloaded.
    const bool loadedBefore = isLibraryLoaded("libsecret");
    const auto searches = [&] {
        std::lock_guard guard(service.lock);
        return service.asked.size();
    };
    // The exists() calls above have already been recorded, so only the increase is compared.
    const qsizetype searchedBefore = searches();
    const auto absent = store.read(QStringLiteral("ai.ondrava.tests"), QStringLiteral("absent"));
    EXPECT_EQ(absent.status, SecretStore::Status::notFound);
    EXPECT_EQ(searches(), searchedBefore + 1);
    // An earlier test in the same process may have loaded the library, and then its presence says
    // nothing about this read.
    if (!loadedBefore) {
        EXPECT_FALSE(isLibraryLoaded("libsecret"));
    }
    {
        std::lock_guard guard(service.lock);
        ASSERT_FALSE(service.asked.isEmpty());
        // The exists() call made before the service was there never reached the fake, so the first
        // record belongs to the "open" case. Equality also shows that the query carries the
        // schema, service and account and nothing more.
        EXPECT_EQ(service.asked.first(), itemOf(QStringLiteral("open")));
    }

    server.unregisterService(QStringLiteral("org.freedesktop.secrets"));
    server.unregisterObject(QStringLiteral("/org/freedesktop/secrets"));
    QDBusConnection::disconnectFromBus(QStringLiteral("secrets-server"));
    QDBusConnection::disconnectFromBus(QStringLiteral("secrets-client"));
    // The thread has to be finished before the locals are destroyed: destroying a running QThread
    // aborts the program, and the fake must not be serving a call when it goes away.
    serving.quit();
    serving.wait();
}

#include "SecretStoreTest.moc"
