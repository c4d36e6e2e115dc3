#include "AppContainer.h"
#include "TestClock.h"
#include "SyncScreenEngine.h"
#include "SyncScreens.h"
#include "AppScreens.h"
#include "OndravaApplication.h"
#include "ToolPanels.h"
#include "Eventually.h"
#include "AppDefaults.h"
#include "TestSettings.h"
#include "ComputerUseTools.h"
#include "DataStore.h"
#include "NotificationCenter.h"
#include "ReminderScheduler.h"
#include "FakeLLMServer.h"
#include "FilingCoordinator.h"
#include "Note.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "RecordNumbers.h"
#include "Records.h"
#include "DesktopNotifier.h"
#include "DeviceKeys.h"
#include "FamilyVault.h"
#include "InMemorySecretStore.h"
#include "Region.h"
#include "ServiceKeys.h"
#include "InMemoryAppTest.h"
#include "HotkeyFeature.h"
#include "ServiceSettings.h"
#include "ConfigResolver.h"
#include "Tool.h"
#include "ToolGate.h"
#include "Uid.h"

#include "RecordSyncSource.h"
#include "ScopedSyncSource.h"
#include "SyncEngine.h"
#include "SyncState.h"

#include <QCoro/QCoroTask>
#include <QDir>
#include <QFile>

#include <nlohmann/json.hpp>

namespace {
class AppContainerTest : public InMemoryAppTest
{
};
} // namespace

TEST_F(AppContainerTest, AStoreThatCannotOpenStopsTheBuildWithItsMessage)
{
    QString error;
    auto container = AppContainer::make(
        [](QString *openError) {
            *openError = QStringLiteral("无法打开数据文件");
            return std::unique_ptr<DataStore>();
        },
        &error);
    EXPECT_FALSE(container);
    EXPECT_EQ(error, QStringLiteral("无法打开数据文件"));
}

TEST_F(AppContainerTest, EachContainerReadsTheRegionOfItsOwnStoreAgainAfterAProfileSave)
{
    auto container = inMemoryContainer();
    auto other = inMemoryContainer();
    ASSERT_TRUE(container && other);
    other->store().setProfile(QStringLiteral("app_region"), QStringLiteral("other"));
    ASSERT_TRUE(other->store().save());
    container->store().setProfile(QStringLiteral("app_region"), QStringLiteral("us"));
    ASSERT_TRUE(container->store().save());
    EXPECT_EQ(container->region().current(), Region::us);
    container->store().setProfile(QStringLiteral("app_region"), QStringLiteral("cn"));
    ASSERT_TRUE(container->store().save());
    EXPECT_EQ(container->region().current(), Region::cn);
    EXPECT_EQ(other->region().current(), Region::other);
}

