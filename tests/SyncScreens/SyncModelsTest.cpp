/*
 * Drives the models behind the sync screens against a fake engine and account, so no server or
 * keyring is needed. Each test gives a model the services first, then sets fields on the fakes and
 * reads the model's texts, or calls an action and looks at the recorded calls, toasts and reasons.
 * Most fakes answer at once, so results are often read on the next line; where a worker thread or
 * the event loop is involved, the test waits with an EVENTUALLY macro. Time comes from a fixed
 * clock, which keeps relative texts exact.
 */
#include "SyncScreensFakes.h"

#include "AppDefaults.h"
#include "AppLanguage.h"
#include "DeviceRemovalModel.h"
#include "Eventually.h"
#include "RenameDeviceModel.h"
#include "SyncDetailModel.h"
#include "SyncKeyNoticesModel.h"
#include "SyncSectionModel.h"
#include "TestEnvironment.h"

#include <QTest>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

class SyncModelsTest : public OndravaTest
{
protected:
    LanguageOverride chinese{QStringLiteral("zh")};
    // Has to stand before screens, which is given its address: members are built in this order and
    // destroyed in reverse.
    AppDefaults defaults{env.defaultsFile()};
    FakeScreens screens{&defaults};
};

// First match wins: what stops the circle at all, the engine's error, never synced, then the
// last sync said relatively.
TEST_F(SyncModelsTest, SectionStatusFollowsTheEngine)
{
    SyncSectionModel section;
    section.setServices(screens.services.get());
    // Two sources are set at a time, so each check proves which one wins and not just that a text
    // appears.
    screens.engine.problem = QStringLiteral("没有设置同步服务器地址，同步不可用");
    screens.engine.error = QStringLiteral("同步服务器暂时不可用（503）");
    EXPECT_EQ(section.statusText(), screens.engine.problem);
    screens.engine.problem.clear();
    screens.engine.error = QStringLiteral("没有网络，联网后会自动同步");
    // 300 seconds before the fixed clock, which reads as five minutes once the error is cleared.
    screens.engine.last = screens.now.addSecs(-300);
    EXPECT_EQ(section.statusText(), screens.engine.error);
    screens.engine.error.clear();
    EXPECT_EQ(section.statusText(), QStringLiteral("上次同步 5分钟前"));
    // A null time means there has been no sync yet.
    screens.engine.last = {};
    EXPECT_EQ(section.statusText(), QStringLiteral("等待首次同步"));

    EXPECT_EQ(section.pendingText(), QStringLiteral("无"));
    screens.engine.pending = 12;
    EXPECT_EQ(section.pendingText(), QStringLiteral("12 条"));

    EXPECT_FALSE(section.syncing());
    // The engine's syncing flag is still false here, so the download alone makes the model say it
    // is syncing.
    screens.engine.images = true;
    EXPECT_TRUE(section.syncing()) << "a picture download after the pass still counts as syncing";
    // Without a progress text the model falls back to a general sentence.
    EXPECT_EQ(section.syncingDetail(), QStringLiteral("正在和你的其他设备交换最新的修改"));
    screens.engine.progressText = QStringLiteral("正在下载 3/9");
    EXPECT_EQ(section.syncingDetail(), QStringLiteral("正在下载 3/9"));

    int changes = 0;
    QObject::connect(&section, &SyncSectionModel::changed, [&] { ++changes; });
    // One signal from the engine must come out as exactly one from the model.
    screens.engine.announce();
    EXPECT_EQ(changes, 1);
}

TEST_F(SyncModelsTest, SectionStartingFaceRetriesThroughTheAccount)
{
    SyncSectionModel section;
    section.setServices(screens.services.get());
    // Signed in while the engine is off: the account has yet to start sync.
    screens.engine.enabled = false;
    screens.account.signedIn = QStringLiteral("me@example.com");
    // Without an earlier error the value is invalid, not an empty text, so there is no detail to
    // show.
    EXPECT_FALSE(section.startingDetail().isValid());
    screens.account.startError = QStringLiteral("网络连接失败，请检查网络。");
    EXPECT_EQ(section.startingDetail().toString(), QStringLiteral("上次没有成功：网络连接失败，请检查网络。"));

    bool retryingDuring = false;
    // Runs in the middle of the retry, the one moment when retrying() should be true; after
    // retry() returns the flag is already down again.
    screens.account.onRetry = [&] { retryingDuring = section.retrying(); };
    // The exception is turned into a sentence for the user, the same one for a host that is not
    // found as for other network errors.
    screens.account.failure = std::make_exception_ptr(RelayError::network(QNetworkReply::HostNotFoundError, {}));
    section.retry();
    EXPECT_TRUE(retryingDuring);
    EXPECT_FALSE(section.retrying());
    EXPECT_EQ(screens.toasts.shown, QStringList{QStringLiteral("网络连接失败，请检查网络。")});

    screens.account.failure = nullptr;
    section.retry();
    // The count is still the one toast from the failed attempt.
    EXPECT_EQ(screens.toasts.shown.size(), 1) << "a retry that ran to its end shows nothing";
}

