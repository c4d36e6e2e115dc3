/*
 * Drives the audit log screen and the push screen, first through their models alone and then
 * through their QML views loaded offscreen. Each test builds a SettingsRig, puts records into its
 * store and hands the rig's environment to a model. The audit model follows the store, so its rows
 * change after a save with no call to the model, while older pages come only through loadMore or a
 * view that scrolls. The push tests replace the environment's callbacks with local lambdas before
 * the model is made, so the outcomes and permissions it sees are chosen by the test.
 */
#include "ActionLogRecord.h"
#include "AppLanguage.h"
#include "AuditScreenModel.h"
#include "Eventually.h"
#include "PushScreenModel.h"
#include "QmlTestHelpers.h"
#include "SettingsFixture.h"
#include "SettingsScreens.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTimer>
#include <QTimer>

namespace {

class AuditPushTest : public OndravaTest
{
};

// Numbers run from 1 and each record is one second later than the one before, so a higher id is
// also a newer action. The tests rely on this to write the expected order as ids counting down.
void logActions(DataStore &store, int count, const QString &status = QStringLiteral("auto"))
{
    // A day back, so that a record a test dates with the current time sorts above all of these, as
    // long as count stays below a day's worth of seconds.
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-1);
    for (int i = 1; i <= count; ++i) {
        ActionLog log;
        log.tool = QStringLiteral("remember");
        log.title = QStringLiteral("记住 %1").arg(i);
        log.status = status;
        auto record = std::make_shared<ActionLogRecord>(i, log);
        record->setAt(start.addSecs(i));
        store.context().insert(record);
    }
    // One save after the loop, so a model watching the store meets the whole set together and not
    // record by record.
    store.save();
}

