/*
 * Drives the chat view model together with an in-memory store and test settings, and checks what
 * its screen-facing parts report. Tests write to the store or settings and then read the model,
 * its history list or its document source, with no reload call in between. The history list holds
 * rows only while active and fills page by page. Consent is tied to the active service, and
 * document secrets depend on the card actions being supplied.
 */
#include "AppLanguage.h"
#include "TestSettings.h"
#include "ChatViewModel.h"
#include "ConversationHistory.h"
#include "DataStore.h"
#include "DocumentSecretState.h"
#include "RecordCardActions.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// The chat screen's model over a real view model, record store and settings; nothing is sent.
class ChatViewModelScreenTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        ChatDeps env;
        env.store = store.get();
        env.aiConsent = [this] { return made.preferences.aiConsent(); };
        env.setAiConsent = [this](bool value) { made.preferences.setAiConsent(value); };
        env.settings = &settings;
        env.preferences = &made.preferences;
        env.cardActions = std::make_shared<RecordCardActions>(*store, RecordCardActions::Deps{});
        // Kept so a test can build another view model over the same store and settings, or a
        // variant with one dependency removed.
        environment = env;
        vm = std::make_unique<ChatViewModel>(env);
        model = vm.get();
    }

    // Creates a conversation last updated the given number of minutes ago and returns its id; 90
    // sets the time 5400 seconds back. The explicit time gives tests a fixed order, whatever order
    // they create rows in.
    qint64 conversation(const QString &title, int minutesAgo)
    {
        const qint64 id = *store->conversations().createConversation();
        auto c = store->conversation(id);
        c->setTitle(title);
        c->setUpdatedAt(QDateTime::currentDateTimeUtc().addSecs(-60 * minutesAgo));
        store->save();
        return id;
    }

    // Members are destroyed in reverse order, so the view model and the card actions go before the
    // settings and store they point into. Keep the store first.
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    TestSettings made;
    // Bound to a member of the object above, so it has to be declared after it.
    ServiceSettings &settings = made.settings;
    std::unique_ptr<ChatViewModel> vm;
    ChatDeps environment;
    // Does not own anything; it must be set again whenever the view model is replaced, or it
    // points at a destroyed object.
    ChatViewModel *model = nullptr;
};

} // namespace

TEST_F(ChatViewModelScreenTest, ConsentIsAskedAgainWhenTheActiveServiceChanges)
{
    // The two addresses differ in host text, which is how the checks below tell which service the
    // consent is about.
    const QString first = settings.addCustom(QStringLiteral("一号"), QStringLiteral("http://127.0.0.1:9/v1"));
    const QString second = settings.addCustom(QStringLiteral("二号"), QStringLiteral("http://localhost:9/v1"));
    settings.setActiveProvider(first);
    made.preferences.setAiConsent(true);
    // The model is rebuilt so it starts from the consented service.
    vm = std::make_unique<ChatViewModel>(environment);
    model = vm.get();
    EXPECT_EQ(model->consentService().value(QStringLiteral("host")).toString(), QStringLiteral("127.0.0.1"));

    settings.setActiveProvider(first); // the same service again keeps the consent
    EXPECT_TRUE(made.preferences.aiConsent());

    // A different service withdraws the consent given for the first, and the service shown for
    // consent follows at once.
    settings.setActiveProvider(second);
    EXPECT_FALSE(made.preferences.aiConsent());
    EXPECT_EQ(model->consentService().value(QStringLiteral("host")).toString(), QStringLiteral("localhost"));
}

TEST_F(ChatViewModelScreenTest, HistoryFollowsTheStoreAndActsThroughTheViewModel)
{
    ConversationHistory &history = *model->history();
    history.setActive(true);
    EXPECT_EQ(history.count(), 0);
    const qint64 old = conversation(QStringLiteral("新对话"), 90);
    const qint64 recent = conversation(QStringLiteral("**报销**"), 1); // previews show plain text
    ASSERT_EQ(history.count(), 2);
    // Newest first: one minute ago comes before ninety, although it was created second.
    EXPECT_EQ(history.entries()[0].id, recent);
    history.open(recent);
    EXPECT_EQ(model->conversationTitle(), QStringLiteral("报销"));

    history.open(old);
    EXPECT_EQ(vm->conversationId(), std::optional(old));
    // The open mark follows the conversation, not the position: the older one sits in row 1 here.
    EXPECT_TRUE(history.data(history.index(1), ConversationHistory::OpenRole).toBool());
    EXPECT_FALSE(history.data(history.index(0), ConversationHistory::OpenRole).toBool());

    // A change moves a conversation to the top.
    auto c = store->conversation(old);
    c->setUpdatedAt(QDateTime::currentDateTimeUtc());
    store->save();
    EXPECT_EQ(history.entries()[0].id, old);

    {
        // The override lasts for this block. The same stored default title reads differently per
        // language because it is translated when the row is read, while a title of the user's own
        // stays as it is.
        LanguageOverride english(QStringLiteral("en"));
        EXPECT_EQ(history.data(history.index(0), ConversationHistory::TitleRole).toString(), QStringLiteral("New chat"));
        EXPECT_EQ(history.data(history.index(1), ConversationHistory::TitleRole).toString(), QStringLiteral("报销"));
    }
    {
        LanguageOverride chinese(QStringLiteral("zh"));
        EXPECT_EQ(history.data(history.index(0), ConversationHistory::TitleRole).toString(), QStringLiteral("新对话"));
    }

    history.remove(recent); // not the open one: the chat stays
    EXPECT_EQ(vm->conversationId(), std::optional(old));
    // Removing the open conversation also leaves it, so the chat has no id afterwards.
    history.remove(old);
    EXPECT_FALSE(vm->conversationId());
    EXPECT_EQ(history.count(), 0);
}