TEST_F(SyncModelsTest, SectionSyncsOnAppearingAndTurnsOffWithTheLastUpdate)
{
    SyncSectionModel section;
    section.setServices(screens.services.get());
    section.appeared();
    EXPECT_EQ(screens.engine.calls, QStringList{u"syncNow"_qs});
    // The hint names the account, so without one there is nothing to say.
    EXPECT_EQ(section.joinHint(), QString());
    screens.account.signedIn = QStringLiteral("me@example.com");
    EXPECT_EQ(section.joinHint(), QStringLiteral("在其他设备上登录 me@example.com，就能加入同步。"));

    section.turnOff();
    // The 1 is the sendLast argument: a last upload is asked for before sync goes off. The list
    // still holds syncNow from above, hence contains.
    EXPECT_TRUE(screens.engine.calls.contains(u"turnOff 1"_qs));
    EXPECT_EQ(screens.toasts.shown, QStringList{QStringLiteral("已关闭同步")});
    // Emptied so that a pass started by the next appearing would show. The fake engine turned
    // itself off in turnOff.
    screens.engine.calls.clear();
    section.appeared();
    EXPECT_TRUE(screens.engine.calls.isEmpty()) << "no pass while sync is off";
}

// Turning the option on imports the circle's keys first; either way a pass follows in 0.5 s.
TEST_F(SyncModelsTest, ApiKeyOptionWritesTheSettingAndSchedulesAPass)
{
    SyncSectionModel section;
    section.setServices(screens.services.get());
    EXPECT_FALSE(section.syncApiKey());
    section.setSyncApiKey(true);
    EXPECT_TRUE(defaults.boolean(QStringLiteral("sync.apiKey")));
    // The whole list is compared because order counts: the import has to come before the pass is
    // scheduled.
    EXPECT_EQ(screens.engine.calls, (QStringList{u"importSecrets"_qs, u"schedule 500"_qs}));
    screens.engine.calls.clear();
    section.setSyncApiKey(false);
    EXPECT_FALSE(defaults.boolean(QStringLiteral("sync.apiKey")));
    // Turning it off imports nothing.
    EXPECT_EQ(screens.engine.calls, QStringList{u"schedule 500"_qs});
}

TEST_F(SyncModelsTest, DetailShowsCountsAndTheCircleNumber)
{
    SyncDetailModel detail;
    detail.setServices(screens.services.get());
    EXPECT_EQ(detail.batches(), QStringLiteral("0"));
    EXPECT_TRUE(detail.records().isEmpty()) << "nothing before the first snapshot";
    // Changing the engine's figures does not reach the model until a snapshot is taken, so it
    // still reports loading.
    screens.engine.snapshot.records = {{QStringLiteral("亲友"), 1234}, {QStringLiteral("证件"), 3}};
    screens.engine.snapshot.batches = 1500;
    EXPECT_TRUE(detail.loading());
    detail.open();
    // Two counters are in play: the engine's rises when a job is asked for, the model's when a
    // result has arrived. Only the second needs a wait.
    EXPECT_EQ(screens.engine.snapshots, 1);
    ASSERT_EVENTUALLY_EQ(detail.snapshots(), 1);
    EXPECT_FALSE(detail.loading());
    EXPECT_EQ(detail.batches(), QStringLiteral("1500"));
    ASSERT_EQ(detail.records().size(), 2);
    EXPECT_EQ(detail.records()[0].toMap()[u"count"_qs], QStringLiteral("1234 条"));
    // The first eight characters of the id serve as the number; without keys a dash is shown.
    EXPECT_EQ(detail.circleNumber(), screens.engine.circle->circleId.left(8));
    screens.engine.circle.reset();
    EXPECT_EQ(detail.circleNumber(), QStringLiteral("—"));

    screens.engine.error = QStringLiteral("出错了");
    // A last sync time is set too, so the line shows that the error comes before it.
    screens.engine.last = screens.now.addSecs(-60);
    EXPECT_EQ(detail.statusLine(), QStringLiteral("出错了"));
    screens.engine.syncing = true;
    EXPECT_EQ(detail.statusLine(), QStringLiteral("正在和你的其他设备交换最新的修改")) << "a running sync hides the error";
    EXPECT_EQ(detail.title(), QStringLiteral("同步详情"));
    detail.setKind(QStringLiteral("outbox"));
    EXPECT_EQ(detail.title(), QStringLiteral("待上传的内容"));
}

