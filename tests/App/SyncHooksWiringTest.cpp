// The hooks the window and the container give the record, settings, sync and tool code, as
// the program makes them: devices too old for the family, the family's new-person hint and
// binding, waiting plan links, another member's own record, the account row's device count,
// the cut-off notice, and conversation rows that arrive from another device.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "FamilyRecords.h"
#include "FamilySync.h"
#include "JSON.h"
#include "AppLanguage.h"
#include "Conversation.h"
#include "Toaster.h"
#include "MainWindowShell.h"
#include "OndravaApplication.h"
#include "Person.h"
#include "PersonScreenModel.h"
#include "PlanRepository.h"
#include "RecordScreens.h"
#include "RecordSyncSource.h"
#include "ScopedSyncSource.h"
#include "SettingsScreens.h"
#include "SyncEngine.h"
#include "SyncScreenEngine.h"
#include "SyncScreens.h"
#include "SyncState.h"
#include "Tool.h"
#include "Uid.h"
#include "InMemoryAppTest.h"
#include "Eventually.h"
#include "Note.h"
#include "BackupServices.h"
#include "DataScreenModel.h"
#include "MessageRecord.h"
#include "SyncDetailModel.h"
#include "DeviceRemovalModel.h"
#include "DeviceTrust.h"
#include "SyncSectionModel.h"

#include <QElapsedTimer>
#include <QTest>

#include <QCoro/QCoroTask>

#include <gtest/gtest.h>

namespace {

class SyncHooksWiringTest : public InMemoryAppTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    // Signed in before the account is made: the account row shows the address.
    bool signedIn = [] {
        appDefaults().setValue(QStringLiteral("cloud.email"), QStringLiteral("xiong@example.com"));
        return true;
    }();
    std::unique_ptr<OndravaApplication> app = std::make_unique<OndravaApplication>(inMemoryContainer(), nullptr);

    AppContainer &container() const { return app->container(); }
    QObject *window(const char *name) const
    {
        return app->screens().property(name).value<QObject *>();
    }

    // Sync on for the personal circle, with these other devices in its roster.
    void personalCircleWith(const QList<SyncDevice> &others)
    {
        SyncEngine &engine = container().syncEngine();
        engine.installKeys(SyncKeys::fromSecret(QByteArray(32, '\x07')));
        for (const SyncDevice &device : others)
            ASSERT_TRUE(container().syncState().setRoster(device));
        engine.refreshState();
        ASSERT_EQ(engine.peers().size(), others.size());
    }

    static SyncDevice device(const QString &id, const QString &name, const QString &app,
                             const QString &platform = QStringLiteral("linux"))
    {
        SyncDevice out;
        out.device = id;
        out.name = name;
        out.model = QStringLiteral("型号");
        out.platform = platform;
        out.app = app;
        out.addedAt = 1'700'000'000'000;
        return out;
    }

    std::shared_ptr<Person> person(qint64 id, const QString &name, const QString &scope)
    {
        auto out = std::make_shared<Person>(id, name, QString(), std::nullopt, std::nullopt, std::nullopt, QString(),
                                            QString(), QDateTime::currentDateTime(), QString(), QString(), QString(),
                                            QString(), false, QString());
        out->setUid(newUid());
        out->setScope(scope);
        container().store().context().insert(out);
        EXPECT_TRUE(container().store().save());
        return out;
    }

    PersonScreenModel *personScreen(qint64 id, bool family) const
    {
        auto *screens = qobject_cast<RecordScreens *>(window("recordScreens"));
        EXPECT_NE(screens, nullptr);
        return screens ? qobject_cast<PersonScreenModel *>(screens->person(id, family)) : nullptr;
    }
};

} // namespace

