/*
 * Tests the making of a goal, with or without a generated plan, and the detail screen of a saved
 * one. Planning goes through a real OpenAIClient to a local FakeLLMServer, so a test queues its
 * reply, calls plan() and waits until planning() is false before it looks at the steps. The detail
 * tests need no server; they insert Goal and GoalStep records, save and build the model from the
 * goal's id. Effects outside the models are read from the store and from the fixture's toasts,
 * backs and asked.
 */
#include "RecordFixture.h"

#include "OneShotQuestions.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "Goal.h"
#include "GoalDetailScreenModel.h"
#include "GoalStep.h"
#include "NewGoalScreenModel.h"
#include "OpenAIClient.h"

#include <QNetworkAccessManager>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

class GoalTest : public RecordTest
{
protected:
    // The server is started before its baseURL goes into the config. EXPECT is used since a fatal
    // ASSERT returns from the function, which a constructor does not allow.
    GoalTest()
    {
        EXPECT_TRUE(server.start());
        LLMConfig config{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试服务")};
        auto client = std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(config));
        questions = std::make_unique<OneShotQuestions>(client, client);
    }
    // Adds what planning needs to the plain environment. The questions pointer is borrowed from
    // the fixture, so a model built with it must not outlive the test. The two flags are captured
    // by value and stay fixed for that environment.
    RecordDeps goalEnvironment(bool key = true, bool consent = true)
    {
        RecordDeps env = environment();
        env.questions = questions.get();
        env.hasApiKey = [key] { return key; };
        env.aiConsent = [consent] { return consent; };
        return env;
    }
    // Queues one assistant message with this content. Call it before plan(), so that the answer is
    // there when the request arrives.
    void reply(const std::string &content)
    {
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", content}}));
    }

    // Members are destroyed in reverse order: questions goes first, while the network manager its
    // client was given still exists.
    FakeLLMServer server;
    QNetworkAccessManager network;
    std::unique_ptr<OneShotQuestions> questions;
};

TEST_F(GoalTest, PlanReplacesTheStepsAndCreateWritesGoalAndSteps)
{
    NewGoalScreenModel model(goalEnvironment());
    EXPECT_TRUE(model.offersPlan());
    EXPECT_FALSE(model.showsStepsTitle());
    EXPECT_FALSE(model.canPlan());
    // Two spaces are enough for a title: planning becomes possible, and the goal is later stored
    // with exactly these spaces.
    model.setTitle(QStringLiteral("  "));
    EXPECT_TRUE(model.canPlan());
    EXPECT_EQ(model.planText(), QStringLiteral("让岚朵帮我拆解"));
    model.setManual(QStringLiteral("手写的一步"));
    model.addManual();
    EXPECT_EQ(model.stepList().size(), 1);
    // One step in the list, even a handwritten one, changes the button from a first plan to
    // planning again.
    EXPECT_EQ(model.planText(), QStringLiteral("重新拆解"));

    // Only the first step has a detail and a due date, so the other two exercise the missing
    // fields.
    reply(R"({"steps":[{"title":"报名","detail":"官网","due":"2025-04-01"},{"title":"练车"},{"title":"考试"}]})");
    model.plan();
    // plan() returns before the reply is in, so the busy text and the blocked create can be seen
    // here without waiting.
    EXPECT_EQ(model.planText(), QStringLiteral("正在拆解…"));
    EXPECT_FALSE(model.canCreate());
    ASSERT_EVENTUALLY(!model.planning());
    // Three, not four: the plan took the place of the handwritten step.
    ASSERT_EQ(model.stepList().size(), 3);
    EXPECT_EQ(model.steps().first().toMap().value("due").toString(), QStringLiteral("4月1日前"));

    model.create();
    EXPECT_EQ(toasts.last(), QStringLiteral("目标已创建"));
    EXPECT_EQ(backs, 1);
    const auto goals = store->all<Goal>();
    ASSERT_EQ(goals.size(), 1);
    EXPECT_EQ(goals.first()->title(), QStringLiteral("  "));
    EXPECT_EQ(goals.first()->status(), QStringLiteral("active"));
    EXPECT_FALSE(goals.first()->targetDate());
    const auto steps = store->goalSteps(goals.first()->id());
    ASSERT_EQ(steps.size(), 3);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(steps.at(i)->position(), i);
    // Step ids are consecutive in plan order, and positions count up from 0.
    EXPECT_EQ(steps.at(1)->id(), steps.at(0)->id() + 1);
    EXPECT_FALSE(steps.at(1)->dueDate());
}

TEST_F(GoalTest, PlanFailuresAndEmptyPlansSayWhy)
{
    NewGoalScreenModel model(goalEnvironment());
    model.setTitle(QStringLiteral("跑步"));
    model.setManual(QStringLiteral("留下"));
    model.addManual();
    // Prose instead of JSON makes the plan fail. The handwritten step must survive that, and only
    // the end of the toast is pinned.
    reply("我建议你先报名");
    model.plan();
    ASSERT_EVENTUALLY(!model.planning());
    EXPECT_EQ(model.stepList().size(), 1);
    EXPECT_TRUE(toasts.last().endsWith(QStringLiteral("未能生成计划"))) << toasts.last().toStdString();

    // A valid answer with no steps is not a failure: it replaces the list, so the handwritten step
    // goes, and it has its own message.
    reply(R"({"steps":[]})");
    model.plan();
    ASSERT_EVENTUALLY(!model.planning());
    EXPECT_TRUE(model.stepList().isEmpty());
    EXPECT_EQ(toasts.last(), QStringLiteral("没有生成步骤，换个说法试试"));

    // Without consent there is neither an offer to plan nor a steps title. Without a key but with
    // consent the title is shown, unlike in the first test, where both are present.
    NewGoalScreenModel noConsent(goalEnvironment(true, false));
    EXPECT_FALSE(noConsent.offersPlan());
    EXPECT_FALSE(noConsent.showsStepsTitle());
    NewGoalScreenModel noKey(goalEnvironment(false, true));
    EXPECT_TRUE(noKey.showsStepsTitle());
}