// Idle: one snapshot. Syncing: one every 2 s until the sync ends.
TEST_F(SyncModelsTest, DetailRefreshesOnlyWhileTheEngineSyncs)
{
    SyncDetailModel idle;
    idle.setServices(screens.services.get());
    idle.open();
    // A little longer than the 2 s period, so a second snapshot would have shown by now.
    QTest::qWait(2300);
    EXPECT_EQ(screens.engine.snapshots, 1);

    // The idle model is still alive and shares this counter, so the exact counts below also show
    // that it takes no more.
    screens.engine.snapshots = 0;
    screens.engine.syncing = true;
    SyncDetailModel busy;
    busy.setServices(screens.services.get());
    busy.open();
    // The first comes from open(), the second after 2 s.
    ASSERT_EVENTUALLY_EQ(screens.engine.snapshots, 2);
    screens.engine.syncing = false;
    // Covers two more periods. The check at about 4 s takes the third snapshot and finds the sync
    // over; one at about 6 s would make it four.
    QTest::qWait(4300);
    EXPECT_EQ(screens.engine.snapshots, 3) << "the check that finds the sync over is the last";
}

TEST_F(SyncModelsTest, DetailRebuildToastsTheOutcomeAndTakesAFreshSnapshot)
{
    SyncDetailModel detail;
    detail.setServices(screens.services.get());
    detail.rebuild();
    EXPECT_EQ(screens.account.calls, QStringList{u"rebuild"_qs});
    EXPECT_EQ(screens.toasts.last(), QStringLiteral("已重建同步圈，其他设备稍后会自动跟上"));
    EXPECT_FALSE(detail.rebuilding());
    // Read without waiting, because the fake counts a job when it is asked for, not when it has
    // run.
    EXPECT_EQ(screens.engine.snapshots, 1);
    // Not one of the relay's errors: the user gets a general sentence, and "boom" is not shown.
    screens.account.failure = std::make_exception_ptr(std::runtime_error("boom"));
    detail.rebuild();
    EXPECT_EQ(screens.toasts.last(), QStringLiteral("服务暂时不可用，请稍后再试。"));
    // A failed rebuild asks for a fresh snapshot too. The first may still be on its worker, and
    // the next starts only after it, hence the wait.
    ASSERT_EVENTUALLY_EQ(screens.engine.snapshots, 2);
}

// The snapshot is taken on a worker; requests while one runs make one more run after it,
// which carries the newest figures.
TEST_F(SyncModelsTest, DetailSnapshotsRunOffTheGuiThreadOneAtATime)
{
    // Atomic because the worker and the GUI thread both use them.
    std::atomic<bool> release = false;
    std::atomic<bool> offGuiThread = true;
    QThread *gui = QThread::currentThread();
    // Set before open(), since each job takes its own copy of the hook when it is made. The job
    // then holds its worker until release is set, which keeps the first snapshot running as long
    // as the test needs.
    screens.engine.duringSnapshot = [&] {
        if (QThread::currentThread() == gui)
            offGuiThread = false;
        while (!release)
            QThread::msleep(5);
    };
    SyncDetailModel detail;
    detail.setServices(screens.services.get());
    // The first job copies 1. The requests with 2 and 3 arrive while it is held and share one
    // later run, made after the release, so it copies 3 and the 2 is never shown.
    screens.engine.snapshot.batches = 1;
    detail.open();
    screens.engine.snapshot.batches = 2;
    detail.open();
    screens.engine.snapshot.batches = 3;
    detail.open();
    // Time for a second job to start, if one were going to.
    QTest::qWait(50);
    EXPECT_EQ(screens.engine.snapshots, 1) << "nothing piles up behind a running snapshot";
    EXPECT_TRUE(detail.loading());
    release = true;
    // Three calls to open() but two results. Waiting for both also means the worker is done with
    // the local variables captured above.
    ASSERT_EVENTUALLY_EQ(detail.snapshots(), 2);
    EXPECT_EQ(screens.engine.snapshots, 2);
    EXPECT_EQ(detail.batches(), QStringLiteral("3"));
    EXPECT_TRUE(offGuiThread);
    // Shows that no third run follows.
    QTest::qWait(50);
    EXPECT_EQ(detail.snapshots(), 2);
}