TEST_F(AuditPushTest, AuditShowsTheNewestTwoHundredAndFollowsTheLog)
{
    // The status labels compared below are Chinese, so the language is fixed for the length of the
    // test.
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    AuditScreenModel audit(rig.environment());
    EXPECT_TRUE(audit.rows().isEmpty());
    // Asking for more of an empty log must be harmless and leave no rows.
    audit.loadMore();
    EXPECT_TRUE(audit.rows().isEmpty());
    logActions(*rig.store, 250);
    // Reads the rows anew at each call, so the same lambda serves before and after the log
    // changes.
    const auto ids = [&] {
        QList<qint64> out;
        for (const QVariant &row : audit.rows())
            out << row.toMap().value("id").toLongLong();
        return out;
    };
    // A page first, then a page at a time, newest first, never past the newest 200.
    ASSERT_EQ(audit.rows().size(), AuditScreenModel::pageRows);
    EXPECT_EQ(ids().first(), 250);
    // More calls than the cap needs, so the last ones arrive when 200 rows are already shown and
    // must add nothing.
    for (int i = 0; i < 10; ++i)
        audit.loadMore();
    ASSERT_EQ(audit.rows().size(), 200);
    QList<qint64> newest;
    // 250 down to 51 is 200 ids; the 50 oldest actions stay out of reach.
    for (qint64 id = 250; id >= 51; --id)
        newest << id;
    EXPECT_EQ(ids(), newest);

    // A new action comes in at the top; the rows already made stay the same objects.
    QList<QPersistentModelIndex> kept{audit.rowModel()->index(0), audit.rowModel()->index(10)};
    // Counts the model's signals, since equal contents would not tell an insert from a full
    // reload. A reset would make a view drop its delegates and invalidate the persistent indexes
    // kept above.
    int inserted = 0, reset = 0;
    QObject::connect(audit.rowModel(), &QAbstractItemModel::rowsInserted, [&] { ++inserted; });
    QObject::connect(audit.rowModel(), &QAbstractItemModel::modelReset, [&] { ++reset; });
    ActionLog log;
    log.title = QStringLiteral("新的一条");
    log.status = QStringLiteral("approved");
    auto record = std::make_shared<ActionLogRecord>(251, log);
    record->setAt(QDateTime::currentDateTimeUtc());
    rig.store->context().insert(record);
    rig.store->save();
    // The cap holds while the window slides: 251 comes in at the top and 51 falls off the end,
    // which leaves 251 to 52.
    ASSERT_EQ(audit.rows().size(), 200);
    EXPECT_EQ(ids().first(), 251);
    EXPECT_EQ(ids().last(), 52);
    EXPECT_EQ(audit.rows().first().toMap().value("status").toString(), "已批准");
    EXPECT_EQ(inserted, 1);
    EXPECT_EQ(reset, 0);
    // A persistent index moves with its row only when the model announces the insert properly, so
    // rows 0 and 10 are now found at 1 and 11.
    EXPECT_EQ(kept.at(0).row(), 1);
    EXPECT_EQ(kept.at(1).row(), 11);

    // Actions logged within the same second keep one order across pages.
    SettingsRig sameTime;
    const QDateTime at = QDateTime::currentDateTimeUtc();
    // With the time equal for all 90, only the id can decide the order. If ties were left open,
    // two page queries could order them differently and repeat or lose a row at the page border.
    for (int i = 1; i <= 90; ++i) {
        auto tied = std::make_shared<ActionLogRecord>(i, ActionLog{});
        tied->setAt(at);
        sameTime.store->context().insert(tied);
    }
    sameTime.store->save();
    AuditScreenModel tiedAudit(sameTime.environment());
    // The first page and two more must cover all 90 rows, so this also needs a page of at least
    // 30.
    tiedAudit.loadMore();
    tiedAudit.loadMore();
    QList<qint64> tiedIds;
    for (const QVariant &row : tiedAudit.rows())
        tiedIds << row.toMap().value("id").toLongLong();
    QList<qint64> descending;
    for (qint64 id = 90; id >= 1; --id)
        descending << id;
    EXPECT_EQ(tiedIds, descending);

    // One row is open at a time: 9 replaces 7, and a second toggle of 9 closes it and gives 0.
    // Neither id is among the rows shown by now, 52 to 251, so toggle does not depend on the row
    // being loaded.
    audit.toggle(7);
    EXPECT_EQ(audit.open(), 7);
    audit.toggle(9);
    EXPECT_EQ(audit.open(), 9);
    audit.toggle(9);
    EXPECT_EQ(audit.open(), 0);

    struct Case
    {
        const char *status, *label, *tone;
    };
    // Statuses are matched exactly, including case. Anything outside the four known good ones,
    // such as "pending" or "AUTO", is shown as a failure and not passed off as a success.
    for (const Case &c : {Case{"auto", "自动", "secondary"}, Case{"approved", "已批准", "accent"},
                          Case{"rejected", "已拒绝", "faint"}, Case{"denied", "已禁止", "faint"},
                          Case{"failed", "失败", "danger"}, Case{"pending", "失败", "danger"}, Case{"", "失败", "danger"},
                          Case{"AUTO", "失败", "danger"}}) {
        SCOPED_TRACE(c.status);
        const auto [label, tone] = AuditScreenModel::status(QString::fromUtf8(c.status));
        EXPECT_EQ(label, QString::fromUtf8(c.label));
        EXPECT_EQ(tone, QString::fromLatin1(c.tone));
    }
}

TEST_F(AuditPushTest, AuditReadsNoPageWhileARestoreIsHalfWritten)
{
    // A restore's batch writes newer actions before it commits or rolls back; a page read in
    // between would repeat shown rows, or show rows that are then taken back.
    for (const bool keep : {false, true}) {
        SCOPED_TRACE(keep ? "committed" : "rolled back");
        SettingsRig rig;
        // Fifty actions leave the model with older rows to read once its first page is shown.
        logActions(*rig.store, 50);
        AuditScreenModel audit(rig.environment());
        ASSERT_EQ(audit.rows().size(), AuditScreenModel::pageRows);
        ModelContext &context = rig.store->context();
        ASSERT_TRUE(context.beginBatch());
        // Dated now, these five belong above the fifty from the day before. They are saved inside
        // the open batch, so whether they last is decided by endBatch.
        for (int i = 51; i <= 55; ++i) {
            auto record = std::make_shared<ActionLogRecord>(i, ActionLog{});
            record->setAt(QDateTime::currentDateTimeUtc());
            context.insert(record);
        }
        ASSERT_TRUE(rig.store->save());
        // The request made during the batch must leave the list at its first page; the same call
        // is repeated once the batch has ended.
        audit.loadMore();
        EXPECT_EQ(audit.rows().size(), AuditScreenModel::pageRows);
        context.endBatch(keep);
        audit.loadMore();
        QList<qint64> ids, expected;
        for (const QVariant &row : audit.rows())
            ids << row.toMap().value("id").toLongLong();
        // Committed, the list runs 55 to 1; rolled back, 50 to 1. Comparing the full list catches
        // repeated, missing and withdrawn rows alike.
        for (qint64 id = keep ? 55 : 50; id >= 1; --id)
            expected << id;
        EXPECT_EQ(ids, expected);
    }
}

