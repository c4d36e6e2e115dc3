#include "AppContainer.h"
#include "DataStore.h"
#include "PlanRecord.h"
#include "Tool.h"

#include <QCoro/QCoroTask>
#include "Region.h"
#include "AppSettings.h"
#include "SyncState.h"

#include <QFile>
#include "TestEnvironment.h"

namespace {
class AppContainerTest : public OndravaTest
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

TEST_F(AppContainerTest, TheStoredRegionIsReadAgainAfterAProfileSave)
{
    QString error;
    auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error);
    ASSERT_TRUE(container);
    container->store().setProfile(QStringLiteral("app_region"), QStringLiteral("us"));
    ASSERT_TRUE(container->store().save());
    EXPECT_EQ(Region::current().rawValue(), QStringLiteral("us"));
    container->store().setProfile(QStringLiteral("app_region"), QStringLiteral("cn"));
    ASSERT_TRUE(container->store().save());
    EXPECT_EQ(Region::current().rawValue(), QStringLiteral("cn"));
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

TEST_F(AppContainerTest, StartBringsTheUsersNameIntoTheProfile)
{
    QString error;
    auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error);
    ASSERT_TRUE(container) << error.toStdString();
    EXPECT_TRUE(container->syncState().path().isEmpty());
    container->settings().setUserName(QStringLiteral("小林"));
    QCoro::waitFor(container->periodicRefresh());
    EXPECT_EQ(container->store().profileValues().value(QStringLiteral("self_nickname")), QStringLiteral("小林"));
}

namespace {

// QCoro's waitFor never returns when the task throws, so the error is caught inside.
QCoro::Task<QString> runCaught(const FnTool *tool, JSONObject args)
{
    QString text;
    ToolContext context;
    try {
        auto task = tool->run(args, context);
        text = co_await task;
    } catch (const ToolError &error) {
        text = error.message();
    }
    co_return text;
}

} // namespace

TEST_F(AppContainerTest, PlanToolsFollowTheDataToolsAndDeleteItemDeletesPlans)
{
    QString error;
    auto container = AppContainer::make([](QString *) { return DataStore::inMemory(); }, &error);
    ASSERT_TRUE(container);
    QStringList names;
    for (const auto &tool : container->registry().all())
        names << tool.name;
    const qsizetype calc = names.indexOf(QStringLiteral("calc_loan"));
    ASSERT_GT(calc, 0);
    EXPECT_EQ(names.mid(calc, 6), (QStringList{"calc_loan", "list_plans", "get_plan", "save_plan", "record_plan_entry",
                                               "simulate_plan_change"}));
    EXPECT_EQ(names.value(calc - 1), QStringLiteral("delete_item"));

    const FnTool *save = container->registry().byName(QStringLiteral("save_plan"));
    EXPECT_TRUE(QCoro::waitFor(runCaught(save, {{"kind", "iou"}, {"direction", "lend"}, {"amount", "500"}})).startsWith(QStringLiteral("已保存：#1")));
    EXPECT_EQ(container->store().all<PlanRecord>().size(), 1);
    const FnTool *remove = container->registry().byName(QStringLiteral("delete_item"));
    EXPECT_EQ(QCoro::waitFor(runCaught(remove, {{"type", "plan"}, {"id", JSON::number(1)}})), QStringLiteral("已删除"));
    EXPECT_TRUE(container->store().all<PlanRecord>().isEmpty());
}