TEST_F(AppContainerTest, OpensTheStoreFileInTheDataFolder)
{
    QString error;
    auto container = AppContainer::open(&error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_EQ(container->store().path(), env.dataDirectory() + QStringLiteral("/Ondrava.store"));
    // Both sync databases sit beside it.
    EXPECT_TRUE(container->syncState().isOpen());
    EXPECT_EQ(container->syncState().path(), env.dataDirectory() + QStringLiteral("/sync.sqlite"));
    EXPECT_EQ(container->familyState().path(), env.dataDirectory() + QStringLiteral("/family.sqlite"));
    EXPECT_TRUE(QFile::exists(env.dataDirectory() + QStringLiteral("/family.sqlite")));
}

// The program's device keys remember, in the user defaults, that they were made: one gone from
// the keyring at the next start is lost and said so, not made anew in its place.
TEST_F(AppContainerTest, ADeviceKeyGoneFromTheKeyringIsLostNotMadeAnew)
{
    auto keyring = std::make_shared<InMemorySecretStore>();
    AppContainer::Deps environment;
    environment.secrets = keyring;
    const QString path = DataStore::defaultPath();
    const auto open = [&] {
        QString error;
        auto container = AppContainer::make([path](QString *e) { return DataStore::open(path, e); }, &error, environment);
        EXPECT_TRUE(container) << error.toStdString();
        return container;
    };
    auto container = open();
    ASSERT_TRUE(container);
    ASSERT_TRUE(container->syncEngine().deviceKeys()->signingPublicKey());
    container.reset();
    ASSERT_TRUE(keyring->remove(KeyringFamilyVault::service(), QStringLiteral("dsig")));

    container = open();
    ASSERT_TRUE(container);
    EXPECT_FALSE(container->syncEngine().deviceKeys()->signingPublicKey());
    EXPECT_TRUE(container->syncEngine().deviceKeysLost());
    EXPECT_EQ(keyring->read(KeyringFamilyVault::service(), QStringLiteral("dsig")).status, SecretStore::Status::notFound);
}

// The personal circle's view of the records tells the engine when the store's log is being
// folded, so that pulled batches wait for the fold with the window running.
TEST_F(AppContainerTest, ThePersonalSyncSourceSeesTheStoresLogFolded)
{
    QString error;
    auto container = AppContainer::open(&error);
    ASSERT_TRUE(container) << error.toStdString();
    const ScopedSyncSource &source = container->personalSyncSource();
    EXPECT_FALSE(source.logFolding());
    // A save long enough to start a fold; a fold quick enough to end before the check is
    // followed by another save.
    const QString body(40 * 1024, QLatin1Char('x'));
    bool seen = false;
    for (int save = 0; save < 20 && !seen; ++save) {
        for (int i = 0; i < 150; ++i) {
            auto note = std::make_shared<Note>(Note::RebuildTag{});
            note->setId(save * 1000 + i + 1);
            note->setContent(body);
            container->store().context().insert(note);
        }
        ASSERT_TRUE(container->store().save());
        seen = source.logFolding();
    }
    EXPECT_TRUE(seen);
}

// A start the store stops leaves the data folder as it found it: the sync files it began to
// open beside the store are gone again, one from an earlier start is kept as it was.
TEST_F(AppContainerTest, AStartTheStoreStopsLeavesNoNewSyncFiles)
{
    const QDir dir(env.dataDirectory());
    QFile notAStore(DataStore::defaultPath());
    ASSERT_TRUE(notAStore.open(QIODevice::WriteOnly));
    notAStore.write(QByteArray(4096, 'x'));
    notAStore.close();
    QString storeError;
    ASSERT_FALSE(DataStore::startOpening(DataStore::defaultPath()).finish(&storeError));
    ASSERT_FALSE(storeError.isEmpty());
    const QStringList syncFiles = {QStringLiteral("sync.sqlite"), QStringLiteral("family.sqlite")};
    const auto leftOver = [&] {
        QStringList out;
        for (const QString &name : syncFiles)
            for (const QString &suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm"), QStringLiteral("-journal")})
                if (QFile::exists(dir.filePath(name + suffix)))
                    out << name + suffix;
        return out.join(QLatin1Char(' '));
    };

    QString error;
    EXPECT_FALSE(AppContainer::open(&error));
    EXPECT_EQ(error, storeError);
    EXPECT_EQ(leftOver(), QString());

    const QString earlier = dir.filePath(QStringLiteral("family.sqlite"));
    ASSERT_TRUE(SyncState::open(earlier, std::make_shared<InMemorySecretStore>())->isOpen());
    QFile earlierFile(earlier);
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    const QByteArray before = earlierFile.readAll();
    earlierFile.close();
    ASSERT_FALSE(before.isEmpty());
    EXPECT_FALSE(AppContainer::open(&error));
    EXPECT_EQ(error, storeError);
    EXPECT_EQ(leftOver(), QStringLiteral("family.sqlite"));
    ASSERT_TRUE(earlierFile.open(QIODevice::ReadOnly));
    EXPECT_EQ(earlierFile.readAll(), before);
}

// The sync section's status says what stops syncing before any sync is tried.
TEST_F(AppContainerTest, SyncStatusNamesAnUnopenableDatabaseAndAMissingRelay)
{
    QString error;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        EXPECT_EQ(container->personalSyncProblem(), QStringLiteral("没有设置同步服务器地址，同步不可用"));
    }
    {
        // The sync screens show the container's word.
        auto app = device();
        ASSERT_TRUE(app->screens().syncScreens());
        EXPECT_EQ(app->screens().syncScreens()->engine()->standingProblem(),
                  QStringLiteral("没有设置同步服务器地址，同步不可用"));
    }
    appDefaults().setValue(QStringLiteral("relay_base_url"), QStringLiteral("http://127.0.0.1:9/"));
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        EXPECT_EQ(container->personalSyncProblem(), QString());
    }
    // A folder where the database file should be cannot be opened as one.
    ASSERT_TRUE(QDir().mkpath(env.dataDirectory() + QStringLiteral("/sync.sqlite")));
    auto container = AppContainer::open(&error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_FALSE(container->syncState().isOpen());
    EXPECT_TRUE(container->personalSyncProblem().startsWith(QStringLiteral("同步记录无法打开，这台设备暂不同步：")))
        << container->personalSyncProblem().toStdString();
}

TEST_F(AppContainerTest, StartBringsTheUsersNameIntoTheProfile)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    EXPECT_TRUE(container->syncState().path().isEmpty());
    container->preferences().setUserName(QStringLiteral("小林"));
    QCoro::waitFor(container->periodicRefresh());
    EXPECT_EQ(container->store().profileValues().value(QStringLiteral("self_nickname")), QStringLiteral("小林"));
}

