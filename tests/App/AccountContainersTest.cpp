// Whole containers against the project's own server on 127.0.0.1: one account, two devices,
// one circle. The user defaults and the keyring belong to the process, so the second device
// is this test program started again on a test of its own, with its own folders.
#include "AppContainer.h"
#include "ActivationSequence.h"
#include "AppDefaults.h"
#include "CloudAccount.h"
#include "CloudServer.h"
#include "DataStore.h"
#include "Eventually.h"
#include "MailedCode.h"
#include "MainWindowShell.h"
#include "Note.h"
#include "RecordNumbers.h"
#include "OndravaApplication.h"
#include "RelayServer.h"
#include "RelayWithCloud.h"
#include "SyncEngine.h"
#include "InMemoryAppTest.h"
#include "TaskFailure.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QUuid>

#include <cstdio>

namespace {

constexpr char secondBase[] = "ONDRAVA_SECOND_DEVICE_BASE";
constexpr char secondEmail[] = "ONDRAVA_SECOND_DEVICE_EMAIL";
const QString password = QStringLiteral("long password 1");

void addNote(DataStore &store, const QString &title)
{
    auto note = std::make_shared<Note>(Note::RebuildTag{});
    note->setId(nextRecordNumber<Note>());
    note->setTitle(title);
    store.context().insert(note);
}

QStringList titles(DataStore &store)
{
    QStringList out;
    for (const auto &note : store.context().fetch<Note>())
        out << note->title();
    out.sort();
    return out;
}

class AccountContainersTest : public InMemoryAppTest
{
protected:
    void SetUp() override
    {
        InMemoryAppTest::SetUp();
        if (qEnvironmentVariableIsSet(secondBase))
            return; // the second device: the first one's server
        RelayServer::Options relayOptions;
        relayOptions.database = dir.filePath(QStringLiteral("relay.sqlite"));
        relayOptions.port = 0;
        CloudServer::Options cloudOptions;
        cloudOptions.database = dir.filePath(QStringLiteral("cloud.sqlite"));
        cloudOptions.mail.folder = dir.filePath(QStringLiteral("mail"));
        ASSERT_TRUE(startRelayWithCloud(relayOptions, cloudOptions, relay, cloud));
        // One server answers the account and the relay: the relay address follows the cloud's.
        appDefaults().setValue(QStringLiteral("cloud_base_url"), base());
    }
    void TearDown() override { appDefaults().remove(QStringLiteral("cloud_base_url")); }

    QString base() const { return QStringLiteral("http://127.0.0.1:%1").arg(relay->port()); }

    QString mailedCode(const QString &email) const
    {
        return ::mailedCode(dir.filePath(QStringLiteral("mail")), email);
    }

    // An address of its own for each account made here.
    static QString freshEmail(const char *prefix)
    {
        return QLatin1String(prefix) + QUuid::createUuid().toString(QUuid::Id128).left(12) + QStringLiteral("@example.org");
    }

    // The first device holds a note and registers the account with it.
    void registersWithANote(AppContainer &a, const QString &email)
    {
        addNote(a.store(), QStringLiteral("甲"));
        ASSERT_TRUE(a.store().save());
        ASSERT_FALSE(failureOf(a.cloudAccount().client().sendCode(email, QStringLiteral("register"))));
        ASSERT_FALSE(failureOf(a.cloudAccount().registerAccount(email, password, mailedCode(email), true)));
    }

    QTemporaryDir dir;
    std::unique_ptr<RelayServer> relay;
    std::unique_ptr<CloudServer> cloud;
};

} // namespace

TEST_F(AccountContainersTest, RegisteringOnOneAndSigningInOnAnotherMakesOneCircle)
{
    const QString email = freshEmail("u.");
    auto first = device();
    AppContainer &a = first->container();
    addNote(a.store(), QStringLiteral("甲"));
    ASSERT_TRUE(a.store().save());
    ASSERT_FALSE(failureOf(a.cloudAccount().client().sendCode(email, QStringLiteral("register"))));
    const QString code = mailedCode(email);
    ASSERT_EQ(code.size(), 6);
    ASSERT_FALSE(failureOf(a.cloudAccount().registerAccount(email, password, code, true)));
    ASSERT_TRUE(a.syncEngine().isEnabled());
    QCoro::waitFor(a.periodicRefresh());
    EXPECT_EQ(a.syncEngine().lastError(), QString());

    // The second device signs in with the password, finds the first one's note and adds its own.
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(secondBase), base());
    environment.insert(QString::fromLatin1(secondEmail), email);
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=AccountContainersTest.DISABLED_SecondDeviceSignsIn")});
    // The servers live on this thread: wait with the event loop running.
    ASSERT_EVENTUALLY(second.state() == QProcess::NotRunning, 120000);
    const QString output = QString::fromUtf8(second.readAll());
    ASSERT_EQ(second.exitCode(), 0) << output.toStdString();
    const auto circle = QRegularExpression(QStringLiteral("circle=(\\S+)")).match(output);
    ASSERT_TRUE(circle.hasMatch()) << output.toStdString();
    EXPECT_EQ(circle.captured(1), a.syncEngine().keys()->circleId);

    // A refresh that finds the engine in another pass only asks for one more: refresh until
    // the other device's note is in.
    for (int round = 0; round < 10 && titles(a.store()).size() < 2; ++round) {
        QCoro::waitFor(a.periodicRefresh());
        ASSERT_EVENTUALLY(!a.syncEngine().isSyncing());
    }
    EXPECT_EQ(titles(a.store()), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
}