TEST_F(SyncModelsTest, RemovalSaysWhatItCutsOffAndAsksTheOwner)
{
    screens.engine.peerList = {peer(QStringLiteral("target"), screens.now, QStringLiteral("旧电脑"))};
    // The target is in the outdated list as well, but the line leaves it out, since it goes
    // anyway. A device without a name is shown by the first four characters of its id in capitals:
    // ab34ef becomes AB34.
    screens.engine.outdated = {peer(QStringLiteral("target"), screens.now, QStringLiteral("旧电脑")),
                               peer(QStringLiteral("p1"), screens.now, QStringLiteral("iPad")),
                               peer(QStringLiteral("ab34ef"), screens.now, QString())};
    DeviceRemovalModel removal;
    removal.setServices(screens.services.get());
    removal.setDeviceId(QStringLiteral("target"));
    EXPECT_EQ(removal.name(), QStringLiteral("旧电脑"));
    // The choice is made too early on purpose. It is kept, and appeared() moves on to the
    // confirmation without a second choice.
    removal.choose(true);
    EXPECT_EQ(removal.stage(), QStringLiteral("choice")) << "until the outdated devices are known";
    removal.appeared();
    EXPECT_EQ(removal.stage(), QStringLiteral("confirm"));
    EXPECT_EQ(removal.outdatedLine(), QStringLiteral("以下旧版本设备也会断开，升级后登录岚朵账号即可重新加入：iPad、设备 AB34"));
    EXPECT_EQ(removal.familyLine(), QString());
    screens.familyOn = true;
    EXPECT_EQ(removal.familyLine(), QStringLiteral("它也会被移出家庭『家庭』。"));

    int closes = 0;
    QObject::connect(&removal, &DeviceRemovalModel::closeRequested, [&] { ++closes; });
    // A refusal must leave everything as it was: no close, no call to the account, and verifying()
    // back to false so the user can try again on the same model.
    screens.ownerConfirms = false;
    EXPECT_TRUE(removal.wiping());
    removal.confirm();
    EXPECT_EQ(screens.reasons, QStringList{u"移除『旧电脑』并清除它上面的数据"_qs}) << "the owner is told it erases";
    EXPECT_EQ(closes, 0);
    EXPECT_FALSE(removal.verifying());
    EXPECT_TRUE(screens.account.calls.isEmpty());

    screens.ownerConfirms = true;
    removal.confirm();
    EXPECT_EQ(closes, 1);
    // Removal has two sides: the account revokes the device, and the engine removes it. The 1
    // after the id is the wipe flag.
    EXPECT_EQ(screens.account.calls, QStringList{u"revoke target"_qs});
    EXPECT_TRUE(screens.engine.calls.contains(u"remove target 1"_qs));
    // Success closes the view and shows no toast.
    EXPECT_TRUE(screens.toasts.shown.isEmpty());
}