TEST_F(AppContainerTest, PlanToolsFollowTheDataToolsAndDeleteItemDeletesPlans)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    QStringList names;
    for (const auto &tool : container->registry().all())
        names << tool.name;
    const qsizetype calc = names.indexOf(QStringLiteral("calc_loan"));
    ASSERT_GT(calc, 0);
    EXPECT_EQ(names.mid(calc, 6), (QStringList{"calc_loan", "list_plans", "get_plan", "save_plan", "record_plan_entry",
                                               "simulate_plan_change"}));
    EXPECT_EQ(names.value(calc - 1), QStringLiteral("delete_item"));

    const Tool *save = container->registry().byName(QStringLiteral("save_plan"));
    EXPECT_TRUE(runTool(*save, {{"kind", "iou"}, {"direction", "lend"}, {"amount", "500"}}).startsWith(QStringLiteral("已保存：#1")));
    EXPECT_EQ(container->store().all<PlanRecord>().size(), 1);
    const Tool *remove = container->registry().byName(QStringLiteral("delete_item"));
    EXPECT_EQ(runTool(*remove, {{"type", "plan"}, {"id", JSON::number(1)}}), QStringLiteral("已删除"));
    EXPECT_TRUE(container->store().all<PlanRecord>().isEmpty());
}

TEST_F(AppContainerTest, EveryActivationAsksForTodaysBriefOnlyWhileItIsDue)
{
    FakeLLMServer server;
    ASSERT_TRUE(server.start());
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    chooseService(container->settings(), server.baseURL());
    container->preferences().setProactiveCare(false);
    const auto briefRequests = [&] {
        int count = 0;
        for (const auto &request : server.requests())
            count += request.body.contains("请为我生成今天的简报") ? 1 : 0;
        return count;
    };
    const nlohmann::json brief = {{"headline", "早"},
                                  {"items", {{{"title", "交房租"}, {"detail", "明天到期"}, {"prompt", "提醒我"}}}}};

    // The first activation finds the brief not yet allowed: nothing is asked.
    QCoro::waitFor(container->start());
    EXPECT_EQ(briefRequests(), 0);

    // Consent given later: the next activation generates it, and a second activation close
    // behind finds that generation running.
    container->preferences().setAiConsent(true);
    server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", brief.dump()}}));
    auto first = container->start();
    auto second = container->start();
    QCoro::waitFor(first);
    QCoro::waitFor(second);
    EXPECT_EQ(briefRequests(), 1);
    EXPECT_EQ(container->store().all<BriefingRecord>().size(), 1);

    // A later activation runs the hook again, and the current brief is not asked for.
    QCoro::waitFor(container->start());
    EXPECT_EQ(briefRequests(), 1);
    EXPECT_EQ(container->store().all<BriefingRecord>().size(), 1);
}