// Run only by the test above, as its second device.
TEST_F(AccountContainersTest, DISABLED_SecondDeviceSignsIn)
{
    const QString base = qEnvironmentVariable(secondBase);
    ASSERT_FALSE(base.isEmpty());
    appDefaults().setValue(QStringLiteral("cloud_base_url"), base);
    auto app = device();
    AppContainer &b = app->container();
    ASSERT_FALSE(b.syncEngine().isEnabled());
    ASSERT_FALSE(failureOf(b.cloudAccount().signIn(qEnvironmentVariable(secondEmail), password, true)));
    ASSERT_TRUE(b.syncEngine().isEnabled());
    for (int round = 0; round < 10 && titles(b.store()).isEmpty(); ++round) {
        QCoro::waitFor(b.periodicRefresh());
        ASSERT_EVENTUALLY(!b.syncEngine().isSyncing());
    }
    ASSERT_EQ(titles(b.store()), QStringList{QStringLiteral("甲")});
    addNote(b.store(), QStringLiteral("乙"));
    ASSERT_TRUE(b.store().save());
    // The save's own pass may hold the engine: the refresh after it has finished sends the note.
    QCoro::waitFor(b.periodicRefresh());
    ASSERT_EVENTUALLY(!b.syncEngine().isSyncing());
    QCoro::waitFor(b.periodicRefresh());
    ASSERT_EQ(b.syncEngine().lastError(), QString());
    std::printf("circle=%s\n", qPrintable(b.syncEngine().keys()->circleId));
    std::fflush(stdout);
}

TEST_F(AccountContainersTest, ASignedOutDeviceLeavesItsCircleAtStartUnlessItIsADemonstration)
{
    auto app = device();
    AppContainer &c = app->container();
    // The main window opens and activates at once, which starts the container too.
    c.activation().demo = true;
    ASSERT_TRUE(c.cloudAccount().isConfigured());
    ASSERT_FALSE(c.cloudAccount().signedIn());
    bool enabled = false;
    QCoro::waitFor([](SyncEngine &engine, bool *out) -> QCoro::Task<void> { *out = co_await engine.enable(); }(c.syncEngine(), &enabled));
    ASSERT_TRUE(enabled);

    QCoro::waitFor(c.start());
    EXPECT_TRUE(c.syncEngine().isEnabled());

    c.activation().demo = false;
    QCoro::waitFor(c.start());
    EXPECT_FALSE(c.syncEngine().isEnabled());
}