// "设为本人" for a family person lists the warning about each of the user's devices too old for the family, is not
// offered until they are upgraded, and stops with the warning about the first of them.
TEST_F(SyncHooksWiringTest, OldOwnDevicesHoldBackABindingThatTouchesTheFamily)
{
    container().familyEngine().installKeys(SyncKeys::fromSecret(QByteArray(32, '\x09')));
    ASSERT_TRUE(container().family().isEnabled());
    personalCircleWith({device(QStringLiteral("aaaa0001"), QStringLiteral("旧笔记本"), QStringLiteral("1.2.0"),
                               QStringLiteral("macos")),
                        device(QStringLiteral("aaaa0002"), QStringLiteral("新电脑"), QStringLiteral("9.0.0"))});
    const auto grandma = person(1, QStringLiteral("外婆"), QStringLiteral("family"));

    PersonScreenModel *screen = personScreen(1, false);
    ASSERT_NE(screen, nullptr);
    screen->load();
    screen->setBindSelf(true);
    // The sheet lists the same warning the toast gives.
    const QString warning = QStringLiteral("你的『旧笔记本』版本较旧，放进家庭前请先升级它。");
    EXPECT_EQ(screen->oldDevices(), QStringList{warning});
    container().toaster().setMessage(std::nullopt);
    screen->confirmBind();
    EXPECT_EQ(container().toaster().message(), warning);
    EXPECT_FALSE(screen->binding());
    EXPECT_EQ(container().family().local().get(QStringLiteral("selfPersonUid")), std::nullopt);
}

// A new person made for the family says where it goes, and binding it claims it as the user's
// own record (or merges it into the one there is) while the family circle is on.
TEST_F(SyncHooksWiringTest, ANewFamilyPersonNamesTheFamilyAndIsClaimedWhileTheFamilyIsOn)
{
    PersonScreenModel *off = personScreen(0, true);
    ASSERT_NE(off, nullptr);
    EXPECT_EQ(off->bindTitle(), QStringLiteral("把『』设为你本人？"));

    container().familyEngine().installKeys(SyncKeys::fromSecret(QByteArray(32, '\x09')));
    container().family().local().set(QStringLiteral("familyName"), QStringLiteral("熊家"));
    container().family().reload();
    PersonScreenModel *screen = personScreen(0, true);
    ASSERT_NE(screen, nullptr);
    EXPECT_EQ(screen->familyHint(), QStringLiteral("保存后放进家庭『熊家』，家里每个人都能看到和修改。"));
    screen->setName(QStringLiteral("小熊"));
    EXPECT_EQ(screen->bindTitle(), QStringLiteral("把「小熊」认领为你本人？"));
    EXPECT_EQ(screen->bindExplanation(), QStringLiteral("家人会看到这是你。"));

    const auto own = person(5, QStringLiteral("我"), QStringLiteral("family"));
    container().family().local().set(QStringLiteral("selfPersonUid"), own->uid());
    EXPECT_EQ(screen->bindExplanation(),
              QStringLiteral("他的证件会归到「我」名下，资料补进你的档案和个人信息。家里每个人的设备上都会把这两条合成一条。"));
    EXPECT_EQ(personScreen(0, false)->familyHint(), QString());
}

// Setting a plan's person here drops the link sync still waits to resolve for it, so the
// person arriving later does not take the plan back.
TEST_F(SyncHooksWiringTest, AChangedPlanPersonDropsTheWaitingLink)
{
    SyncState &state = container().syncState();
    ASSERT_TRUE(state.setPendingRef(QStringLiteral("plans"), QStringLiteral("plan-1"), QStringLiteral("personUid"),
                                    QStringLiteral("p1")));
    ASSERT_TRUE(state.setPendingRef(QStringLiteral("plans"), QStringLiteral("plan-2"), QStringLiteral("personUid"),
                                    QStringLiteral("p1")));
    container().plans().personRefChanged(QStringLiteral("plan-1"));
    const auto refs = state.pendingRefs();
    ASSERT_TRUE(refs);
    ASSERT_EQ(refs->size(), 1);
    EXPECT_EQ(refs->first().uid, QStringLiteral("plan-2"));
}

// The assistant's delete tool refuses another family member's own record, as the person
// screen does.
TEST_F(SyncHooksWiringTest, TheDeleteToolLeavesAnotherMembersOwnRecord)
{
    container().familyEngine().installKeys(SyncKeys::fromSecret(QByteArray(32, '\x09')));
    const auto dad = person(1, QStringLiteral("爸爸"), QStringLiteral("family"));
    container().store().context().insert(
        std::make_shared<FamilyMember>(newUid(), dad->uid(), QStringLiteral("老熊"), QDateTime::currentDateTime()));
    ASSERT_TRUE(container().store().save());

    const Tool *remove = container().registry().byName(QStringLiteral("delete_item"));
    ASSERT_NE(remove, nullptr);
    EXPECT_EQ(runTool(*remove, {{"type", "person"}, {"id", JSON::number(1)}}),
              QStringLiteral("这是老熊本人的档案，只有他自己能移回或删除。"));
    EXPECT_EQ(container().store().all<Person>().size(), 1);
}

