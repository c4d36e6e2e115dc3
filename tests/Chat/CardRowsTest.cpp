/*
 * Loads the chat's card rows from QML snippets and checks the texts, chips and icons they show in
 * Chinese and English. The fixture owns one engine and every item made in it; a test loads a
 * snippet, finds children by object name and reads their properties. When a test ends, the items
 * go first and then the collected warnings must be empty, so a QML warning fails a test whose own
 * checks passed. The last test drives the presenter directly, with no QML at all.
 */
#include "ChatCardFormat.h"
#include "ChatCardPresenter.h"
#include "DocumentSecretState.h"
#include "FindItem.h"
#include "IconSystem.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QFile>
#include <QQmlComponent>
#include <QQmlContext>
#include <QQmlEngine>
#include <QQuickItem>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

// The chat's card rows loaded offscreen on their own.
class CardRowsTest : public OndravaTest
{
protected:
    // Both must be set before the first load: the import path lets snippets find their modules
    // under qrc, and the context property lets them write "docSecrets: secrets".
    CardRowsTest()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        engine.rootContext()->setContextProperty(QStringLiteral("secrets"), &secrets);
    }
    // Items are destroyed while the engine and the collector still live, so a warning raised
    // during their teardown is caught by the check as well.
    ~CardRowsTest() override
    {
        items.clear();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
    }

    // Two import lines are put in front of the snippet, so line numbers in an error are two higher
    // than in the snippet itself. The fixture keeps the item; callers only borrow the pointer. On
    // failure the test is marked failed but goes on with null, which is why some tests assert the
    // result.
    QQuickItem *load(const QByteArray &qml)
    {
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.Chat\n" + qml, QUrl(QStringLiteral("qrc:/card-rows-test/Row.qml")));
        auto *item = qobject_cast<QQuickItem *>(component.create());
        EXPECT_TRUE(item) << component.errorString().toStdString();
        items.emplace_back(item);
        return item;
    }

    // An absent item gives "<missing>", so a failed comparison tells a wrong object name from an
    // empty text.
    static QString textOf(QQuickItem *root, const QString &name)
    {
        QQuickItem *item = findItem(root, name);
        return item ? item->property("text").toString() : QStringLiteral("<missing>");
    }

    // Members are destroyed in reverse order, so the collector and the secrets, declared before
    // the engine, outlive it and whatever in it still refers to them.
    WarningCollector warnings;
    // A document card's secrets with nothing behind them.
    DocumentSecretSource secrets{[](qint64) { return std::optional<DocumentSecret>(); }};
    QQmlEngine engine;
    std::vector<std::unique_ptr<QQuickItem>> items;
};

TEST_F(CardRowsTest, EventLinesInTheInterfaceLanguage)
{
    QQuickItem *zh = load("CardEventLine { width: 400; line: \"[卡片操作] 用户拨打了「牙科诊所」的电话\" }");
    EXPECT_EQ(textOf(zh, QStringLiteral("chat-event-text")), QStringLiteral("你拨打了「牙科诊所」的电话"));
    // The name inside the quotes is the user's own data and stays Chinese; only the sentence
    // around it and the quote marks change.
    QQuickItem *en = load("CardEventLine { width: 400; language: \"en\"; line: \"[卡片操作] 用户拨打了「牙科诊所」的电话\" }");
    EXPECT_EQ(textOf(en, QStringLiteral("chat-event-text")), QStringLiteral("You called “牙科诊所”"));
    EXPECT_GT(en->height(), 0);
}

TEST_F(CardRowsTest, IntentLinesShowWhereTheCardWasTapped)
{
    QQuickItem *row = load("IntentLine { width: 400; language: \"en\"; line: \"[用户从首页点开] 护照 今天到期\" }");
    EXPECT_EQ(textOf(row, QStringLiteral("chat-intent-caption")), QStringLiteral("Opened from Home"));
    EXPECT_EQ(textOf(row, QStringLiteral("chat-intent-text")), QStringLiteral("Passport expires today"));
    QQuickItem *plain = load("IntentLine { width: 400; line: \"看看这个\" }");
    // A line without the bracketed prefix still has its caption item, only hidden, so findItem
    // must return it and not null.
    EXPECT_FALSE(findItem(plain, QStringLiteral("chat-intent-caption"))->isVisible());
    EXPECT_EQ(textOf(plain, QStringLiteral("chat-intent-text")), QStringLiteral("看看这个"));
}