namespace {

constexpr char phaseFile[] = "ONDRAVA_SECOND_DEVICE_PHASE";

// Gives the second device its next step through a file it watches.
void tellPhase(const QString &path, const QByteArray &phase)
{
    QFile file(path + QStringLiteral(".new"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(phase);
    file.close();
    QFile::remove(path);
    ASSERT_TRUE(QFile::rename(path + QStringLiteral(".new"), path));
}

QString phaseOf(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

bool listed(const QList<SyncPeer> &peers, const QString &id)
{
    return std::any_of(peers.begin(), peers.end(), [&](const SyncPeer &peer) { return peer.id == id; });
}

} // namespace

// A second device signed in by the password, renamed, signed out and signed in again: the
// first device, over an honest server, raises no alarm at any step, lists it as one of the
// user's devices under its new name while it is in, and not once it has left.
TEST_F(AccountContainersTest, ASecondDeviceRaisesNoAlarmAcrossARenameASignOutAndARejoin)
{
    const QString email = freshEmail("h.");
    auto first = device();
    AppContainer &a = first->container();
    ASSERT_NO_FATAL_FAILURE(registersWithANote(a, email));
    QCoro::waitFor(a.periodicRefresh());

    const QString phase = dir.filePath(QStringLiteral("phase"));
    QProcess second;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(secondBase), base());
    environment.insert(QString::fromLatin1(secondEmail), email);
    environment.insert(QString::fromLatin1(phaseFile), phase);
    second.setProcessEnvironment(environment);
    second.setProcessChannelMode(QProcess::MergedChannels);
    second.start(QCoreApplication::applicationFilePath(),
                 {QStringLiteral("--gtest_also_run_disabled_tests"),
                  QStringLiteral("--gtest_filter=AccountContainersTest.DISABLED_SecondDeviceComesAndGoes")});
    QString output;
    // The next value the second device printed as "key=value", once it has.
    const auto said = [&](const QString &key) -> QString {
        const QRegularExpression pattern(QStringLiteral("(?:^|\\n)") + key + QStringLiteral("=(\\S+)"));
        QString value;
        EXPECT_TRUE(QTest::qWaitFor(
            [&] {
                output += QString::fromUtf8(second.readAll());
                const auto match = pattern.match(output);
                value = match.hasMatch() ? match.captured(1) : QString();
                return !value.isEmpty() || second.state() == QProcess::NotRunning;
            },
            120000));
        EXPECT_FALSE(value.isEmpty()) << output.toStdString();
        return value;
    };
    const auto refresh = [&a] {
        for (int round = 0; round < 3; ++round) {
            QCoro::waitFor(a.periodicRefresh());
            ASSERT_EVENTUALLY(!a.syncEngine().isSyncing());
        }
    };

    const QString b = said(QStringLiteral("device"));
    refresh();
    EXPECT_EQ(titles(a.store()), (QStringList{QStringLiteral("乙"), QStringLiteral("甲")}));
    EXPECT_TRUE(a.syncEngine().integrityAlert().isEmpty()) << a.syncEngine().integrityAlert().toStdString();
    EXPECT_TRUE(listed(a.syncEngine().peers(), b));
    EXPECT_FALSE(listed(a.syncEngine().unregisteredPeers(), b)) << "the same version, so no upgrade to ask for";
    for (const SyncPeer &peer : a.syncEngine().peers()) {
        if (peer.id == b) {
            EXPECT_EQ(peer.info.name, QStringLiteral("乙笔记本"));
        }
    }

    tellPhase(phase, "signOut");
    said(QStringLiteral("signedOut"));
    refresh();
    EXPECT_TRUE(a.syncEngine().integrityAlert().isEmpty()) << a.syncEngine().integrityAlert().toStdString();
    EXPECT_FALSE(listed(a.syncEngine().peers(), b)) << "a device that left is not listed as synced";

    tellPhase(phase, "signIn");
    const QString again = said(QStringLiteral("rejoined"));
    refresh();
    EXPECT_TRUE(a.syncEngine().integrityAlert().isEmpty()) << a.syncEngine().integrityAlert().toStdString();
    EXPECT_TRUE(listed(a.syncEngine().peers(), again));
    EXPECT_FALSE(listed(a.syncEngine().unregisteredPeers(), again));

    tellPhase(phase, "end");
    ASSERT_EVENTUALLY(second.state() == QProcess::NotRunning, 120000);
    output += QString::fromUtf8(second.readAll());
    EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
}

// Run only by the test above, as its second device, one step at a time.
TEST_F(AccountContainersTest, DISABLED_SecondDeviceComesAndGoes)
{
    const QString base = qEnvironmentVariable(secondBase);
    const QString phase = qEnvironmentVariable(phaseFile);
    ASSERT_FALSE(base.isEmpty() || phase.isEmpty());
    appDefaults().setValue(QStringLiteral("cloud_base_url"), base);
    const QString email = qEnvironmentVariable(secondEmail);
    auto app = device();
    AppContainer &b = app->container();
    const auto refresh = [&b] {
        for (int round = 0; round < 3; ++round) {
            QCoro::waitFor(b.periodicRefresh());
            ASSERT_EVENTUALLY(!b.syncEngine().isSyncing());
        }
    };
    ASSERT_FALSE(failureOf(b.cloudAccount().signIn(email, password, true)));
    refresh();
    ASSERT_EQ(titles(b.store()), QStringList{QStringLiteral("甲")});
    b.syncEngine().renameDevice(QStringLiteral("乙笔记本"));
    addNote(b.store(), QStringLiteral("乙"));
    ASSERT_TRUE(b.store().save());
    refresh();
    ASSERT_EQ(b.syncEngine().lastError(), QString());
    std::printf("device=%s\n", qPrintable(b.syncEngine().device()));
    std::fflush(stdout);

    ASSERT_EVENTUALLY(phaseOf(phase) == QStringLiteral("signOut"), 120000);
    ASSERT_FALSE(failureOf(b.cloudAccount().signOut(true, false)));
    ASSERT_FALSE(b.syncEngine().isEnabled());
    std::printf("signedOut=1\n");
    std::fflush(stdout);

    ASSERT_EVENTUALLY(phaseOf(phase) == QStringLiteral("signIn"), 120000);
    ASSERT_FALSE(failureOf(b.cloudAccount().signIn(email, password, true)));
    refresh();
    ASSERT_TRUE(b.syncEngine().isEnabled());
    std::printf("rejoined=%s\n", qPrintable(b.syncEngine().device()));
    std::fflush(stdout);
    ASSERT_EVENTUALLY(phaseOf(phase) == QStringLiteral("end"), 120000);
}

// "移除并清除它上面的数据": the removed device erases its records however it learns of the
// removal first: the account page's check (its session is revoked), a pull, or a write the
// closed circle refuses.
TEST_F(AccountContainersTest, ARemovedDeviceErasesItselfWhicheverWayItLearns)
{
    for (const char *way : {"account", "pull", "push"}) {
        SCOPED_TRACE(way);
        const QString email = freshEmail("w.");
        auto first = device();
        AppContainer &a = first->container();
        ASSERT_NO_FATAL_FAILURE(registersWithANote(a, email));
        QCoro::waitFor(a.periodicRefresh());

        const QString phase = dir.filePath(QStringLiteral("removal-") + QString::fromLatin1(way));
        QProcess second;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QString::fromLatin1(secondBase), base());
        environment.insert(QString::fromLatin1(secondEmail), email);
        environment.insert(QString::fromLatin1(phaseFile), phase);
        second.setProcessEnvironment(environment);
        second.setProcessChannelMode(QProcess::MergedChannels);
        second.start(QCoreApplication::applicationFilePath(),
                     {QStringLiteral("--gtest_also_run_disabled_tests"),
                      QStringLiteral("--gtest_filter=AccountContainersTest.DISABLED_SecondDeviceIsRemoved")});
        QString output;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                output += QString::fromUtf8(second.readAll());
                return output.contains(QStringLiteral("device=")) || second.state() == QProcess::NotRunning;
            },
            120000));
        const auto id = QRegularExpression(QStringLiteral("device=(\\S+)")).match(output);
        ASSERT_TRUE(id.hasMatch()) << output.toStdString();
        for (int round = 0; round < 10 && titles(a.store()).size() < 2; ++round) {
            QCoro::waitFor(a.periodicRefresh());
            ASSERT_EVENTUALLY(!a.syncEngine().isSyncing());
        }
        ASSERT_EQ(titles(a.store()).size(), 2);

        // As the removal sheet does it: the device's session goes, then the device.
        QCoro::waitFor(a.cloudAccount().revokeDevice(id.captured(1)));
        ASSERT_FALSE(failureOf(a.syncEngine().removeDevice(id.captured(1), true)));
        tellPhase(phase, way);
        ASSERT_EVENTUALLY(second.state() == QProcess::NotRunning, 120000);
        output += QString::fromUtf8(second.readAll());
        EXPECT_EQ(second.exitCode(), 0) << output.toStdString();
        EXPECT_TRUE(output.contains(QStringLiteral("erased=1"))) << output.toStdString();
    }
}