TEST_F(AppContainerTest, TheKeyringAndNotifierComeFromTheEnvironment)
{
    auto keyring = std::make_shared<InMemorySecretStore>();
    keyring->store(ServiceKeys::shared().service(), QStringLiteral("provider.ark_plan.key"), QStringLiteral("sk-env"));
    AppContainer::Deps environment;
    environment.secrets = keyring;
    environment.notifier = std::make_shared<NullDesktopNotifier>();
    auto container = inMemoryContainer(environment);
    ASSERT_TRUE(container);
    EXPECT_EQ(container->configs().llmConfig(QStringLiteral("ark_plan")).apiKey, u"sk-env");
}

// Two graphs in one process (tests make several) keep apart what each holds: the keys saved
// through one land in its own keyring only, and a hotkey action installed on one is not the other's.
TEST_F(AppContainerTest, TwoContainersInOneProcessShareNoKeysHotkeyActionsOrFloatingPanels)
{
    AppContainer::Deps firstEnvironment;
    AppContainer::Deps secondEnvironment;
    auto firstKeyring = std::make_shared<InMemorySecretStore>();
    auto secondKeyring = std::make_shared<InMemorySecretStore>();
    firstEnvironment.secrets = firstKeyring;
    secondEnvironment.secrets = secondKeyring;
    auto first = inMemoryContainer(firstEnvironment);
    auto second = inMemoryContainer(secondEnvironment);
    ASSERT_TRUE(first && second);
    EXPECT_EQ(first->secrets(), firstKeyring);

    ASSERT_TRUE(first->settings().keys().saveKey(QStringLiteral("deepseek"), QStringLiteral("sk-first"), false));
    const QString account = QStringLiteral("provider.deepseek.key");
    EXPECT_EQ(firstKeyring->read(first->settings().keys().service(), account).text, u"sk-first");
    EXPECT_EQ(secondKeyring->read(second->settings().keys().service(), account).status, SecretStore::Status::notFound);
    EXPECT_FALSE(second->settings().keys().hasKey(QStringLiteral("deepseek")));
    EXPECT_EQ(first->configs().llmConfig(QStringLiteral("deepseek")).apiKey, u"sk-first");
    EXPECT_TRUE(second->configs().llmConfig(QStringLiteral("deepseek")).apiKey.isEmpty());

    int presses = 0;
    first->hotkeyState().setAction(QStringLiteral("calculator"), [&presses] { ++presses; });
    EXPECT_FALSE(second->hotkeyState().action(QStringLiteral("calculator")));
    first->hotkeyState().action(QStringLiteral("calculator"))();
    EXPECT_EQ(presses, 1);

    // Each has floating panels of its own, with their views' own Escape.
    ToolPanelController *firstSearch = first->toolPanels().byId(QStringLiteral("search"));
    ToolPanelController *secondSearch = second->toolPanels().byId(QStringLiteral("search"));
    ASSERT_TRUE(firstSearch && secondSearch);
    EXPECT_NE(firstSearch, secondSearch);
    first->toolPanels().setEscapeHandler(QStringLiteral("search"), [] { return true; });
    EXPECT_FALSE(second->toolPanels().escapeHandler(QStringLiteral("search")));

    // The first one gone, the second one's keys and panels still answer.
    first.reset();
    ASSERT_TRUE(second->settings().keys().saveKey(QStringLiteral("deepseek"), QStringLiteral("sk-second"), false));
    EXPECT_EQ(second->configs().llmConfig(QStringLiteral("deepseek")).apiKey, u"sk-second");
    EXPECT_EQ(second->toolPanels().byId(QStringLiteral("search")), secondSearch);
}