// A device removed may have let others in (its own, or an intruder's): they are listed with it,
// chosen to go too, and the user keeps the ones they know. Those go without wiping.
TEST_F(SyncModelsTest, RemovalTakesTheDevicesItLetInUnlessKept)
{
    screens.engine.peerList = {peer(QStringLiteral("target"), screens.now, QStringLiteral("旧电脑"))};
    screens.engine.admitted.insert(QStringLiteral("target"),
                                   {peer(QStringLiteral("in1"), screens.now, QStringLiteral("陌生的电脑")),
                                    peer(QStringLiteral("in2"), screens.now, QStringLiteral("妈妈的平板"))});
    DeviceRemovalModel removal;
    removal.setServices(screens.services.get());
    removal.setDeviceId(QStringLiteral("target"));
    removal.appeared();
    // Writes each row as its name and a sign, + for chosen and - for kept, so one comparison
    // covers names, order and choice.
    const auto listed = [&] {
        QStringList out;
        for (const QVariant &row : removal.admitted()) {
            const QVariantMap map = row.toMap();
            out << map.value(QStringLiteral("name")).toString() + (map.value(QStringLiteral("chosen")).toBool() ? u'+' : u'-');
        }
        return out;
    };
    EXPECT_EQ(listed(), (QStringList{u"陌生的电脑+"_qs, u"妈妈的平板+"_qs}));
    // Only the choice changes; the device stays in the list.
    removal.setAdmittedChosen(QStringLiteral("in2"), false);
    EXPECT_EQ(listed(), (QStringList{u"陌生的电脑+"_qs, u"妈妈的平板-"_qs}));

    removal.choose(true);
    removal.confirm();
    // The sentence counts only the devices still chosen, so one of the two, and limits the erasing
    // to the target.
    EXPECT_EQ(screens.reasons, QStringList{u"移除『旧电脑』和它加进来的 1 台设备，并清除『旧电脑』上的数据"_qs});
    ASSERT_EVENTUALLY(screens.engine.calls.contains(u"remove in1 0"_qs));
    // Wiping was chosen, yet in1 is removed with 0: the flag applies to the target alone. The kept
    // in2 does not appear.
    EXPECT_EQ(screens.engine.calls.filter(u"remove"_qs), (QStringList{u"remove target 1"_qs, u"remove in1 0"_qs}));
    EXPECT_EQ(screens.account.calls, (QStringList{u"revoke target"_qs, u"revoke in1"_qs}));

    // Every one is tried even when one fails, and the failure is told once.
    screens.engine.calls.clear();
    screens.account.calls.clear();
    // The fake records a removal before it throws, so the calls show how many were tried.
    screens.engine.removalFailure = std::make_exception_ptr(RelayError::http(503));
    DeviceRemovalModel again;
    again.setServices(screens.services.get());
    // The earlier choice belonged to the other model. This one starts with both devices chosen,
    // which makes three removals with the target.
    again.setDeviceId(QStringLiteral("target"));
    again.appeared();
    again.choose(false);
    EXPECT_FALSE(again.wiping());
    again.confirm();
    EXPECT_EQ(screens.reasons.last(), u"移除『旧电脑』和它加进来的 2 台设备"_qs);
    ASSERT_EVENTUALLY_EQ(screens.engine.calls.filter(u"remove"_qs).size(), 3);
    // Nothing was toasted in the first half, so this is the whole list: one toast for three
    // failures.
    EXPECT_EQ(screens.toasts.shown, QStringList{u"网络不通，稍后会自动完成移除"_qs});
}

TEST_F(SyncModelsTest, RemovalFailuresBecomeToasts)
{
    const struct
    {
        // Keeps the concrete exception type, which decides the text: server and network errors
        // promise that the removal will finish later, while a SyncFailure shows its own message.
        std::exception_ptr failure;
        const char *toast;
    } cases[] = {
        {std::make_exception_ptr(RelayError::http(503)), "网络不通，稍后会自动完成移除"},
        {std::make_exception_ptr(RelayError::network(QNetworkReply::TimeoutError, {})), "网络不通，稍后会自动完成移除"},
        {std::make_exception_ptr(SyncFailure(QStringLiteral("同步密钥正在更新，请稍后再试"))), "移除失败：同步密钥正在更新，请稍后再试"},
    };
    for (const auto &c : cases) {
        // The fakes are shared by all the cases, so the toasts start empty for each one.
        screens.toasts.shown.clear();
        screens.engine.removalFailure = c.failure;
        DeviceRemovalModel removal;
        removal.setServices(screens.services.get());
        removal.setDeviceId(QStringLiteral("x"));
        removal.appeared();
        removal.choose(false);
        removal.confirm();
        EXPECT_TRUE(screens.engine.calls.contains(u"remove x 0"_qs));
        EXPECT_EQ(screens.toasts.shown, QStringList{QString::fromUtf8(c.toast)});
    }
}