// The account row counts this computer and the other devices, not the earlier records of a
// device listed anew; with only such records the count is this computer alone.
TEST_F(SyncHooksWiringTest, TheAccountRowLeavesOldRecordsOutOfTheDeviceCount)
{
    auto *settings = qobject_cast<SettingsScreens *>(window("settingsScreens"));
    ASSERT_NE(settings, nullptr);
    QObject *home = settings->home();
    container().syncEngine().installKeys(SyncKeys::fromSecret(QByteArray(32, '\x07')));
    settings->notifyChanged();
    EXPECT_EQ(home->property("accountSubtitle").toString(), QStringLiteral("xiong@example.com"));

    // The phone was listed anew; its first record is an old one.
    SyncDevice earlier = device(QStringLiteral("bbbb0001"), QStringLiteral("手机"), QStringLiteral("9.0"));
    earlier.addedAt = 1'600'000'000'000;
    personalCircleWith({earlier, device(QStringLiteral("bbbb0002"), QStringLiteral("手机"), QStringLiteral("9.0")),
                        device(QStringLiteral("bbbb0003"), QStringLiteral("平板"), QStringLiteral("9.0"))});
    EXPECT_EQ(home->property("accountSubtitle").toString(), QStringLiteral("xiong@example.com · 3 台设备同步中"));
}

// After a reinstall the circle still lists this computer's entry from before, under an id this
// install never had: the device list and the account row leave it out.
TEST_F(SyncHooksWiringTest, ThisDevicesEntryFromBeforeAReinstallIsNotListed)
{
    auto *sync = qobject_cast<SyncScreens *>(window("syncScreens"));
    auto *settings = qobject_cast<SettingsScreens *>(window("settingsScreens"));
    ASSERT_NE(sync, nullptr);
    ASSERT_NE(settings, nullptr);
    const SyncDeviceInfo self = container().syncEngine().selfInfo();
    SyncDevice before = device(QStringLiteral("eeee0001"), self.name.toUpper() + QStringLiteral(" "), QStringLiteral("1.0"),
                               self.platform);
    before.model = self.model.toLower();
    personalCircleWith({before, device(QStringLiteral("eeee0002"), QStringLiteral("平板"), QStringLiteral("9.0"))});

    SyncSectionModel section;
    section.setServices(sync);
    QStringList listed;
    for (const QVariant &row : section.deviceRows())
        listed << row.toMap().value(QStringLiteral("key")).toString();
    EXPECT_EQ(listed, (QStringList{QStringLiteral("self"), QStringLiteral("eeee0002")}));
    settings->notifyChanged();
    EXPECT_EQ(settings->home()->property("accountSubtitle").toString(), QStringLiteral("xiong@example.com · 2 台设备同步中"));
}

// A key change that left this device out shows the cut-off notice; a removal by another
// device does not (it has its own notice).
TEST_F(SyncHooksWiringTest, TheCutOffNoticeFollowsTheEnginesMark)
{
    auto *sync = qobject_cast<SyncScreens *>(window("syncScreens"));
    ASSERT_NE(sync, nullptr);
    SyncScreenEngine *engine = sync->engine();
    int changes = 0;
    QObject::connect(engine, &SyncScreenEngine::changed, engine, [&] { ++changes; });
    container().syncState().setLocal(QStringLiteral("roster.removedBy"), QStringLiteral("书房电脑"));
    container().syncEngine().refreshState();
    EXPECT_FALSE(engine->cutOff());
    container().syncState().setLocal(QStringLiteral("roster.removedBy"), std::nullopt);
    container().syncState().setLocal(QStringLiteral("roster.cutOff"), QStringLiteral("1"));
    const int before = changes;
    container().syncEngine().refreshState();
    EXPECT_TRUE(engine->cutOff());
    EXPECT_GT(changes, before);
}