TEST_F(CardRowsTest, ChipsReportTheirIndexUntilTheCardIsSpent)
{
    chatcard::ChatCard card;
    card.type = QStringLiteral("document");
    card.title = QStringLiteral("妈妈的护照");
    card.suggestions = {{QStringLiteral("问问怎么续办"), QStringLiteral("ask"), QStringLiteral("怎么续办"), std::nullopt,
                         std::nullopt, std::nullopt},
                        {QStringLiteral("设个续办提醒"), QStringLiteral("remind"), std::nullopt, QStringLiteral("2025-03-01"),
                         std::nullopt, std::nullopt}};
    QQuickItem *view = load("ChatCardView { width: 400; language: \"en\"; showSuggestions: true }");
    view->setProperty("cardJSON", card.jsonText());
    // The string form looks the signal up at run time, which is needed because QQuickItem, the
    // type the test holds, does not declare suggestion.
    QSignalSpy picked(view, SIGNAL(suggestion(int)));
    EXPECT_EQ(textOf(view, QStringLiteral("card-title")), QStringLiteral("妈妈's Passport"));
    // The object name carries the stored Chinese label even when the chip shows English, so the
    // lookup does not depend on the language.
    QQuickItem *remind = findItem(view, QStringLiteral("suggestion-设个续办提醒"));
    ASSERT_TRUE(remind);
    EXPECT_EQ(remind->property("text").toString(), QStringLiteral("Remind me to renew"));
    // Invoked by name, with no mouse event. The index expected is 1 because the reminder is the
    // second suggestion, counted from 0.
    QMetaObject::invokeMethod(remind, "clicked");
    ASSERT_EQ(picked.size(), 1);
    EXPECT_EQ(picked.first().first().toInt(), 1);

    card.suggestionsUsed = true;
    view->setProperty("cardJSON", card.jsonText());
    // Looked up again, since new JSON may rebuild the chips and leave the earlier pointer
    // dangling.
    remind = findItem(view, QStringLiteral("suggestion-设个续办提醒"));
    ASSERT_TRUE(remind);
    // The parent is asked because an item also counts as disabled when an ancestor is: false here
    // means the chips are off from above, not just this one.
    EXPECT_FALSE(remind->parentItem()->isEnabled());
}

// A document card whose number the chat guards shows 查看档案 once, beside the reveal chip; the
// document and the person card each draw their own picture, neither the placeholder.
TEST_F(CardRowsTest, ADocumentCardOffersItsRecordOnceAndRecordCardsDrawTheirOwnIcons)
{
    QQuickItem *card = load(
        "ChatCardView { width: 400; docSecrets: secrets\n"
        "  cardJSON: '{\"type\":\"document\",\"id\":3,\"title\":\"护照\",\"masked\":\"尾号 1234\"}' }");
    ASSERT_TRUE(card);
    int opening = 0;
    // The lambda receives itself as a parameter so that it can recurse. A hidden item ends the
    // walk for its whole subtree, so only labels the user could see are counted.
    const auto count = [&](auto &self, QQuickItem *at) -> void {
        if (!at->isVisible())
            return;
        // A chip and its label count once.
        if (at->property("text").toString() == QStringLiteral("查看档案")) {
            ++opening;
            return;
        }
        for (QQuickItem *child : at->childItems())
            self(self, child);
    };
    count(count, card);
    EXPECT_EQ(opening, 1);
    EXPECT_TRUE(findItem(card, QStringLiteral("doc-reveal"))->isVisible());

    const auto drawing = [](const QString &type) {
        ChatCardPresenter presenter;
        presenter.setJson(QStringLiteral("{\"type\":\"%1\",\"id\":1,\"title\":\"t\"}").arg(type));
        // Dropping the first three characters turns a "qrc:/…" URL into the ":/…" path that QFile
        // opens.
        QFile file(iconSource(presenter.icon()).mid(3));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    };
    QFile placeholder(QStringLiteral(":/Ondrava/Kit/icons/fallback.svg"));
    ASSERT_TRUE(placeholder.open(QIODevice::ReadOnly));
    const QByteArray fallback = placeholder.readAll();
    const QByteArray document = drawing(QStringLiteral("document"));
    const QByteArray person = drawing(QStringLiteral("person"));
    // A file that cannot be read comes back empty, and empty would differ from the placeholder
    // too, so without these two checks a missing icon would pass.
    EXPECT_FALSE(document.isEmpty());
    EXPECT_FALSE(person.isEmpty());
    EXPECT_NE(document, person);
    EXPECT_NE(document, fallback);
    EXPECT_NE(person, fallback);
}