TEST_F(AuditPushTest, PushCheckReportsBothOutcomesOnceAtATime)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    SettingsDeps env = rig.environment();
    QStringList steps;
    // The 20 ms wait suspends the first step, so check() returns while the run is still going.
    // That gives the test a moment to see running() and to ask a second time.
    env.reschedule = [&steps]() -> QCoro::Task<void> {
        steps << "reschedule";
        QTimer timer;
        timer.start(20);
        co_await timer;
    };
    env.refreshBrief = [&steps]() -> QCoro::Task<ProactiveOutcome> {
        steps << "brief";
        co_return ProactiveOutcome{ProactiveOutcome::Kind::scheduled, QStringLiteral("今日简报")};
    };
    env.refreshCare = [&steps]() -> QCoro::Task<ProactiveOutcome> {
        steps << "care";
        co_return ProactiveOutcome{ProactiveOutcome::Kind::skipped, QStringLiteral("主动关怀已关闭")};
    };
    PushScreenModel push(env);
    push.check();
    EXPECT_TRUE(push.running());
    // Must be ignored while a run is under way; a second run would show up as extra entries in
    // steps.
    push.check();
    ASSERT_EVENTUALLY(!push.running());
    // The order matters as well as the count: rescheduling has to finish before the brief and then
    // the care message are refreshed.
    EXPECT_EQ(steps, (QStringList{"reschedule", "brief", "care"}));
    // A scheduled outcome quotes its text as a title, while a skipped one shows its text plainly
    // as the reason.
    EXPECT_EQ(push.result(), "简报：已安排「今日简报」\n关怀：主动关怀已关闭");
    EXPECT_EQ(PushScreenModel::outcomeText({ProactiveOutcome::Kind::pushed, "晚安"}), "已推送「晚安」");
}

TEST_F(AuditPushTest, PushPermissionsAreReadAndAlarmsRequested)
{
    SettingsRig rig;
    SettingsDeps env = rig.environment();
    // These variables play the system's permission state. The callbacks capture them by reference,
    // so a later change is seen at the model's next read.
    bool service = false, alarms = false;
    int requests = 0, opened = 0;
    env.notificationsAllowed = [&]() -> QCoro::Task<bool> { co_return service; };
    env.alarmsAllowed = [&] { return alarms; };
    // Grants alarms only when service is true, so the same callback refuses the first request and
    // allows the second.
    env.requestAlarms = [&]() -> QCoro::Task<bool> {
        ++requests;
        alarms = service;
        co_return alarms;
    };
    // Returning false reports that no settings page could be opened, which the model has to answer
    // with a toast.
    env.openNotificationSettings = [&] {
        ++opened;
        return false;
    };
    PushScreenModel push(env);
    ASSERT_EVENTUALLY(!push.notificationsAllowed() && !push.alarmsAllowed());
    push.requestAlarms();
    ASSERT_EVENTUALLY(requests == 1);
    EXPECT_FALSE(push.alarmsAllowed()) << "a refusal keeps the row as it was";
    // After this change the test calls nothing but requestAlarms(), yet expects both permissions
    // to turn true, so a request must also read the notification permission again.
    service = true;
    push.requestAlarms();
    ASSERT_EVENTUALLY(push.alarmsAllowed() && push.notificationsAllowed());
    push.openNotificationSettings();
    EXPECT_EQ(opened, 1);
    EXPECT_EQ(rig.toasts.size(), 1) << "without a settings page the step is explained";
}