TEST_F(GoalTest, DetailTogglesStatusAsksAndDeletesOnlyItsSteps)
{
    insert(std::make_shared<Goal>(1, QStringLiteral("半马"), QStringLiteral("健康"), QStringLiteral("active"),
                                  Day::fromLocal(clock).adding(30), clock));
    // Inserted before the step at position 0, so the order shown cannot come from the order of
    // insertion. Its due date is yesterday, which makes it overdue while it is open.
    insert(std::make_shared<GoalStep>(11, 1, 1, QStringLiteral("第二步"), QString(), Day::fromLocal(clock).adding(-1), false));
    insert(std::make_shared<GoalStep>(10, 1, 0, QStringLiteral("第一步"), QStringLiteral("细节"), std::nullopt, false));
    // Belongs to goal 2 and must still be there after goal 1 is removed.
    insert(std::make_shared<GoalStep>(20, 2, 0, QStringLiteral("别的目标"), QString(), std::nullopt, false));
    ASSERT_TRUE(store->save());
    GoalDetailScreenModel model(environment(), 1);
    ASSERT_TRUE(model.exists());
    EXPECT_EQ(model.statusLine(), QStringLiteral("进行中 · 0/2"));
    EXPECT_EQ(model.steps().first().toMap().value("title").toString(), QStringLiteral("第一步"));
    EXPECT_TRUE(model.steps().last().toMap().value("overdue").toBool());

    model.ask();
    EXPECT_EQ(asked.last(), QStringLiteral("我的目标「半马」进度 0/2。下一步是「第一步」。帮我看看现在该做什么，需要的话帮我安排日程或提醒。"));
    model.toggle(10);
    model.toggle(11);
    // Finishing the last open step also finishes the goal, and its stored status becomes done. A
    // finished step shows no detail and is no longer overdue, though its date has passed.
    EXPECT_TRUE(model.finished());
    EXPECT_EQ(model.statusLine(), QStringLiteral("已完成"));
    EXPECT_EQ(store->goal(1)->status(), QStringLiteral("done"));
    EXPECT_TRUE(model.steps().first().toMap().value("detail").toString().isEmpty());
    EXPECT_FALSE(model.steps().last().toMap().value("overdue").toBool());
    model.ask();
    // With 2/2 done there is no next step, so that sentence drops out of the question.
    EXPECT_EQ(asked.last(), QStringLiteral("我的目标「半马」进度 2/2。帮我看看现在该做什么，需要的话帮我安排日程或提醒。"));
    // Reopening one step of a finished goal makes the goal active again.
    model.toggle(10);
    EXPECT_EQ(store->goal(1)->status(), QStringLiteral("active"));

    model.remove();
    EXPECT_FALSE(store->goal(1));
    EXPECT_TRUE(store->goalSteps(1).isEmpty());
    EXPECT_EQ(store->goalSteps(2).size(), 1);
    EXPECT_EQ(backs, 1);
    EXPECT_FALSE(model.exists());
}

TEST_F(GoalTest, AskKeepsPlaceholdersInTheTitleAsTyped)
{
    // The title and step hold markers of the kind QString::arg() fills. If values were put in by
    // chained calls, a %1 or %2 brought in by the title would be taken for a free place and
    // swallow the next value. The question must repeat them unchanged.
    insert(std::make_shared<Goal>(1, QStringLiteral("每周跑%2公里%1次"), QStringLiteral("健康"), QStringLiteral("active"),
                                  std::nullopt, clock));
    insert(std::make_shared<GoalStep>(10, 1, 0, QStringLiteral("先跑%3"), QString(), std::nullopt, false));
    ASSERT_TRUE(store->save());
    GoalDetailScreenModel model(environment(), 1);
    model.ask();
    EXPECT_EQ(asked.last(), QStringLiteral("我的目标「每周跑%2公里%1次」进度 0/1。下一步是「先跑%3」。"
                                           "帮我看看现在该做什么，需要的话帮我安排日程或提醒。"));
}

TEST_F(GoalTest, ScreensLoadWithoutWarnings)
{
    insert(std::make_shared<Goal>(1, QStringLiteral("半马"), QString(), QStringLiteral("active"), std::nullopt, clock));
    insert(std::make_shared<GoalStep>(10, 1, 0, QStringLiteral("第一步"), QStringLiteral("细节"), std::nullopt, false));
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    {
        GoalDetailScreenModel model(environment(), 1);
        auto scene = load(QStringLiteral("GoalDetailScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("goal-step-10")));
        // Opens and closes the confirmation, so warnings from both changes are collected.
        model.setConfirmDelete(true);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("confirm-delete")));
        model.setConfirmDelete(false);
        scene->settle();
    }
    {
        NewGoalScreenModel model(goalEnvironment());
        model.setManual(QStringLiteral("一步"));
        model.addManual();
        auto scene = load(QStringLiteral("NewGoalScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        // A draft step is found under its index, here 0, while the saved step above is found under
        // its record id, 10.
        EXPECT_TRUE(scene->find(QStringLiteral("goal-step-0")));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
