/*
 * Sends a voice request over the session bus to an application running in the same process and
 * follows it to the speech recognizer. Two InstanceBus objects share one service name: the first
 * claims it and is handed to the application, the second only sends, as a launcher would. Without
 * a session bus the test is skipped.
 */
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppRouter.h"
#include "ChatViewModel.h"
#include "Eventually.h"
#include "InstanceBus.h"
#include "AppDelegate.h"
#include "MainWindowShell.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "SessionBus.h"
#include "SpeechRecognizer.h"
#include "InMemoryAppTest.h"

#include <QCoreApplication>
#include <QQuickWindow>

namespace {

// Listens to nothing; it only records that voice input started.
class RecordingRecognizer : public SpeechRecognizer
{
public:
    // One locale for each start, so the size tells how often listening began.
    QStringList starts;
    bool supports(const QString &) const override { return true; }
    QString start(const QString &locale, Handlers) override
    {
        starts << locale;
        return QString();
    }
    void stop() override {}
    void cancel() override {}
};

class VoiceRequestTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(VoiceRequestTest, TheBusMethodBringsTheWindowForwardAndStartsListening)
{
    if (!sessionBusAvailable())
        GTEST_SKIP() << "no session bus";
    // The process id keeps test runs going on at the same time from claiming each other's name.
    const QString service = QStringLiteral("org.ondrava.OndravaVoiceTest.p%1").arg(QCoreApplication::applicationPid());
    InstanceBus bus(service);
    ASSERT_TRUE(bus.claim()) << bus.errorString().toStdString();
    // Shared with the container, so the test can still read the starts after the container has
    // moved into the application.
    auto recognizer = std::make_shared<RecordingRecognizer>();
    AppContainer::Deps environment;
    environment.speechRecognizer = recognizer;
    auto container = inMemoryContainer(environment);
    ASSERT_TRUE(container);
    WarningCollector warnings;
    {
        OndravaApplication app(std::move(container), &bus);
        ASSERT_FALSE(app.screens().navigator()->chatPresented());

        // What the launcher's "问岚朵" does when the application already runs.
        InstanceBus launcher(service);
        ASSERT_TRUE(launcher.sendAskByVoice());
        ASSERT_EVENTUALLY((recognizer->starts.size()) == (1));
        EXPECT_TRUE(app.screens().navigator()->chatPresented());
        EXPECT_TRUE(app.hasVisibleMainWindow());
        // The request is used up: neither the router nor the chat still holds it once listening
        // has begun.
        EXPECT_FALSE(app.container().router().pending().has_value());
        EXPECT_FALSE(app.chatViewModel().voiceRequest());
    }
    EXPECT_TRUE(noWarnings(warnings));
}