// Removing a device while the family circle is on names the family it leaves too.
TEST_F(SyncHooksWiringTest, TheRemovalSheetNamesTheFamily)
{
    auto *sync = qobject_cast<SyncScreens *>(window("syncScreens"));
    ASSERT_NE(sync, nullptr);
    personalCircleWith({device(QStringLiteral("cccc0001"), QStringLiteral("旧笔记本"), QStringLiteral("9.0"))});
    DeviceRemovalModel removal;
    removal.setServices(sync);
    removal.setDeviceId(QStringLiteral("cccc0001"));
    EXPECT_EQ(removal.familyLine(), QString());

    container().familyEngine().installKeys(SyncKeys::fromSecret(QByteArray(32, '\x09')));
    container().family().local().set(QStringLiteral("familyName"), QStringLiteral("熊家"));
    container().family().reload();
    EXPECT_EQ(removal.familyLine(), QStringLiteral("它也会被移出家庭『熊家』。"));
}

// The removal sheet lists the devices the removed one let in, and those they let in, from the
// engine's own device list: never a removed one, nor this device.
TEST_F(SyncHooksWiringTest, TheRemovalSheetListsTheDevicesItLetIn)
{
    auto *sync = qobject_cast<SyncScreens *>(window("syncScreens"));
    ASSERT_NE(sync, nullptr);
    personalCircleWith({device(QStringLiteral("cccc0001"), QStringLiteral("旧笔记本"), QStringLiteral("9.0")),
                        device(QStringLiteral("cccc0002"), QStringLiteral("陌生的电脑"), QStringLiteral("9.0"))});
    SyncEngine &engine = container().syncEngine();
    ASSERT_TRUE(engine.beginTrust(std::nullopt));
    const auto listed = [&](const QString &id, const QString &by, bool removed = false) {
        TrustedDevice entry{id, QByteArray(32, char(id.back().unicode())), {}, {}, removed, false, {}, by, {}, {}};
        ASSERT_TRUE(engine.trust().admit(entry));
    };
    listed(QStringLiteral("cccc0001"), engine.device());
    listed(QStringLiteral("cccc0002"), QStringLiteral("cccc0001"));
    listed(QStringLiteral("cccc0003"), QStringLiteral("cccc0002"));
    listed(QStringLiteral("cccc0004"), QStringLiteral("cccc0001"), true);
    DeviceRemovalModel removal;
    removal.setServices(sync);
    removal.setDeviceId(QStringLiteral("cccc0001"));
    removal.appeared();
    QStringList names;
    for (const QVariant &row : removal.admitted())
        names << row.toMap().value(QStringLiteral("name")).toString();
    ASSERT_EQ(names.size(), 2);
    EXPECT_EQ(names.first(), QStringLiteral("陌生的电脑"));
}

// A message that another device sent into the conversation open here shows at once; one it
// deleted goes.
TEST_F(SyncHooksWiringTest, ConversationRowsFromAnotherDeviceShowInTheOpenChat)
{
    ChatViewModel &chat = app->chatViewModel();
    ConversationCore &core = container().store().conversations();
    const auto conversation = core.createConversation(QStringLiteral("周末"));
    ASSERT_TRUE(conversation);
    StoredMessage first;
    first.conversationId = *conversation;
    first.role = QStringLiteral("user");
    first.content = QStringLiteral("周六去哪");
    ASSERT_TRUE(core.append(first));
    chat.open(*conversation);
    ChatMessageModel *rows = chat.messageModel();
    ASSERT_EQ(rows->rowCount(), 1);

    const QString conversationUid = container().store().first<Conversation>(
        Conversation::q(Conversation::f_id) == *conversation)->uid();
    SyncDataSource &source = container().personalSyncSource();
    const QString uid = newUid();
    const auto apply = [&](const SyncChange &change) {
        ASSERT_TRUE(source.beginApplying());
        source.apply(change);
        ASSERT_TRUE(source.finishApplying(true));
    };
    apply(SyncChange::upsert(QStringLiteral("messages"), uid,
                             {{QStringLiteral("conversationUid"), SyncValue::string(conversationUid)},
                              {QStringLiteral("role"), SyncValue::string(QStringLiteral("assistant"))},
                              {QStringLiteral("content"), SyncValue::string(QStringLiteral("去公园"))}},
                             true));
    ASSERT_EQ(rows->rowCount(), 2);
    EXPECT_EQ(rows->data(rows->index(1), ChatMessageModel::ContentRole).toString(), QStringLiteral("去公园"));
    apply(SyncChange::upsert(QStringLiteral("messages"), uid,
                             {{QStringLiteral("content"), SyncValue::string(QStringLiteral("去植物园"))}}, false));
    EXPECT_EQ(rows->data(rows->index(1), ChatMessageModel::ContentRole).toString(), QStringLiteral("去植物园"));
    apply(SyncChange::remove(QStringLiteral("messages"), uid));
    EXPECT_EQ(rows->rowCount(), 1);
}

