// The desktop keyring left locked at start-up, as an automatic login leaves it: the chat says
// the keyring is locked (not that no key is set), the keyring is asked to unlock once, which
// prompts through the desktop, and once it is open the stored key is read and the chat goes on. The
// keyring is gnome-keyring on a session bus of the test's own.
#include "AppCommands.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "ChatViewModel.h"
#include "DesktopKeyring.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "LibSecretStore.h"
#include "OndravaApplication.h"
#include "Records.h"

#include <QDBusConnection>
#include <QDBusContext>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QQuickWindow>

using namespace Journey;

namespace {

// The desktop's prompter as the keyring asks it to show its unlock prompt; this one counts the
// requests and turns them down, as a user closing the prompt would.
class RefusingPrompter : public QObject, protected QDBusContext
{
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.gnome.keyring.internal.Prompter")
public:
    int asked = 0;

public slots:
    void BeginPrompting(const QDBusObjectPath &)
    {
        ++asked;
        sendErrorReply(QDBusError::Failed, QStringLiteral("no prompt in a test"));
    }
    void PerformPrompt(const QDBusObjectPath &, const QString &, const QVariantMap &, const QString &)
    {
        sendErrorReply(QDBusError::Failed, QStringLiteral("no prompt in a test"));
    }
    void StopPrompting(const QDBusObjectPath &) {}
};

class KeyringJourneyTest : public InMemoryAppTest
{
protected:
    void TearDown() override
    {
        if (previousBus.isNull())
            qunsetenv("DBUS_SESSION_BUS_ADDRESS");
        else
            qputenv("DBUS_SESSION_BUS_ADDRESS", previousBus);
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
    QByteArray previousBus = qgetenv("DBUS_SESSION_BUS_ADDRESS");
};

} // namespace

TEST_F(KeyringJourneyTest, ALockedKeyringIsToldAskedToOpenAndTheKeyIsReadOnceItOpens)
{
    DesktopKeyring keyring;
    if (!keyring.available())
        GTEST_SKIP() << "gnome-keyring is not installed";
    ASSERT_TRUE(server.start());
    RefusingPrompter prompter;
    QDBusConnection bus = keyring.bus();
    ASSERT_TRUE(bus.registerObject(QStringLiteral("/org/gnome/keyring/Prompter"), &prompter, QDBusConnection::ExportAllSlots));
    ASSERT_TRUE(bus.registerService(QStringLiteral("org.gnome.keyring.SystemPrompter")));

    // A model service the user set up earlier, its key in the keyring; then the keyring locked.
    AppDefaults &defaults = appDefaults();
    defaults.setValue(QStringLiteral("provider_customs"),
                      QByteArray(R"([{"baseURL":")") + server.baseURL().toUtf8() + R"(","id":"custom_1","name":"本地"}])");
    defaults.setValue(QStringLiteral("provider_active"), QStringLiteral("custom_1"));
    defaults.setValue(QStringLiteral("provider.custom_1.base"), server.baseURL());
    defaults.setValue(QStringLiteral("provider.custom_1.model"), QStringLiteral("m"));
    defaults.setValue(QStringLiteral("providers_migrated"), true);
    defaults.setValue(QStringLiteral("ai_consent"), true);
    defaults.setValue(QStringLiteral("onboarded"), true);
    ASSERT_TRUE(keyring.store(QStringLiteral("provider.custom_1.key"), QStringLiteral("sk-locked-away")));
    ASSERT_TRUE(keyring.lock());

    // The keyring's own library talks to the session bus of the process.
    qputenv("DBUS_SESSION_BUS_ADDRESS", keyring.busAddress().toUtf8());
    AppContainer::Deps environment;
    environment.secrets = std::make_shared<LibSecretStore>(bus);
    auto container = inMemoryContainer(environment);
    ASSERT_TRUE(container);
    putTodaysBrief(*container);
    WarningCollector warnings;
    {
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = activeMainWindow(app);
        ASSERT_NE(window, nullptr);
        app.commands().toggleChat();

        QQuickItem *notice = nullptr;
        ASSERT_EVENTUALLY((notice = shown(window, QStringLiteral("chat-key-prompt"))) != nullptr, 10000);
        ASSERT_EVENTUALLY(textIn(notice) == QStringLiteral("钥匙串已锁定，解锁后才能读取保存的 API Key。点这里解锁"), 10000)
            << textIn(notice).toStdString();
        // The keyring was asked to open: it prompts through the desktop.
        ASSERT_EVENTUALLY(prompter.asked >= 1, 10000);

        // Sent while it is locked: the failure says so, and nothing goes out.
        QQuickItem *field = nullptr;
        ASSERT_EVENTUALLY((field = shown(window, QStringLiteral("问点什么，或让我帮你做点什么"))) != nullptr);
        ASSERT_TRUE(click(window, field));
        type(window, QStringLiteral("在吗"));
        QTest::keyClick(window, Qt::Key_Return);
        ASSERT_EVENTUALLY(failures(window).contains(QStringLiteral("钥匙串已锁定，暂时读不到 API Key。解锁钥匙串后再试。")), 15000)
            << failures(window).join(u'\n').toStdString();
        EXPECT_TRUE(server.requests().isEmpty());
        EXPECT_EQ(textIn(notice), QStringLiteral("钥匙串已锁定，解锁后才能读取保存的 API Key。点这里解锁"));
        // One prompt in all: the start-up check, the key's reads and the turn's did not each ask.
        EXPECT_EQ(prompter.asked, 1);
        // The user's own tap asks again.
        ASSERT_TRUE(click(window, notice));
        ASSERT_EVENTUALLY(prompter.asked == 2, 10000);

        // Unlocked at the desktop: the key is read again and the chat goes on with it.
        ASSERT_TRUE(keyring.unlock());
        ASSERT_EVENTUALLY(shown(window, QStringLiteral("chat-key-prompt")) == nullptr, 10000);
        server.enqueue(FakeLLMServer::textStream({QStringLiteral("我在。")}));
        // Tapped where it is: scrolling the list to it first would start the list following
        // the newest row again, which moves the row from under the pointer.
        QQuickItem *retry = shown(window, QStringLiteral("chat-retry"));
        ASSERT_TRUE(settled(window, retry));
        const QPoint at = retry->mapToScene(QPointF(retry->width() / 2, retry->height() / 2)).toPoint();
        QTest::mousePress(window, Qt::LeftButton, {}, at);
        QTest::mouseRelease(window, Qt::LeftButton, {}, at);
        ASSERT_EVENTUALLY(!app.chatViewModel().messages().isEmpty()
                              && app.chatViewModel().messages().last().content == QStringLiteral("我在。"),
                          15000)
            << failures(window).join(u'\n').toStdString() << " | requests " << server.requests().size() << " consent "
            << app.chatViewModel().hasPendingConsent() << " busy " << app.chatViewModel().busy() << " rows "
            << app.chatViewModel().messages().size();
        ASSERT_FALSE(server.requests().isEmpty());
        EXPECT_EQ(server.requests().last().headers.value("authorization"), QByteArray("Bearer sk-locked-away"));
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

#include "KeyringJourneyTest.moc"
