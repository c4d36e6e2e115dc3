/*
 * Covers text handed to quick ask from outside, first through the session bus and then through the
 * trimming function alone. In the bus test one InstanceBus owns the service name and serves the
 * application, while a second one sends to that name as a caller would.
 */
#include "AppContainer.h"
#include "AssistPanel.h"
#include "Eventually.h"
#include "HotkeyFeature.h"
#include "InstanceBus.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "QuickAskController.h"
#include "InMemoryAppTest.h"
#include "SessionBus.h"

#include <QCoreApplication>

namespace {

class QuickAskRequestTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(QuickAskRequestTest, TheBusMethodOpensQuickAskWithTheTextAndRefusesBlankText)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus";
    // The process id keeps test runs going on at the same time from claiming one another's name.
    const QString service = QStringLiteral("org.ondrava.OndravaQuickAskTest.p%1").arg(QCoreApplication::applicationPid());
    InstanceBus bus(service);
    ASSERT_TRUE(bus.claim()) << bus.errorString().toStdString();
    auto container = inMemoryContainer();
    ASSERT_TRUE(container);
    {
        OndravaApplication app(std::move(container), &bus);
        // The hotkey action is installed before the launch pass.
        ASSERT_TRUE(app.container().hotkeyState().action(QStringLiteral("quickAsk")));

        InstanceBus caller(service);
        // The reply is the refusal's message, or nullopt when the text was accepted.
        EXPECT_EQ(caller.sendQuickAsk(QStringLiteral(" \n\t "), QString()), QStringLiteral("没有可发送的文字"));
        EXPECT_EQ(caller.sendQuickAsk(QStringLiteral("\n  第三条的意思  \n"), QStringLiteral("邮件")), std::nullopt);
        QuickAskController *quick = &app.quickAsk();
        ASSERT_EVENTUALLY(quick->isShown());
        EXPECT_EQ(quick->context().text, QStringLiteral("第三条的意思"));
        EXPECT_EQ(quick->context().appName, QStringLiteral("邮件"));
        // The text came with the request, so no selection is being captured.
        EXPECT_FALSE(quick->capturing());
    }
}

TEST_F(QuickAskRequestTest, OutsideTextIsTrimmedAndCutAtOneMebibyteOnACharacterBoundary)
{
    EXPECT_EQ(InstanceBus::quickAskText(QStringLiteral("  a b \n")), QStringLiteral("a b"));
    EXPECT_TRUE(InstanceBus::quickAskText(QStringLiteral(" \r\n ")).isEmpty());
    // Three UTF-8 bytes a character: the limit falls inside one, which is dropped whole.
    const QString huge(InstanceBus::QuickAskLimitBytes / 3 + 10, QChar(0x4E2D));
    const QString taken = InstanceBus::quickAskText(huge);
    EXPECT_LE(taken.toUtf8().size(), InstanceBus::QuickAskLimitBytes);
    // One mebibyte is 1048576 bytes: 349525 whole characters of three bytes, with one byte left
    // over that cannot hold another.
    EXPECT_EQ(taken.size(), InstanceBus::QuickAskLimitBytes / 3);
    // Decoding a character cut in the middle would leave a replacement character.
    EXPECT_FALSE(taken.contains(QChar::ReplacementCharacter));
}
