/*
 * Loads the real QML chat column over a view model and an in-memory store, and presses the buttons
 * and chips found on screen. A press travels from the QML item to the view model, on to the
 * records, and back to the list as an event line or out as a signal that opens another screen. A
 * test must store its records and send its card before calling show(), which builds the scene. Any
 * QML warning fails the test at teardown.
 */
#include "AppLanguage.h"
#include "TestSettings.h"
#include "ChatViewModel.h"
#include "DataStore.h"
#include "FindItem.h"
#include "QmlTestHelpers.h"
#include "RecordCardActions.h"
#include "RecordNumbers.h"
#include "TestEnvironment.h"

#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QSignalSpy>
#include <QTest>
#include <gtest/gtest.h>
#include "Eventually.h"

namespace {

// The chat column over the real screen model and chat view model: card buttons and chips
// reach the records, and the event line shows up in the list.
class ChatCardWiringTest : public OndravaTest
{
protected:
    // No model runner or clock is set: neither test sends a message to the model, and the expected
    // dates are given in full.
    void SetUp() override
    {
        OndravaTest::SetUp();
        ChatDeps env;
        env.store = store.get();
        env.aiConsent = [] { return true; };
        env.toast = [this](const QString &t) { toasts << t; };
        settings = std::make_unique<TestSettings>();
        env.settings = &settings->settings;
        env.preferences = &settings->preferences;
        env.cardActions = std::make_shared<RecordCardActions>(*store, RecordCardActions::Deps{});
        vm = std::make_unique<ChatViewModel>(env);
        screen = vm.get();
    }

    void TearDown() override
    {
        // The scene goes while the view model and engine it is bound to are still alive, and
        // before the warnings are counted, so those raised by its destruction are included.
        root.reset();
        // Warnings of rows let go while being made come on later turns.
        QTest::qWait(100);
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        OndravaTest::TearDown();
    }

    void show()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        // The property must be in the context before the component is created, because the scene
        // binds its vm to that name while loading.
        engine.rootContext()->setContextProperty(QStringLiteral("screenModel"), screen);
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.Chat\nChatColumn { vm: screenModel; width: 480; height: 760 }",
                          QUrl(QStringLiteral("qrc:/card-wiring-test/Scene.qml")));
        // If creation fails the cast gives null, and the component's error text is what explains
        // the failure.
        root.reset(qobject_cast<QQuickItem *>(component.create()));
        ASSERT_TRUE(root) << component.errorString().toStdString();
        window.resize(480, 760);
        // This sets the visual parent only, which makes the item show in the window; the pointer
        // above still owns it.
        root->setParentItem(window.contentItem());
        window.show();
        QTest::qWait(50);
    }

    // Looks the item up afresh on each call and gives null when there is none, so callers check
    // the result before use.
    QQuickItem *find(const QString &name) const { return findItem(window.contentItem(), name); }

    LanguageOverride chinese{QStringLiteral("zh")};
    WarningCollector warnings;
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<ChatViewModel> vm;
    std::unique_ptr<TestSettings> settings;
    ChatViewModel *screen = nullptr;
    QStringList toasts;
    QQmlEngine engine;
    QQuickWindow window;
    // Declared last and so destroyed first, ahead of the window and the engine, even if teardown
    // did not release it.
    std::unique_ptr<QQuickItem> root;
};

// The button completes the existing reminder; the chip then creates a second one, so the store
// ends up with two.
TEST_F(ChatCardWiringTest, ButtonsAndChipsOfACardWorkFromTheScreen)
{
    const qint64 id = nextRecordNumber<Reminder>();
    store->context().insert(std::make_shared<Reminder>(id, QStringLiteral("交房租"), QString(), Day{2025, 3, 5}.dayNumber(),
                                                       QStringLiteral("NONE"), false, std::nullopt, QDateTime::currentDateTime()));
    store->save();
    chatcard::ChatCard card;
    card.type = QStringLiteral("reminder");
    card.id = id;
    card.title = QStringLiteral("交房租");
    card.date = QStringLiteral("2025-03-05");
    card.suggestions = {{QStringLiteral("明天再看"), QStringLiteral("remind"), std::nullopt, QStringLiteral("2025-03-07"),
                         std::nullopt, std::nullopt}};
    vm->sendIntent({QStringLiteral("[用户从首页点开] 提醒：交房租（3月5日 9:00）"), card, QStringLiteral("[栖语展示了卡片] 交房租")});
    show();

    ASSERT_TRUE(find(QStringLiteral("chat-intent-line")));
    QQuickItem *complete = find(QStringLiteral("card-action-complete"));
    ASSERT_TRUE(complete);
    // Emits the signal directly, so the test does not depend on where the button lies or on mouse
    // events.
    QMetaObject::invokeMethod(complete, "clicked");
    ASSERT_EVENTUALLY(store->reminder(id)->done());
    ASSERT_EVENTUALLY(find(QStringLiteral("chat-event-line")));
    // The screen words the line for its reader: the stored prefix is gone and the user is
    // addressed as "you".
    EXPECT_EQ(find(QStringLiteral("chat-event-text"))->property("text").toString(),
              QStringLiteral("你把提醒「交房租」（2025-03-05 09:00）标记为已完成"));

    // Looked up only after the event line has appeared, because the list may have rebuilt its rows
    // by then.
    QQuickItem *chip = find(QStringLiteral("suggestion-明天再看"));
    ASSERT_TRUE(chip);
    QMetaObject::invokeMethod(chip, "clicked");
    ASSERT_EVENTUALLY_EQ(store->all<Reminder>().size(), 2);
    EXPECT_TRUE(toasts.last().startsWith(QStringLiteral("已设提醒：3月7日")));
    // Message 0 is the intent line and message 1 the card, whose stored JSON must now be marked as
    // used.
    EXPECT_TRUE(chatcard::ChatCard::fromJSON(store->messages(*vm->conversationId()).at(1).cardJSON)->suggestionsUsed);
}

TEST_F(ChatCardWiringTest, AnEditChipOpensTheRecordsScreen)
{
    // A card stands for a stored record; one without its record shows as deleted, without chips.
    const qint64 id = nextRecordNumber<Reminder>();
    store->context().insert(std::make_shared<Reminder>(id, QStringLiteral("交房租"), QString(), Day{2025, 3, 5}.dayNumber(),
                                                       QStringLiteral("NONE"), false, std::nullopt, QDateTime::currentDateTime()));
    ASSERT_TRUE(store->save());
    chatcard::ChatCard card;
    card.type = QStringLiteral("reminder");
    card.id = id;
    card.title = QStringLiteral("交房租");
    card.suggestions = {{QStringLiteral("改一下"), QStringLiteral("edit"), std::nullopt, std::nullopt, std::nullopt, std::nullopt}};
    vm->sendIntent({QStringLiteral("交房租"), card, QStringLiteral("交房租")});
    show();
    // The spy must be in place before the click. The signal is named as text because it is
    // declared in QML and has no C++ member to point to.
    QSignalSpy opened(root.get(), SIGNAL(openRoute(QString, QVariant)));
    QQuickItem *chip = find(QStringLiteral("suggestion-改一下"));
    ASSERT_TRUE(chip);
    QMetaObject::invokeMethod(chip, "clicked");
    // The signal is emitted during the click itself, so no waiting is needed, and one tap must
    // open one screen.
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.first().first().toString(), QStringLiteral("reminders"));
}

} // namespace
