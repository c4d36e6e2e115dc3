// The keyboard while a sheet or dialog is open over the chat, in the real window: the sheet takes
// the keys as it opens (its first field, where it has one), nothing typed reaches the composer
// behind it or the model service, and the composer has the keyboard again once the sheet is gone.
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppLanguage.h"
#include "ChatMessageModel.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "EncryptedBackup.h"
#include "FakeLLMServer.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "Navigator.h"
#include "SidebarNavigation.h"
#include "OndravaApplication.h"
#include "StandInAuthenticator.h"

#include <QQuickWindow>
#include <QUrl>

#include <algorithm>
#include <functional>

using namespace Journey;

namespace {

const QString composerName = QStringLiteral("问点什么，或让我帮你做点什么");

class SheetKeysJourneyTest : public MainWindowJourney
{
protected:
    void SetUp() override
    {
        MainWindowJourney::SetUp();
        ASSERT_TRUE(server.start());
        AppContainer::Deps environment;
        environment.ownerAuthenticator = std::make_shared<StandInAuthenticator>();
        ASSERT_NO_FATAL_FAILURE(open(onboarded(containerOver(server, environment))));
        app->screens().navigator()->setChatPresented(true);
        composer = waitShown(composerName);
        ASSERT_NE(composer, nullptr);
    }

    // The composer holding the keyboard, as it does while the user chats; empty, so that each
    // case sees only its own keys.
    void focusComposer()
    {
        composer->setProperty("text", QString());
        ASSERT_TRUE(click(window, composer));
        ASSERT_EVENTUALLY(composer->hasActiveFocus(), 3000);
    }
    QString composerText() const { return composer->property("text").toString(); }
    // Whether the sheet or dialog of that name is open: the popup, or the content drawn in it.
    bool isOpen(const QString &name) const
    {
        const auto named = window->findChildren<QObject *>(name);
        return shown(window, name)
            || std::any_of(named.begin(), named.end(), [](QObject *o) { return o->property("visible").toBool(); });
    }

    // A backup file whose password is "correct horse".
    QString backupFile()
    {
        const QString path = env.path(QStringLiteral("keys.velmor"));
        auto snapshot = EncryptedBackup::snapshot(app->container().store(), false, env.path(QStringLiteral("images")));
        // The cheapest key derivation: the test is about the keys typed, not the package.
        EncryptedBackup::exportPackage(std::move(snapshot), path, QStringLiteral("correct horse"), QStringLiteral("test"),
                                       QStringLiteral("linux"), QString(), 1, 8192);
        return path;
    }
    // Every message of the conversation on show, as the model holds them.
    QString chatText() const
    {
        QStringList texts;
        const auto *messages = app->chatViewModel().messageModel();
        for (int row = 0; row < messages->rowCount(); ++row)
            texts << messages->data(messages->index(row), ChatMessageModel::ContentRole).toString();
        return texts.join(u'\n');
    }
    QObject *dataScreen() const { return app->screens().property("dataScreen").value<QObject *>(); }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
    QQuickItem *composer = nullptr;
};

// The text of the field named so: a kit field's box ("field-" + label) or a text field itself.
QString textOf(QQuickItem *item)
{
    if (!item)
        return QString();
    if (item->objectName().startsWith(u"field-") && item->parentItem())
        return item->parentItem()->property("text").toString();
    return item->property("text").toString();
}

} // namespace