TEST_F(SyncModelsTest, RenameOpensWithTheNameAndSavesWhatWasTyped)
{
    RenameDeviceModel rename;
    rename.setServices(screens.services.get());
    rename.appeared();
    // The name comes from the engine's own device info.
    EXPECT_EQ(rename.name(), QStringLiteral("书房的电脑"));
    // Whitespace alone is no name, and save() checks this itself instead of relying on a disabled
    // button.
    rename.setName(QStringLiteral(" \t "));
    EXPECT_FALSE(rename.canSave());
    rename.save();
    EXPECT_TRUE(screens.engine.calls.isEmpty());
    // The model hands the text on untrimmed; the brackets in the recorded call make the outer
    // spaces visible.
    rename.setName(QStringLiteral("  书房的 Mac "));
    EXPECT_TRUE(rename.canSave());
    rename.save();
    EXPECT_EQ(screens.engine.calls, QStringList{u"rename [  书房的 Mac ]"_qs});
}

TEST_F(SyncModelsTest, KeyNoticesFollowCutOffAndSignIn)
{
    SyncKeyNoticesModel notices;
    notices.setServices(screens.services.get());
    EXPECT_FALSE(notices.shown());
    screens.engine.isCutOff = true;
    EXPECT_TRUE(notices.shown());
    // The same notice offers a different action: without an account the user has to sign in, with
    // one a check is enough.
    EXPECT_EQ(notices.action(), QStringLiteral("重新登录"));
    screens.account.signedIn = QStringLiteral("me@example.com");
    EXPECT_EQ(notices.action(), QStringLiteral("立即检查"));

    // The retry succeeds but the engine is still cut off, so the text is chosen by the state after
    // the retry, not by its success.
    notices.checkNow();
    EXPECT_EQ(screens.toasts.last(), QStringLiteral("还在等其他设备完成更换。等了很久的话，在另一台设备的「同步详情」里点「重建同步圈」"));
    // Ends the cut-off during the retry, as an answer from the other devices would.
    screens.account.onRetry = [&] { screens.engine.isCutOff = false; };
    notices.checkNow();
    EXPECT_EQ(screens.toasts.last(), QStringLiteral("已恢复同步"));
    // The hook still runs and the engine is no longer cut off, but the error decides the text.
    screens.account.failure = std::make_exception_ptr(RelayError::network(QNetworkReply::TimeoutError, {}));
    notices.checkNow();
    EXPECT_EQ(screens.toasts.last(), QStringLiteral("网络连接失败，请检查网络。"));
    EXPECT_EQ(screens.account.calls.size(), 3);

    // What is wrong with the devices' word shows beside it until dismissed.
    EXPECT_EQ(notices.trustText(), QString());
    // The text lives in the engine; dismissing asks the engine to clear it, and the model reads it
    // from there again.
    screens.engine.trust = QStringLiteral("同步服务器上少了『笔记本』的修改记录：可能有人动过服务器上的数据。");
    EXPECT_EQ(notices.trustText(), screens.engine.trust);
    notices.dismissTrust();
    EXPECT_EQ(notices.trustText(), QString());
}

// This device's own keys went missing from the keyring: said so, and "重新配对" renews them and
// takes the device out so it can be connected again; signed in, the account starts over.
TEST_F(SyncModelsTest, LostKeysOfferToPairAgain)
{
    SyncKeyNoticesModel notices;
    notices.setServices(screens.services.get());
    EXPECT_FALSE(notices.keysLost());
    screens.engine.lostKeys = true;
    EXPECT_TRUE(notices.keysLost());
    EXPECT_EQ(notices.keysLostText(), SyncEngine::keysLostText());

    // A locked keyring renews nothing, and says why.
    screens.engine.renews = false;
    // The engine answers false, so the loss stays on show and the account is not asked for a
    // retry.
    notices.pairAgain();
    ASSERT_EVENTUALLY_EQ(screens.toasts.last(), SyncEngine::keyringUnavailableText());
    EXPECT_TRUE(notices.keysLost());
    EXPECT_TRUE(screens.account.calls.isEmpty());

    screens.engine.renews = true;
    screens.account.signedIn = QStringLiteral("me@example.com");
    // This time the fake clears the loss and turns sync off before it answers true.
    notices.pairAgain();
    ASSERT_EVENTUALLY_EQ(screens.toasts.last(),
                         QStringLiteral("这台设备换了新密钥。请在另一台设备上把它重新连接进同步（扫码或输入配对码）。"));
    EXPECT_FALSE(notices.keysLost());
    // Both attempts reached the engine, but only the second went on to the account.
    EXPECT_EQ(screens.engine.calls.count(QStringLiteral("pairAgain")), 2);
    EXPECT_EQ(screens.account.calls, QStringList{QStringLiteral("retry")});
}