// Run only by the test above, as the device removed.
TEST_F(AccountContainersTest, DISABLED_SecondDeviceIsRemoved)
{
    const QString base = qEnvironmentVariable(secondBase);
    const QString phase = qEnvironmentVariable(phaseFile);
    ASSERT_FALSE(base.isEmpty() || phase.isEmpty());
    appDefaults().setValue(QStringLiteral("cloud_base_url"), base);
    auto app = device();
    AppContainer &b = app->container();
    const auto refresh = [&b] {
        QCoro::waitFor(b.periodicRefresh());
        ASSERT_EVENTUALLY(!b.syncEngine().isSyncing());
    };
    ASSERT_FALSE(failureOf(b.cloudAccount().signIn(qEnvironmentVariable(secondEmail), password, true)));
    refresh();
    addNote(b.store(), QStringLiteral("乙"));
    ASSERT_TRUE(b.store().save());
    refresh();
    refresh();
    ASSERT_EQ(titles(b.store()).size(), 2);
    std::printf("device=%s\n", qPrintable(b.syncEngine().device()));
    std::fflush(stdout);

    ASSERT_EVENTUALLY(!phaseOf(phase).isEmpty(), 120000);
    const QString way = phaseOf(phase);
    if (way == QLatin1String("account")) {
        // The account page asks the service while its sync section runs a pass.
        auto pass = b.syncEngine().syncNow();
        QCoro::waitFor(b.cloudAccount().usage());
        QCoro::waitFor(std::move(pass));
    } else if (way == QLatin1String("push")) {
        addNote(b.store(), QStringLiteral("丙"));
        ASSERT_TRUE(b.store().save());
    }
    refresh();
    std::printf("erased=%d\n", titles(b.store()).isEmpty() && !b.syncEngine().isEnabled() ? 1 : 0);
    std::fflush(stdout);
}