TEST(ConversationHistory, TimeHasMonthDayHourAndMinuteOnly)
{
    // Built in local time, so the expected hour holds in whichever time zone the test runs. The
    // seconds are 42 so that they can't be confused with another part of the time.
    const QDateTime time = QDateTime(QDate(2025, 3, 5), QTime(15, 7, 42)).toLocalTime();
    const QString english = ConversationHistory::shownTime(time, QLocale(QLocale::English, QLocale::UnitedStates));
    // Start and end are checked apart, which leaves open what kind of space the locale puts before
    // PM.
    EXPECT_TRUE(english.startsWith(QStringLiteral("Mar 5, 3:07"))) << english.toStdString();
    EXPECT_TRUE(english.endsWith(QStringLiteral("PM"))) << english.toStdString();
    const QString chinese = ConversationHistory::shownTime(time, QLocale(QLocale::Chinese, QLocale::China));
    EXPECT_EQ(chinese, QStringLiteral("3月5日 15:07"));
    for (const QString &shown : {english, chinese}) {
        EXPECT_FALSE(shown.contains(QStringLiteral("2025")));
        EXPECT_FALSE(shown.contains(QStringLiteral("42")));
    }
}

TEST_F(ChatViewModelScreenTest, DocumentSecretsComeFromTheStoredDocumentThroughTheCardActions)
{
    auto doc = std::make_shared<Document>(41, QStringLiteral("passport"), QStringLiteral("护照"), QStringLiteral("E123"),
                                          QStringLiteral("我"), std::nullopt, std::nullopt, QString(),
                                          QStringLiteral("a.jpg"), QDateTime::currentDateTimeUtc(),
                                          QDateTime::currentDateTimeUtc(), std::nullopt);
    // Of the two extra images, the one with the "sha256:" prefix is left out of the result below;
    // the plain file name follows the main image.
    doc->setExtraImages({QStringLiteral("sha256:abc"), QStringLiteral("b.jpg")});
    store->context().insert(doc);
    store->save();
    DocumentSecretSource &source = *model->docSecrets();
    const auto found = source.load(41);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->number, QStringLiteral("E123"));
    EXPECT_EQ(found->images, (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    // An id with no stored document gives an empty result, and so does zero.
    EXPECT_FALSE(source.load(42));
    EXPECT_FALSE(source.load(0));

    // Without card actions there is nothing to reveal.
    ChatDeps bare = environment;
    // Clears the copy's pointer only; the fixture's environment and the first view model keep
    // their card actions.
    bare.cardActions.reset();
    ChatViewModel without(bare);
    EXPECT_FALSE(without.docSecrets()->load(41));
}

// Thousands of conversations: the sheet reads a page at a time as it scrolls, a save changes
// the rows it holds in place, and closing it lets go of them.
TEST_F(ChatViewModelScreenTest, HistoryReadsAPageAtATimeWhileShown)
{
    // Later ones are newer: number 0 is 200 minutes old and number 119 is 81, so number 119 must
    // come out as row 0.
    for (int i = 0; i < 120; ++i)
        conversation(QStringLiteral("对话 %1").arg(i), 200 - i);
    ConversationHistory &history = *model->history();
    EXPECT_EQ(history.count(), 0) << "nothing is read before the sheet shows";
    history.setActive(true);
    ASSERT_EQ(history.count(), ConversationHistory::pageSize);
    EXPECT_EQ(history.data(history.index(0), ConversationHistory::TitleRole).toString(), QStringLiteral("对话 119"));
    ASSERT_TRUE(history.canFetchMore({}));
    // The empty index is the root of this flat list. The first page plus two more must cover all
    // 120 rows, so this test needs a page size of at least 40 and below 120.
    history.fetchMore({});
    history.fetchMore({});
    EXPECT_EQ(history.count(), 120);
    EXPECT_FALSE(history.canFetchMore({}));
    // A set drops duplicates, so 120 ids from 120 rows means each conversation appears exactly
    // once.
    QSet<qint64> ids;
    for (const auto &entry : history.entries())
        ids.insert(entry.id);
    EXPECT_EQ(ids.size(), 120) << "no row twice, none skipped";

    // Attached after paging, so only signals from the rename are counted.
    QSignalSpy reset(&history, &QAbstractItemModel::modelReset);
    QSignalSpy changed(&history, &QAbstractItemModel::dataChanged);
    // Row 70 is well down the loaded list. The rename must arrive as one data change with no
    // reset, which would lose the scroll position, and the row must keep its place.
    const qint64 id = history.entries().at(70).id;
    ASSERT_TRUE(store->conversations().setTitle(id, QStringLiteral("改过的")));
    EXPECT_EQ(reset.count(), 0);
    ASSERT_EQ(changed.count(), 1);
    EXPECT_EQ(history.data(history.index(70), ConversationHistory::TitleRole).toString(), QStringLiteral("改过的"));

    history.setActive(false);
    EXPECT_EQ(history.count(), 0);
}
