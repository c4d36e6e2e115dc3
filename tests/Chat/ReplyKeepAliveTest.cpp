/*
 * Runs chats against a scripted server and checks that one reply takes the idle lock once and
 * gives it back once, whether it completes, fails, is stopped or loses its chat. The chats share
 * one keep-alive and one recording inhibitor, so the recorded calls are cleared between scenarios.
 */
#include "AgentFixture.h"
#include "ChatViewModel.h"
#include "Eventually.h"
#include "ReplyKeepAlive.h"

namespace {

// Records when the lock is taken and given back.
class RecordingInhibitor : public IdleInhibitor
{
public:
    QStringList calls;
    bool held = false;
    bool begin(const QString &reason) override
    {
        calls << QStringLiteral("begin ") + reason;
        held = true;
        return true;
    }
    void end() override
    {
        // A release without a hold leaves no trace, while each begin is recorded, so a second
        // begin for the same reply would break the comparison.
        if (held)
            calls << QStringLiteral("end");
        held = false;
    }
    bool isHeld() const override { return held; }
};

class ReplyKeepAliveTest : public AgentTest
{
protected:
    std::unique_ptr<ChatViewModel> chat()
    {
        ChatDeps env;
        env.runner = runner.get();
        env.store = &store;
        env.aiConsent = [] { return true; };
        env.keepAlive = keepAlive;
        return std::make_unique<ChatViewModel>(env);
    }

    // Has to stay above keepAlive, whose initialiser uses it; members are initialised in the order
    // they are declared.
    std::shared_ptr<RecordingInhibitor> inhibitor = std::make_shared<RecordingInhibitor>();
    std::shared_ptr<ReplyKeepAlive> keepAlive = std::make_shared<ReplyKeepAlive>(inhibitor);
};

} // namespace

TEST_F(ReplyKeepAliveTest, TheLockIsHeldWhileAReplyStreamsAndGivenBackHoweverItEnds)
{
    const QStringList oneReply{QStringLiteral("begin Ondrava reply"), QStringLiteral("end")};
    {
        SCOPED_TRACE("completed");
        auto vm = chat();
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("你好")}));
        vm->send(QStringLiteral("嗨"), {});
        // No events are processed after send, so the lock must be taken before send returns.
        EXPECT_TRUE(inhibitor->held);
        ASSERT_EVENTUALLY(!vm->busy());
        EXPECT_EQ(inhibitor->calls, oneReply);
    }
    inhibitor->calls.clear();
    {
        SCOPED_TRACE("failed");
        auto vm = chat();
        // Three errors stand ready for a single send; whatever number of them is used up, the lock
        // may be taken only once.
        server.enqueue(FakeLLMServer::internalError());
        server.enqueue(FakeLLMServer::internalError());
        server.enqueue(FakeLLMServer::internalError());
        vm->send(QStringLiteral("嗨"), {});
        ASSERT_EVENTUALLY(!vm->busy(), 20000);
        EXPECT_EQ(inhibitor->calls, oneReply);
    }
    inhibitor->calls.clear();
    {
        SCOPED_TRACE("stopped");
        auto vm = chat();
        server.enqueue(FakeLLMServer::stall());
        vm->send(QStringLiteral("嗨"), {});
        EXPECT_TRUE(inhibitor->held);
        vm->stop();
        EXPECT_EQ(inhibitor->calls, oneReply);
    }
    inhibitor->calls.clear();
    {
        SCOPED_TRACE("chat closed mid-reply");
        auto vm = chat();
        server.enqueue(FakeLLMServer::stall());
        vm->send(QStringLiteral("嗨"), {});
        EXPECT_TRUE(inhibitor->held);
    }
    // The view model is gone by now and the server never finished, so its destruction must have
    // given the lock back.
    EXPECT_EQ(inhibitor->calls, oneReply);
    EXPECT_FALSE(keepAlive->isActive());
}