TEST_F(AuditPushTest, ViewsLoadOffscreen)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    // Declared ahead of the views so that it outlives them and gathers warnings from each block;
    // the list is checked once at the very end.
    WarningCollector warnings;
    SettingsRig rig;
    logActions(*rig.store, 3, QStringLiteral("denied"));
    SettingsScreens screens(rig.environment());
    {
        QObject *model = screens.audit();
        SettingsView view(QStringLiteral("AuditScreen {}"), {{"model", QVariant::fromValue(model)}});
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        // A folded row does not make its call's details; unfolding makes and shows them.
        ASSERT_TRUE(view.find(QStringLiteral("audit-2")));
        EXPECT_FALSE(view.find(QStringLiteral("audit-2-args")));
        // Called by name through the meta-object, as the model is held here as a plain QObject.
        // The argument type must match the slot's exactly, hence qint64.
        QMetaObject::invokeMethod(model, "toggle", Q_ARG(qint64, 2));
        QObject *args = nullptr;
        // The lookup is assigned inside the condition, so it is repeated until the details exist
        // and args then points at them.
        ASSERT_EVENTUALLY((args = view.find(QStringLiteral("audit-2-args"))));
        EXPECT_TRUE(args->property("visible").toBool());
        EXPECT_GT(args->property("width").toDouble(), 100);
        // logActions sets no arguments on its records, so only the label is left.
        EXPECT_EQ(args->property("text").toString(), "参数：");
        QMetaObject::invokeMethod(model, "toggle", Q_ARG(qint64, 2));
        ASSERT_EVENTUALLY(!view.find(QStringLiteral("audit-2-args")));
        view.bothSchemes();
    }
    {
        // The full page of rows: those in view are made, the oldest far below are not yet.
        SettingsRig many;
        logActions(*many.store, 200);
        SettingsScreens full(many.environment());
        QObject *model = full.audit();
        SettingsView view(QStringLiteral("AuditScreen {}"), {{"model", QVariant::fromValue(model)}});
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        ASSERT_EVENTUALLY(view.find(QStringLiteral("audit-200")));
        // Action 1 is the oldest of 200 and lies beyond the first page, so no delegate can exist
        // for it yet.
        EXPECT_FALSE(view.find(QStringLiteral("audit-1")));
        // Only the first page is read; scrolling to the end reads on, to the oldest.
        auto *rows = qobject_cast<QAbstractItemModel *>(model->property("rows").value<QObject *>());
        ASSERT_TRUE(rows);
        EXPECT_EQ(rows->rowCount(), AuditScreenModel::pageRows);
        QObject *list = view.find(QStringLiteral("audit-rows"));
        ASSERT_TRUE(list);
        // Each jump goes to the end of the rows loaded so far, and processing events lets the list
        // ask for the next page and lay it out. The limit of ten keeps the test from hanging if
        // the list stops growing.
        for (int i = 0; i < 10 && !view.find(QStringLiteral("audit-1")); ++i) {
            QMetaObject::invokeMethod(list, "positionViewAtEnd");
            QCoreApplication::processEvents();
        }
        EXPECT_EQ(rows->rowCount(), 200);
        ASSERT_EVENTUALLY(view.find(QStringLiteral("audit-1")));
    }
    {
        // A window taller than the first page reads on without being scrolled.
        SettingsRig many;
        logActions(*many.store, 200);
        SettingsScreens full(many.environment());
        QObject *model = full.audit();
        SettingsView view(QStringLiteral("AuditScreen {}"), {{"model", QVariant::fromValue(model)}},
                          QSize(760, 4000));
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        auto *rows = qobject_cast<QAbstractItemModel *>(model->property("rows").value<QObject *>());
        ASSERT_TRUE(rows);
        ASSERT_EVENTUALLY(rows->rowCount() > AuditScreenModel::pageRows);
        QObject *list = view.find(QStringLiteral("audit-rows"));
        ASSERT_TRUE(list);
        // Still at the top, so the extra rows came from the window's height and not from a scroll.
        EXPECT_EQ(list->property("contentY").toDouble(), 0);
    }
    {
        // A separate rig, because the outer one already holds three actions and would not show the
        // placeholder.
        SettingsRig empty;
        SettingsScreens none(empty.environment());
        SettingsView view(QStringLiteral("AuditScreen {}"), {{"model", QVariant::fromValue(none.audit())}});
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        QObject *placeholder = view.find(QStringLiteral("audit-empty"));
        ASSERT_TRUE(placeholder);
        EXPECT_TRUE(placeholder->property("visible").toBool());
    }
    {
        SettingsView view(QStringLiteral("PushScreen {}"), {{"model", QVariant::fromValue(screens.push())},
                                                           {"settings", QVariant::fromValue<QObject *>(&rig.settings)}});
        ASSERT_TRUE(view.item) << view.errors.toStdString();
        QObject *brief = view.find(QStringLiteral("push-briefing"));
        ASSERT_TRUE(brief);
        // Emits the row's own signal as a user's tap would, so the check covers the QML handler
        // that writes to the settings.
        QMetaObject::invokeMethod(brief, "toggled", Q_ARG(bool, false));
        EXPECT_FALSE(rig.settings.pushBriefing());
        view.bothSchemes();
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
