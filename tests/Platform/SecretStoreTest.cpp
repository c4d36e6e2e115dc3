#include "InMemorySecretStore.h"
#include "LibSecretStore.h"
#include "SecretStore.h"

#include <gtest/gtest.h>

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
    EXPECT_FALSE(store.accounts("svc").has_value());
    EXPECT_FALSE(store.errorString().isEmpty());
    EXPECT_FALSE(store.errorString().contains("secret-value"));
    store.setLocked(false);
    EXPECT_EQ(store.read("svc", "a").text, "secret-value");
}

TEST(SecretStore, TestRunsNeverReachTheDesktopKeyring)
{
    EXPECT_NE(dynamic_cast<InMemorySecretStore *>(secretStore().get()), nullptr);
}

TEST(SecretStore, AbsentKeyringReadsAsUnavailable)
{
    // A session bus that does not exist: the keyring cannot answer, and must not look empty.
    const QByteArray previous = qgetenv("DBUS_SESSION_BUS_ADDRESS");
    qputenv("DBUS_SESSION_BUS_ADDRESS", "unix:path=/nonexistent/ondrava-test-bus");
    LibSecretStore store;
    const auto read = store.read("ai.ondrava.tests", "provider.x.key");
    EXPECT_EQ(read.status, SecretStore::Status::unavailable);
    EXPECT_FALSE(store.store("ai.ondrava.tests", "provider.x.key", "k"));
    EXPECT_FALSE(store.accounts("ai.ondrava.tests").has_value());
    EXPECT_FALSE(store.errorString().isEmpty());
    if (previous.isNull())
        qunsetenv("DBUS_SESSION_BUS_ADDRESS");
    else
        qputenv("DBUS_SESSION_BUS_ADDRESS", previous);
}