// One presenter serves all the cards, so the language set at the start has to hold through each
// setCard.
TEST(ChatCardPresenterTexts, StoredChineseShownInTheInterfaceLanguage)
{
    ChatCardPresenter presenter;
    presenter.setLanguage(QStringLiteral("en"));
    chatcard::ChatCard document;
    document.type = QStringLiteral("document");
    document.title = QStringLiteral("妈妈的护照");
    document.owner = QStringLiteral("李梅");
    document.note = QStringLiteral("护照");
    document.masked = QStringLiteral("尾号 1234");
    presenter.setCard(document);
    EXPECT_EQ(presenter.titleText(), QStringLiteral("妈妈's Passport"));
    // Owner, note and masked number are joined by " · ". The owner's name is kept as stored while
    // the other two are translated.
    EXPECT_EQ(presenter.subtitleText(), QStringLiteral("李梅 · Passport · ending in 1234"));

    chatcard::ChatCard person;
    person.type = QStringLiteral("person");
    person.title = QStringLiteral("李华");
    person.note = QStringLiteral("妈妈 · 生日 3月5日");
    presenter.setCard(person);
    EXPECT_EQ(presenter.subtitleText(), QStringLiteral("妈妈 · Birthday Mar 5"));

    chatcard::ChatCard alarm;
    alarm.type = QStringLiteral("alarm");
    alarm.title = QStringLiteral("闹钟");
    alarm.time = QStringLiteral("07:30");
    alarm.date = QStringLiteral("2025-03-05");
    presenter.setCard(alarm);
    // An alarm leads with its time, so its stored title moves down into the subtitle beside the
    // date.
    EXPECT_EQ(presenter.titleText(), QStringLiteral("07:30"));
    EXPECT_EQ(presenter.subtitleText(), QStringLiteral("Alarm · Mar 5, 2025"));

    chatcard::ChatCard reminder;
    reminder.type = QStringLiteral("reminder");
    reminder.title = QStringLiteral("交房租");
    reminder.date = QStringLiteral("2025-03-05");
    reminder.time = QStringLiteral("09:00");
    reminder.suggestions = {{QStringLiteral("帮我看看"), QStringLiteral("ask"), std::nullopt, std::nullopt, std::nullopt,
                             std::nullopt}};
    presenter.setCard(reminder);
    EXPECT_EQ(presenter.subtitleText(), QStringLiteral("Mar 5, 2025 09:00"));
    // The label stays as stored and the text is what gets shown, so a chip can be translated
    // without losing its stored wording.
    const QVariantMap chip = presenter.suggestionList().first().toMap();
    EXPECT_EQ(chip.value(QStringLiteral("label")).toString(), QStringLiteral("帮我看看"));
    EXPECT_EQ(chip.value(QStringLiteral("text")).toString(), QStringLiteral("Take a look"));

    // The card is not set again: the texts must follow the new language from the card already
    // held.
    presenter.setLanguage(QStringLiteral("zh"));
    EXPECT_EQ(presenter.subtitleText(), QStringLiteral("2025-03-05 09:00"));
    EXPECT_EQ(presenter.suggestionList().first().toMap().value(QStringLiteral("text")).toString(), QStringLiteral("帮我看看"));
}

} // namespace