// A plan's due notices reach the same scheduler pass as reminders: a loan whose first
// instalment falls in ten days is planned as a notification that opens its prompt.
TEST_F(AppContainerTest, PlanDueNoticesJoinTheSchedulerPass)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    DataStore &store = container->store();
    const QDate firstDue = QDate::currentDate().addDays(10);
    const QString params = QStringLiteral(R"({"principal":120000,"months":12,"rate":"0","firstDate":"%1","v":1})")
                               .arg(firstDue.toString(Qt::ISODate));
    auto plan = std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QStringLiteral("loan"), QStringLiteral("房贷"),
                                             params, std::nullopt, false);
    store.context().insert(plan);
    ASSERT_TRUE(store.save());

    QCoro::waitFor(container->scheduler().reschedule(QDateTime::currentDateTime()));
    QStringList planned;
    for (const auto &request : container->notifications().pending()) {
        if (request.identifier.startsWith(QStringLiteral("plan:plan:")))
            planned << request.identifier;
    }
    EXPECT_FALSE(planned.isEmpty());
}

// What a pull from another device brings into the profile (the user's own birthday, saved as
// any record is) or the family's members (who the user is, outside the store) plans the
// notices again, as people and reminders do.
TEST_F(AppContainerTest, PulledProfileAndMembersPlanTheNoticesAgain)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    DataStore &store = container->store();
    const QString params = QStringLiteral(R"({"principal":120000,"months":12,"rate":"0","firstDate":"%1","v":1})")
                               .arg(QDate::currentDate().addDays(10).toString(Qt::ISODate));
    store.context().insert(std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QStringLiteral("loan"),
                                                        QStringLiteral("房贷"), params, std::nullopt, false));
    ASSERT_TRUE(store.save());
    const auto planned = [&] {
        QSet<QString> ids;
        for (const auto &request : container->notifications().pending())
            if (request.identifier.startsWith(QStringLiteral("plan:")))
                ids.insert(request.identifier);
        return ids;
    };
    QCoro::waitFor(container->scheduler().reschedule(QDateTime::currentDateTime()));
    ASSERT_FALSE(planned().isEmpty());
    container->notifications().removePending(planned());
    SyncDataSource &source = container->personalSyncSource();
    ASSERT_TRUE(source.beginApplying());
    source.apply(SyncChange::upsert(QStringLiteral("profile"), newUid(),
                                    {{QStringLiteral("key"), SyncValue::string(QStringLiteral("self_birthday"))},
                                     {QStringLiteral("value"), SyncValue::string(QStringLiteral("--03-07"))}},
                                    true));
    ASSERT_TRUE(source.finishApplying(true));
    ASSERT_EVENTUALLY(!planned().isEmpty());
    for (SyncEngine *engine : {&container->syncEngine(), &container->familyEngine()}) {
        container->notifications().removePending(planned());
        ASSERT_TRUE(planned().isEmpty());
        emit engine->remoteChanges({QStringLiteral("members")});
        ASSERT_EVENTUALLY(!planned().isEmpty());
    }
}

// A card period due 10 June, snoozed on 12 June until 13 June: on the 13th one real pass plans
// the re-keyed reminder, so it arrives again instead of counting as already sent.
TEST_F(AppContainerTest, ASnoozeEndingTodayIsPlannedAgainInOnePass)
{
    const QDateTime now(QDate(2025, 6, 13), QTime(8, 0));
    AppContainer::Deps deps;
    deps.clock = std::make_shared<TestClock>(now);
    auto container = inMemoryContainer(deps);
    ASSERT_TRUE(container);
    DataStore &store = container->store();
    auto plan = std::make_shared<PlanRecord>(nextRecordNumber<PlanRecord>(), QStringLiteral("card"), QStringLiteral("招行"),
                                             QStringLiteral(R"({"startMonth":"2025-05","statementDay":20,"dueDay":10,"v":1})"),
                                             std::nullopt, false);
    store.context().insert(plan);
    ASSERT_TRUE(store.save());
    PlanEntry snooze;
    snooze.type = QStringLiteral("snooze");
    snooze.period = 1;
    snooze.date = Day{2025, 6, 12};
    snooze.data = {{"until", JSON(planDayText(Day{2025, 6, 13}))}};
    container->plans().addEntry(plan->id(), snooze, Day{2025, 6, 12});

    QCoro::waitFor(container->scheduler().reschedule(now));
    QStringList planned;
    for (const auto &request : container->notifications().pending())
        planned << request.identifier;
    EXPECT_TRUE(planned.join(u' ').contains(QStringLiteral(":1:z2025-06-13"))) << planned.join(u' ').toStdString();
}