// Each sheet or dialog opened while the composer has the keyboard: what is typed lands in its
// first field (or nowhere, for one without a field), Enter sends nothing to the model service,
// and once it is gone the composer has the keyboard again.
TEST_F(SheetKeysJourneyTest, ASheetTakesTheKeysFromTheComposer)
{
    const auto openItem = [&](const char *entry) { app->screens().sidebarNavigation()->openItem(QString::fromLatin1(entry)); };
    const auto go = [&](const char *route) { app->screens().navigator()->goTo(QString::fromLatin1(route)); };
    struct Case
    {
        const char *name;
        QString sheet;                    // the sheet's own name, or its content's, while it is open
        std::function<void()> open;       // opens it while the composer has the keyboard
        QString field;                    // the field that takes the keys; empty: none
        bool enter = true;                // whether Enter is pressed after the text
        std::function<void()> close = {}; // closes it; Escape when not given
    };
    const QList<Case> cases = {
        {"the backup's password", QStringLiteral("password-sheet"),
         [&] {
             go("data");
             ASSERT_NE(waitShown(QStringLiteral("backup-import")), nullptr);
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             QMetaObject::invokeMethod(dataScreen(), "pickFile", Q_ARG(QUrl, QUrl::fromLocalFile(backupFile())));
         },
         QStringLiteral("field-备份密码")},
        {"the backup's new password", QStringLiteral("export-sheet"),
         [&] {
             go("data");
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-export"))));
         },
         QStringLiteral("field-设置导入 / 导出密码"), false},
        {"the restore's file dialog", QStringLiteral("restore-file-dialog"),
         [&] {
             go("data");
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("backup-import"))));
         },
         QString(), false},
        {"the chat's images", QStringLiteral("image-source-sheet"),
         [&] {
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("chat-photo"))));
         },
         QString(), false},
        {"the chat's history", QStringLiteral("chat-history-popup"),
         [&] {
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("chat-history"))));
         },
         QString()},
        {"a new expense", QStringLiteral("add-expense-sheet"),
         [&] {
             openItem("finance");
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("finance-add"))));
         },
         QStringLiteral("expense-amount"), false},
        {"a new reminder", QStringLiteral("add-reminder-sheet"),
         [&] {
             openItem("reminders");
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("reminders-add"))));
         },
         QStringLiteral("reminder-title"), false},
        {"a new memory", QStringLiteral("memory-sheet"),
         [&] {
             go("memories");
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("memories-add"))));
         },
         QStringLiteral("memory-content"), false},
        {"the search", QStringLiteral("search-sheet"),
         [&] {
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             app->screens().sidebarNavigation()->setSearching(true);
         },
         QStringLiteral("search-field"), false},
        // The chat's own question, when a message looks like it holds a password.
        {"the chat's password alert", QStringLiteral("chat-secret-alert"),
         [&] {
             ASSERT_NO_FATAL_FAILURE(focusComposer());
             type(window, QStringLiteral("GitHub 的密码是 Hunter2-Secret! 帮我记一下"));
             QTest::keyClick(window, Qt::Key_Return);
             ASSERT_EVENTUALLY(app->chatViewModel().hasPendingSecret(), 3000);
         },
         QString(), true,
         [&] {
             server.enqueue(FakeLLMServer::textStream({QStringLiteral("好的。")}));
             ASSERT_TRUE(click(window, waitShown(QStringLiteral("secret-mask"))));
         }},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_NO_FATAL_FAILURE(c.open());
        ASSERT_EVENTUALLY(isOpen(c.sheet), 5000);
        QQuickItem *field = c.field.isEmpty() ? nullptr : waitShown(c.field);
        const qsizetype requests = server.requests().size();
        type(window, QStringLiteral("hunter2"));
        if (c.enter)
            QTest::keyClick(window, Qt::Key_Return);
        QTest::qWait(200);
        EXPECT_EQ(composerText(), QString());
        EXPECT_EQ(server.requests().size(), requests);
        if (!c.field.isEmpty()) {
            EXPECT_EQ(textOf(field), QStringLiteral("hunter2"));
        }
        if (c.close) {
            ASSERT_NO_FATAL_FAILURE(c.close());
        } else {
            QTest::keyClick(window, Qt::Key_Escape);
        }
        ASSERT_EVENTUALLY(!isOpen(c.sheet), 3000);
        EXPECT_TRUE(composer->hasActiveFocus());
        EXPECT_FALSE(chatText().contains(u"hunter2")) << chatText().toStdString();
    }
}