// With personal sync off and the family circle on, changes still sync: three changes a second
// apart give one pass, the pause after the last.
TEST_F(SyncHooksWiringTest, ChangesWhileOnlyTheFamilyCircleIsOnSyncOnceAfterThePause)
{
    FamilySync &family = container().family();
    container().familyEngine().installKeys(SyncKeys::fromSecret(QByteArray(32, '\x09')));
    ASSERT_FALSE(container().syncEngine().isEnabled());
    QElapsedTimer clock;
    clock.start();
    QList<qint64> passes;
    QObject::connect(&family, &FamilySync::syncingChanged, &family, [&] {
        if (family.syncing())
            passes << clock.elapsed();
    });
    QTest::qWait(300); // what the start-up asked for
    passes.clear();
    qint64 last = 0;
    for (int change = 0; change < 3; ++change) {
        if (change > 0)
            QTest::qWait(1000);
        last = clock.elapsed();
        auto note = std::make_shared<Note>(Note::RebuildTag{});
        note->setId(change + 1);
        note->setTitle(QStringLiteral("改动%1").arg(change));
        container().store().context().insert(note);
        ASSERT_TRUE(container().store().save());
    }
    ASSERT_EVENTUALLY(!passes.isEmpty(), 6000);
    QTest::qWait(1000);
    ASSERT_EQ(passes.size(), 1);
    // A coarse timer may fire up to 5 % early.
    EXPECT_GE(passes.first() - last, 2800);
    EXPECT_LE(passes.first() - last, 4500);
}

// A device only in the family circle watches the network as well, so the family syncs when
// the network comes back.
TEST_F(SyncHooksWiringTest, ADeviceOnlyInTheFamilyWatchesTheNetwork)
{
    SyncEngine &personal = container().syncEngine();
    ASSERT_FALSE(personal.isEnabled());
    EXPECT_FALSE(personal.watchesNetwork());
    container().familyEngine().installKeys(SyncKeys::fromSecret(QByteArray(32, '\x09')));
    EXPECT_TRUE(personal.watchesNetwork());
}

// Pictures the relay refused as too large are counted on the sync detail sheet, so the pass
// does not read as a full success.
TEST_F(SyncHooksWiringTest, TheDetailSheetCountsPicturesTooLargeToSync)
{
    ASSERT_TRUE(container().syncState().run(QStringLiteral("INSERT INTO blob(hash, name, uploaded) VALUES(?, ?, ?)"),
                                            {QString(64, u'a'), QStringLiteral("big.jpg"), QStringLiteral("2")}));
    auto *sync = qobject_cast<SyncScreens *>(window("syncScreens"));
    ASSERT_NE(sync, nullptr);
    SyncDetailModel detail;
    detail.setServices(sync);
    EXPECT_EQ(detail.tooLargeImages(), QString());
    detail.open();
    ASSERT_EVENTUALLY_EQ(detail.snapshots(), 1);
    EXPECT_EQ(detail.tooLargeImages(), QStringLiteral("1 张图片太大，没有同步"));
}

// A restore writes conversations past the chat: the conversation open here is read again.
TEST_F(SyncHooksWiringTest, ARestoreRefreshesTheOpenChat)
{
    ChatViewModel &chat = app->chatViewModel();
    ConversationCore &core = container().store().conversations();
    const auto conversation = core.createConversation(QStringLiteral("周末"));
    ASSERT_TRUE(conversation);
    StoredMessage message;
    message.conversationId = *conversation;
    message.role = QStringLiteral("user");
    message.content = QStringLiteral("周六去哪");
    ASSERT_TRUE(core.append(message));
    chat.open(*conversation);
    ASSERT_EQ(chat.messageModel()->rowCount(), 1);

    message.content = QStringLiteral("备份里的一句");
    container().store().context().insert(std::make_shared<MessageRecord>(message, 99));
    ASSERT_TRUE(container().store().save());
    auto *data = qobject_cast<DataScreenModel *>(window("dataScreen"));
    ASSERT_NE(data, nullptr);
    ASSERT_TRUE(data->services()->deps().replaced);
    data->services()->deps().replaced();
    EXPECT_EQ(chat.messageModel()->rowCount(), 2);
}