// An activation plans from the container's clock: a reminder due later on the clock's day stays
// planned after it, though the system's day is long past it.
TEST_F(AppContainerTest, AnActivationPlansFromTheContainersClock)
{
    AppContainer::Deps deps;
    deps.clock = std::make_shared<TestClock>(QDateTime(QDate(2025, 6, 13), QTime(8, 0)));
    auto container = inMemoryContainer(deps);
    ASSERT_TRUE(container);
    const auto planned = [&] {
        QStringList ids;
        for (const auto &request : container->notifications().pending())
            ids << request.identifier;
        return ids;
    };
    const Tool *tool = container->registry().byName(QStringLiteral("create_reminder"));
    ASSERT_NE(tool, nullptr);
    runTool(*tool, {{QStringLiteral("title"), JSON(QStringLiteral("交房租"))},
                    {QStringLiteral("date"), JSON(QStringLiteral("2025-06-13"))},
                    {QStringLiteral("time"), JSON(QStringLiteral("10:00"))}});
    ASSERT_EVENTUALLY(!planned().isEmpty());
    const QStringList before = planned();
    QCoro::waitFor(container->start());
    EXPECT_EQ(planned(), before);
}

// The record source is made with the model-service keys' access: while "sync.apiKey" is on, a
// key another device synced reaches this graph's settings.
TEST_F(AppContainerTest, ASyncedModelKeyReachesTheSettings)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    QCoro::waitFor(container->configs().loadKeys());
    appDefaults().setValue(QStringLiteral("sync.apiKey"), true);
    const auto [entity, uid] = RecordSyncSource::keyRecordAddress(QStringLiteral("deepseek"));
    ASSERT_TRUE(container->syncState().setShadow(
        entity, uid, SyncFields{{QStringLiteral("apiKey"), SyncValue::string(QStringLiteral("sk-synced"))}}));
    container->personalSyncSource().importSecrets();
    EXPECT_EQ(container->configs().llmConfig(QStringLiteral("deepseek")).apiKey, u"sk-synced");
}

TEST_F(AppContainerTest, AlwaysAskToolsAskUnderAutoAndStayRefusedUnderDeny)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    ASSERT_FALSE(alwaysAskTools().isEmpty());
    for (const QString &name : alwaysAskTools()) {
        SCOPED_TRACE(name.toStdString());
        ASSERT_NE(container->registry().byName(name), nullptr);
        const struct
        {
            Policy chosen;
            Policy expected;
        } cases[] = {{Policy::Auto, Policy::Ask}, {Policy::Ask, Policy::Ask}, {Policy::Deny, Policy::Deny}};
        for (const auto &row : cases) {
            container->preferences().setPolicies({{name, policyRawValue(row.chosen)}});
            EXPECT_EQ(container->toolGate().policy(container->registry(), name), row.expected) << policyRawValue(row.chosen).toStdString();
        }
    }
    // Other tools keep the chosen policy, "AUTO" included.
    const Tool &other = container->registry().all().front();
    ASSERT_FALSE(alwaysAskTools().contains(other.name));
    container->preferences().setPolicies({{other.name, policyRawValue(Policy::Auto)}});
    EXPECT_EQ(container->toolGate().policy(container->registry(), other.name), Policy::Auto);
}

// A file still being filed when the container goes asks no assistant that is gone.
TEST_F(AppContainerTest, TheFilingQuestionOutlivingTheContainerGetsNoAnswer)
{
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    const auto ask = container->filing().deps().askJSON;
    ASSERT_TRUE(ask);
    container.reset();
    EXPECT_FALSE(QCoro::waitFor(ask(QStringLiteral("system"), QStringLiteral("user"))));
}
