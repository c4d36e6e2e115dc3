#include "AssistPanel.h"
#include "AutoFillController.h"
#include "AutoFillItemModel.h"
#include "Eventually.h"
#include "FakeAccessibleDesktop.h"
#include "FindItem.h"
#include "OtherProcessId.h"
#include "QmlTestHelpers.h"
#include "StandInAuthenticator.h"
#include "TestAppWindows.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QScreen>
#include <QSignalSpy>
#include <QMutex>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Outcome = FieldInserter::Outcome;

namespace {

// Item ids come from these records: "doc:7:number", "doc:8:number", "person:2:phone" and
// "profile:phone". The passport belongs to person 2, which is why its texts speak of 妈妈的护照; the
// identity card has no person.
FillSource snapshot()
{
    FillSource source;
    source.docs = {{7, u"passport"_s, u"护照"_s, u"E12345678"_s, u"张丽"_s, 2},
                   {8, u"id_card"_s, u"身份证"_s, u"110101199001011234"_s, u""_s, std::nullopt}};
    source.people = {{2, u"张丽"_s, u"妈妈"_s, u"13800001111"_s, u""_s, u""_s}};
    source.profile = {{u"phone"_s, u"13912345678"_s}};
    return source;
}

void press(QWindow *window, int key)
{
    // sendEvent runs the handler before it returns and needs no keyboard focus, so the selection
    // can be checked on the next line.
    QKeyEvent event(QEvent::KeyPress, key, Qt::NoModifier);
    QCoreApplication::sendEvent(window, &event);
}

class AutoFillControllerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        authenticator->delayMs = 10;
        AutoFillDeps env;
        env.owner = authenticator;
        // Reads the member when called, so a test may change the records later. The controller
        // keeps its old list until sourcesChanged() is called.
        env.readSources = [this] { return QtFuture::makeReadyFuture(source); };
        env.language = [] { return u"zh"_s; };
        env.trusted = [this] { return trusted; };
        env.captureTarget = [this] { return target; };
        // Records the value and where it was meant to go, then reports the outcome the test chose.
        env.deliver = [this](QString text, FieldInserter::Target to) -> QCoro::Task<Outcome> {
            delivered << text;
            deliveredTo = to;
            co_return outcome;
        };
        env.log = [this](const ActionLog &entry) { logs << entry; };
        env.hud = [this](const QString &text, const QString &symbol, double seconds) {
            // Joins text, symbol and seconds with bars, so one string comparison checks all three.
            huds << text + u'|' + symbol + u'|' + QString::number(seconds);
        };
        env.windows = &windows;
        env.screen = [] { return QGuiApplication::primaryScreen(); };
        env.deliveryPauseMs = 5;
        controller = std::make_unique<AutoFillController>(std::move(env));
        // Can be set after the controller was built, since captureTarget reads it when called. The
        // id of another process makes the target a foreign window.
        target.pid = OtherProcessId;
        target.appName = u"Gedit"_s;
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so the controller goes first, while the members they
        // use still exist.
        controller.reset();
    }

    // Opens the panel and waits for its candidates, which are made on a worker.
    void open(bool numbersOnly)
    {
        controller->show(numbersOnly);
        EXPECT_TRUE(QTest::qWaitFor([&] { return !controller->loading(); })) << "still loading";
    }

    // The rows the panel lists.
    QList<AutoFillRow> visibleRows() const
    {
        return qobject_cast<AutoFillItemModel *>(controller->visibleModel())->rows();
    }

    QStringList visibleIds() const
    {
        QStringList ids;
        for (const AutoFillRow &row : visibleRows())
            ids << row.id;
        return ids;
    }

    // Declared first, so it exists before the controller is made and until after it is gone.
    WarningCollector warnings;
    std::shared_ptr<StandInAuthenticator> authenticator = std::make_shared<StandInAuthenticator>();
    FillSource source = snapshot();
    bool trusted = true;
    FieldInserter::Target target;
    Outcome outcome = Outcome::inserted;
    QStringList delivered;
    FieldInserter::Target deliveredTo;
    QList<ActionLog> logs;
    QStringList huds;
    TestAppWindows windows;
    std::unique_ptr<AutoFillController> controller;
};

} // namespace

TEST_F(AutoFillControllerTest, OpensCentredWithTheFirstCandidateSelected)
{
    open(false);
    AssistPanel *panel = controller->panel();
    ASSERT_NE(panel, nullptr);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_EQ(panel->objectName(), u"autofill-panel"_s);
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // The panel is 560 wide, so 280 to the left of the middle centres it, and its top lies a fifth
    // of the way down. On an area of 1920 by 1080 at the origin that is x 680 and y 216.
    EXPECT_EQ(panel->geometry(), QRect(area.x() + area.width() / 2 - 280, area.y() + qRound(area.height() * 0.2), 560, 480));
    // Document 7 comes first in the records, but the identity card is listed before the passport.
    EXPECT_EQ(controller->selection(), u"doc:8:number"_s);
    EXPECT_EQ(controller->targetApp(), u"Gedit"_s);
    EXPECT_EQ(visibleRows().size(), controller->items().size());

    // The field button's opening lists document numbers only; "show all" lists everything.
    open(true);
    EXPECT_EQ(visibleIds(), (QStringList{u"doc:8:number"_s, u"doc:7:number"_s}));
    controller->showAll();
    EXPECT_FALSE(controller->numbersOnly());
    EXPECT_GT(visibleRows().size(), 2);
    // Widening the list keeps the row that was selected.
    EXPECT_EQ(controller->selection(), u"doc:8:number"_s);

    // Typing selects the first match; a query that matches nothing leaves no selection.
    controller->setQuery(u"妈妈 手机"_s);
    // Both words must fit: 妈妈 finds the person and 手机 the field.
    EXPECT_EQ(controller->selection(), u"person:2:phone"_s);
    controller->setQuery(u"zzzz"_s);
    EXPECT_TRUE(controller->selection().isEmpty());

    // Candidates are kept between openings until a save of the records.
    controller->hide();
    // Hiding fades the panel out, so the window stays visible for a moment after hide().
    ASSERT_EVENTUALLY(!panel->isVisible());
    const auto maskedPhone = [this] {
        for (const FillItem &item : controller->items()) {
            if (item.id == u"person:2:phone"_s)
                return item.masked;
        }
        return QString();
    };
    const QString before = maskedPhone();
    // Changed without a word to the controller: the reopened panel must still show the old number,
    // which proves that the list was kept.
    source.people[0].phone = u"13800002222"_s;
    open(false);
    EXPECT_EQ(maskedPhone(), before);
    controller->hide();
    controller->sourcesChanged();
    open(false);
    EXPECT_TRUE(maskedPhone().endsWith(u"2222"_s)) << maskedPhone().toStdString();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(AutoFillControllerTest, ArrowsStopAtTheEndsAndEscapeHides)
{
    open(true);
    QWindow *panel = controller->panel();
    // The first row is selected already, so Up stays there instead of wrapping to the last.
    press(panel, Qt::Key_Up);
    EXPECT_EQ(controller->selection(), u"doc:8:number"_s);
    press(panel, Qt::Key_Down);
    EXPECT_EQ(controller->selection(), u"doc:7:number"_s);
    press(panel, Qt::Key_Down);
    EXPECT_EQ(controller->selection(), u"doc:7:number"_s);
    // A selection outside the list counts as the first entry.
    controller->setSelection(u"profile:phone"_s);
    // The phone is not among the numbers-only rows, so it counts as row 0, and Down leads to row
    // 1, doc:7.
    press(panel, Qt::Key_Down);
    EXPECT_EQ(controller->selection(), u"doc:7:number"_s);

    press(panel, Qt::Key_Escape);
    // isShown() turns false at once, while the window itself is still fading.
    EXPECT_FALSE(controller->isShown());
    // A second hide during the fade does nothing; the fade ends hidden.
    controller->hide();
    ASSERT_EVENTUALLY(!panel->isVisible());

    // No candidates: no selection, the keys change nothing.
    source = FillSource{};
    controller->sourcesChanged();
    open(false);
    EXPECT_TRUE(controller->selection().isEmpty());
    press(panel, Qt::Key_Down);
    // Return with no selection must end before the owner check; the count below confirms that
    // nobody was asked.
    press(panel, Qt::Key_Return);
    EXPECT_TRUE(controller->selection().isEmpty());
    EXPECT_EQ(authenticator->asked, 0);
}

TEST_F(AutoFillControllerTest, AnOpeningDuringTheFadeOutStaysOpen)
{
    controller->show(false);
    QWindow *panel = controller->panel();
    controller->hide();
    controller->show(false);
    // Gives the fade begun by hide() time to end: if the new opening had not cancelled it, it
    // would now close the panel.
    QTest::qWait(300);
    EXPECT_TRUE(panel->isVisible());
    EXPECT_TRUE(controller->isShown());
    // The hotkey toggles.
    controller->toggle();
    ASSERT_EVENTUALLY(!panel->isVisible());
    controller->toggle();
    EXPECT_TRUE(panel->isVisible());
}

TEST_F(AutoFillControllerTest, FillsAfterTheOwnerCheckAndLogsMaskedTexts)
{
    open(false);
    controller->setSelection(u"doc:7:number"_s);
    controller->fill();
    controller->fill(); // a second Return while the first fill runs
    // fill() returns while the owner check is still to come, so working() is true here and the
    // second call is dropped. One question, one delivery and one log entry result.
    EXPECT_TRUE(controller->working());
    ASSERT_EVENTUALLY(!controller->working());
    EXPECT_EQ(authenticator->asked, 1);
    EXPECT_EQ(authenticator->reason, u"填入妈妈的护照的护照号码"_s);
    // The full number goes to the delivery alone; the log and the message show just its last four
    // digits.
    EXPECT_EQ(delivered, QStringList{u"E12345678"_s});
    EXPECT_EQ(deliveredTo.pid, OtherProcessId);
    ASSERT_EQ(logs.size(), 1);
    EXPECT_EQ(logs[0].tool, u"autofill"_s);
    EXPECT_EQ(logs[0].status, u"auto"_s);
    EXPECT_EQ(logs[0].title, u"表单速填：妈妈的护照的护照号码（尾号 5678） → Gedit"_s);
    EXPECT_EQ(logs[0].result, u"已填入"_s);
    EXPECT_FALSE(logs[0].title.contains(u"E12345678"_s));
    EXPECT_EQ(huds, QStringList{u"已填入 妈妈的护照 · 尾号 5678|checkmark.circle.fill|2.2"_s});
    ASSERT_EVENTUALLY(!controller->panel()->isVisible());

    // Copied: the message says how to paste.
    huds.clear();
    outcome = Outcome::copied;
    open(false);
    // An id fills that item directly, whatever row is selected.
    controller->fill(u"profile:phone"_s);
    ASSERT_EVENTUALLY(!controller->working());
    EXPECT_EQ(huds, QStringList{u"已复制手机号，按 Ctrl+V 粘贴（60 秒后自动清除）|doc.on.clipboard.fill|4"_s});
    EXPECT_EQ(logs.last().result, u"已复制，待粘贴"_s);

    // Nothing reached the field and there was no clipboard: said so, never 已填入.
    huds.clear();
    outcome = Outcome::failed;
    // The panel closed after the earlier fill, so it is opened again, which also captures the
    // target anew.
    open(false);
    controller->fill(u"profile:phone"_s);
    ASSERT_EVENTUALLY(!controller->working());
    EXPECT_EQ(huds, QStringList{u"没能填入手机号：这台电脑上没有可用的剪贴板|exclamationmark.triangle.fill|4"_s});
    EXPECT_EQ(logs.last().result, u"未填入：没有剪贴板"_s);
}

TEST_F(AutoFillControllerTest, ALongListIsMatchedOnAWorkerAndTheNewestKeystrokeWins)
{
    // Enough colleagues that a keystroke's matching leaves the GUI thread.
    for (int i = 0; i < AutoFillController::WorkerMatchAbove; ++i)
        source.people.append({100 + i, u"同事%1"_s.arg(i), u"同事"_s, u"1390000%1"_s.arg(i, 4, 10, QChar(u'0')), {}, {}});
    open(false);
    auto *model = qobject_cast<AutoFillItemModel *>(controller->visibleModel());
    ASSERT_NE(model, nullptr);
    // Attached after the opening, so that loading the first rows does not count as a reset.
    QSignalSpy resets(model, &QAbstractItemModel::modelReset);

    // Outdated by the next line while its matching runs on the worker. Its result must not replace
    // that of the newer query, whichever ends first.
    controller->setQuery(u"同事"_s);
    controller->setQuery(u"妈妈 手机"_s);
    EXPECT_TRUE(controller->matching());
    ASSERT_EVENTUALLY(!controller->matching());
    QList<FillItem> expected;
    // Matches here, on the test's own thread, to get the list the worker has to arrive at.
    for (const qsizetype index : FillItem::matchingIndexes(controller->items(), u"妈妈 手机"_s))
        expected << controller->items()[index];
    EXPECT_EQ(model->rows(), AutoFillRow::of(expected, u"zh"_s));
    EXPECT_EQ(controller->selection(), u"person:2:phone"_s);
    // The rows were replaced in place, not reset.
    EXPECT_EQ(resets.count(), 0);

    // Return right after a keystroke fills what that keystroke lists first.
    controller->setQuery(u"护照号码"_s);
    ASSERT_TRUE(controller->matching());
    // fill() cannot wait for the worker, or it would take the row of the previous query. It
    // settles the matching at once, so matching() is false and doc:7 selected when it returns.
    controller->fill();
    EXPECT_FALSE(controller->matching());
    EXPECT_EQ(controller->selection(), u"doc:7:number"_s);
    ASSERT_EVENTUALLY(!controller->working());
    EXPECT_EQ(delivered, QStringList{u"E12345678"_s});
}

// Builds of candidates: the threads they ran on, and a gate that holds them while it is closed.
struct BuildLog
{
    QList<QThread *> threads;
    // Guards `threads`, which workers append to while the test reads it.
    QMutex lock;
    // Atomic because the worker polls it without the lock while the test changes it.
    std::atomic<bool> held = false;

    int count()
    {
        QMutexLocker locked(&lock);
        return int(threads.size());
    }
    bool onGuiThread()
    {
        QMutexLocker locked(&lock);
        return threads.contains(qApp->thread());
    }
    // The returned function points back to this log, so the log must outlive the controller that
    // uses it. The tests declare it first for that reason.
    std::function<QList<FillItem>(const FillSource &, const QString &)> builder()
    {
        return [this](const FillSource &records, const QString &language) {
            {
                // The lock ends with this block, before the gate. If it were held through the
                // wait, count() would block the test, which is the one that has to open the gate.
                QMutexLocker locked(&lock);
                threads << QThread::currentThread();
            }
            while (held)
                QThread::msleep(2);
            // Makes the list the tests also compute for themselves, so the two can be compared
            // directly.
            return FillSource::items(records.docs, records.people, records.profile, language);
        };
    }
};

TEST_F(AutoFillControllerTest, TheOpeningListsCandidatesMadeOnAWorkerWithoutWaitingForThem)
{
    // Declared before the controller, so it is destroyed after it.
    BuildLog builds;
    int reads = 0;
    AutoFillDeps env;
    env.readSources = [&] {
        ++reads;
        return QtFuture::makeReadyFuture(source);
    };
    env.language = [] { return u"zh"_s; };
    env.owner = authenticator;
    env.screen = [] { return QGuiApplication::primaryScreen(); };
    env.buildItems = builds.builder();
    AutoFillController fill(env);
    // Preparing reads the view ahead: it makes no panel yet and reads no records.
    fill.prepare();
    EXPECT_EQ(fill.panel(), nullptr);
    EXPECT_EQ(reads, 0);

    // Closed before the opening, so that the panel is certain to appear without its candidates.
    builds.held = true;
    fill.show(false);
    EXPECT_TRUE(fill.panel()->isVisible());
    EXPECT_TRUE(fill.loading());
    EXPECT_FALSE(fill.hasItems());
    // Runs the event loop for a while: the panel must go on loading as long as the gate is closed.
    QTest::qWait(30);
    EXPECT_TRUE(fill.loading());
    builds.held = false;
    ASSERT_EVENTUALLY(!fill.loading());
    EXPECT_EQ(fill.items(), FillSource::items(source.docs, source.people, source.profile, u"zh"_s));
    EXPECT_EQ(fill.selection(), u"doc:8:number"_s);
    // One opening causes one build, and not on the GUI thread, where it would hold up the panel.
    EXPECT_EQ(builds.count(), 1);
    EXPECT_FALSE(builds.onGuiThread());
}

TEST_F(AutoFillControllerTest, SavesWhileTheCandidatesAreHeldAreMadeAgainAndNoneIsLost)
{
    BuildLog builds;
    AutoFillDeps env;
    env.readSources = [this] { return QtFuture::makeReadyFuture(source); };
    env.language = [] { return u"zh"_s; };
    env.owner = authenticator;
    env.screen = [] { return QGuiApplication::primaryScreen(); };
    env.buildItems = builds.builder();
    AutoFillController fill(env);
    // Compares with a list made on the spot from the current records, so it turns true only when
    // the latest save has arrived.
    const auto listsCurrentRecords = [&] {
        return fill.items() == FillSource::items(source.docs, source.people, source.profile, u"zh"_s);
    };
    fill.show(false);
    ASSERT_EVENTUALLY(!fill.loading());

    // A burst of saves after the panel hid is made again once, ready for the next opening.
    fill.hide();
    source.people[0].phone = u"13800002222"_s;
    // The second call follows before the event loop has run, so both fall into one build. With the
    // one from the opening that makes two.
    fill.sourcesChanged();
    fill.sourcesChanged();
    ASSERT_EVENTUALLY(listsCurrentRecords());
    fill.show(false);
    // The list was made while the panel was hidden, so this opening has nothing to wait for.
    EXPECT_FALSE(fill.loading());
    EXPECT_EQ(builds.count(), 2);

    // A save while a build runs outdates what it makes: made again after it.
    builds.held = true;
    source.people[0].phone = u"13800003333"_s;
    fill.sourcesChanged();
    // A build notes its thread before it stops at the gate, so a count of 3 means it is running
    // with the phone ending in 3333. Saving earlier could let the next change slip into the same
    // build.
    ASSERT_EVENTUALLY(builds.count() == 3);
    source.people[0].phone = u"13800004444"_s;
    fill.sourcesChanged();
    builds.held = false;
    ASSERT_EVENTUALLY(listsCurrentRecords());
    // The third build was outdated by 4444 and a fourth followed; the save during the build was
    // not lost.
    EXPECT_EQ(builds.count(), 4);
    EXPECT_FALSE(builds.onGuiThread());

    // An opening on records saved since the last build waits for the new list, never shows the
    // old one.
    fill.hide();
    builds.held = true;
    source.people[0].phone = u"13800005555"_s;
    fill.sourcesChanged();
    // The records are newer than the list, so the panel opens empty and loading rather than with
    // the number ending in 4444.
    fill.show(false);
    EXPECT_TRUE(fill.loading());
    EXPECT_FALSE(fill.hasItems());
    builds.held = false;
    ASSERT_EVENTUALLY(!fill.loading());
    EXPECT_TRUE(listsCurrentRecords());
}

TEST_F(AutoFillControllerTest, CandidatesAreLetGoOfAWhileAfterThePanelHid)
{
    open(false);
    ASSERT_TRUE(controller->hasItems());
    // Shortened so that the test need not sit out the normal time.
    controller->setReleaseAfterHiddenMs(100);
    controller->hide();
    // Reopened within the while: the same list, made once.
    open(false);
    // The reopening must call off the release begun by the first hide(), or the list would vanish
    // under an open panel.
    EXPECT_TRUE(controller->hasItems());
    controller->hide();
    EXPECT_TRUE(controller->hasItems());
    ASSERT_EVENTUALLY(!controller->hasItems());
    // The model lets go of its rows as well, so no copy of the candidates stays behind in it.
    EXPECT_EQ(qobject_cast<AutoFillItemModel *>(controller->visibleModel())->rowCount(), 0);

    // The next opening makes them again.
    controller->show(false);
    // Proves that the list was really dropped: a kept one would be there without loading.
    EXPECT_TRUE(controller->loading());
    ASSERT_EVENTUALLY(controller->hasItems());
    EXPECT_EQ(controller->selection(), u"doc:8:number"_s);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(AutoFillControllerTest, RefusalsFillNothing)
{
    {
        SCOPED_TRACE("owner refuses: the panel stays");
        // Refusing ends the fill with nothing delivered and no message; the panel stays so the
        // user can try again.
        authenticator->answer = false;
        open(false);
        controller->fill();
        ASSERT_EVENTUALLY(!controller->working());
        EXPECT_TRUE(delivered.isEmpty());
        EXPECT_TRUE(huds.isEmpty());
        EXPECT_TRUE(controller->panel()->isVisible());
    }
    {
        SCOPED_TRACE("a password box: refused before any owner check");
        authenticator->answer = true;
        // The first block asked once, so the count starts over for the checks that follow.
        authenticator->asked = 0;
        // Set before open(), because the target is captured when the panel opens.
        target.isSecure = true;
        open(false);
        EXPECT_TRUE(controller->targetIsSecure());
        controller->fill();
        // The refusal comes within fill() itself, so there is nothing to wait for.
        EXPECT_EQ(authenticator->asked, 0);
        EXPECT_EQ(huds, QStringList{u"这是密码框，岚朵不会往里填|lock.fill|2.2"_s});
        EXPECT_FALSE(controller->working());
    }
    {
        SCOPED_TRACE("an unknown id does nothing");
        target.isSecure = false;
        open(false);
        // Misspelt on purpose. It must not fall back to the selected row, which would fill a value
        // nobody asked for.
        controller->fill(u"doc:7:numbr"_s);
        EXPECT_FALSE(controller->working());
        EXPECT_EQ(authenticator->asked, 0);
    }
}

TEST(AutoFillLogTest, TextsInBothLanguages)
{
    // In English, "Me" and "Phone" are joined to "My phone"; the Chinese form puts both in as they
    // stand, giving "Me的Phone".
    FillItem item{u"profile:phone"_s, u"Me"_s, u"Phone"_s, u"Me"_s, u"ending 5678"_s, FillItem::Field::phone, {}};
    // Without an app the title ends after the masked value, with no arrow. "zh-Hans" is treated as
    // Chinese, so the language need not be exactly "zh".
    const struct
    {
        Outcome outcome;
        std::optional<QString> app;
        QString language, title, result;
    } cases[] = {
        {Outcome::typed, std::nullopt, u"en"_s, u"AutoFill: My phone (ending 5678)"_s, u"Filled in"_s},
        {Outcome::pasted, u"Firefox"_s, u"en"_s, u"AutoFill: My phone (ending 5678) → Firefox"_s, u"Pasted"_s},
        {Outcome::copied, std::nullopt, u"en"_s, u"AutoFill: My phone (ending 5678)"_s, u"Copied, ready to paste"_s},
        {Outcome::failed, std::nullopt, u"en"_s, u"AutoFill: My phone (ending 5678)"_s, u"Not filled in: no clipboard"_s},
        {Outcome::inserted, u"Firefox"_s, u"zh-Hans"_s, u"表单速填：Me的Phone（ending 5678） → Firefox"_s, u"已填入"_s},
    };
    for (const auto &c : cases) {
        const auto [title, result] = AutoFillController::logTexts(item, c.outcome, c.app, c.language);
        EXPECT_EQ(title, c.title);
        EXPECT_EQ(result, c.result);
    }
}

namespace {

// The visual tree, so list delegates (which have no object parent) are found too.
QQuickItem *item(AutoFillController &controller, const QString &name)
{
    return findItem(controller.panel()->contentItem(), name);
}

bool shown(AutoFillController &controller, const QString &name)
{
    QQuickItem *found = item(controller, name);
    // isVisible() also takes hidden parents into account. An item that does not exist counts as
    // not shown, so a false result covers both cases.
    return found && found->isVisible();
}

} // namespace

TEST_F(AutoFillControllerTest, ViewShowsNoticesRowsAndEmptyStates)
{
    // Set before the opening, so that the three notices appear together.
    trusted = false;
    target.isSecure = true;
    authenticator->available = false;
    open(true);
    // Lets the list create its rows before they are looked up.
    QTest::qWait(50);
    EXPECT_TRUE(shown(*controller, u"autofill-trust-notice"_s));
    EXPECT_TRUE(shown(*controller, u"autofill-secure-notice"_s));
    EXPECT_TRUE(shown(*controller, u"autofill-owner-notice"_s));
    EXPECT_TRUE(shown(*controller, u"autofill-show-all"_s));
    EXPECT_TRUE(shown(*controller, u"autofill-target"_s));
    EXPECT_TRUE(shown(*controller, u"autofill-item-doc:8:number"_s));
    // The numbers-only list has no row for the phone, so the item itself is absent, not merely
    // hidden.
    EXPECT_FALSE(item(*controller, u"autofill-item-profile:phone"_s));

    // Typing into the search field drives the controller.
    auto *search = item(*controller, u"autofill-search"_s);
    ASSERT_NE(search, nullptr);
    // Sets the text as typing would, so the binding from the view to the controller is tested as
    // well.
    search->setProperty("text", u"zzzz"_s);
    EXPECT_EQ(controller->query(), u"zzzz"_s);
    QTest::qWait(30);
    EXPECT_TRUE(shown(*controller, u"autofill-empty"_s));
    EXPECT_EQ(item(*controller, u"autofill-empty-text"_s)->property("text").toString(), u"没有匹配的内容"_s);
    // The placeholder gives way as soon as the field holds a text.
    EXPECT_FALSE(shown(*controller, u"autofill-placeholder"_s));

    // "去开启" hides the panel and opens the permissions window.
    QMetaObject::invokeMethod(controller.get(), "openPermissions");
    EXPECT_EQ(windows.permissions, 1);

    trusted = true;
    // An empty target has no app name and is no password box, so the target text and the secure
    // notice both go.
    target = {};
    authenticator->available = true;
    source = FillSource{};
    controller->sourcesChanged();
    open(false);
    QTest::qWait(50);
    EXPECT_FALSE(shown(*controller, u"autofill-trust-notice"_s));
    EXPECT_FALSE(shown(*controller, u"autofill-secure-notice"_s));
    EXPECT_FALSE(shown(*controller, u"autofill-owner-notice"_s));
    EXPECT_FALSE(shown(*controller, u"autofill-target"_s));
    EXPECT_FALSE(shown(*controller, u"autofill-show-all"_s));
    EXPECT_TRUE(shown(*controller, u"autofill-placeholder"_s));
    // With no records at all, the text tells the user where to add some, unlike the one for a
    // query without matches.
    EXPECT_EQ(item(*controller, u"autofill-empty-text"_s)->property("text").toString(),
              u"档案里还没有证件或联系方式。先在「档案库」「亲友」里添加。"_s);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

// The view is read ahead at idle time and the panel made when it first opens; opened again after
// it hid, for another target, its header still lays the title, the target and "显示全部" side by
// side.
TEST_F(AutoFillControllerTest, TheHeaderOfAPanelMadeAheadKeepsItsTextsApart)
{
    controller->prepare();
    QTest::qWait(50);
    // The second round reopens the same panel with a longer name, so a width left over from the
    // first would show.
    for (const QString &appName : {u"Mousepad"_s, u"LibreOffice Writer"_s}) {
        SCOPED_TRACE(appName.toStdString());
        target.appName = appName;
        open(true);
        QTest::qWait(50);
        QQuickItem *title = item(*controller, u"autofill-title"_s);
        QQuickItem *app = item(*controller, u"autofill-target"_s);
        QQuickItem *all = item(*controller, u"autofill-show-all"_s);
        ASSERT_TRUE(title && app && all);
        EXPECT_EQ(app->property("text").toString(), u"填入「%1」"_s.arg(appName));
        // Takes the implicit width, the room the text itself needs, since an item can be wider
        // than its text. Scene coordinates make the three boxes comparable although their parents
        // may differ.
        const QRectF titleBox = title->mapRectToScene(QRectF(0, 0, title->implicitWidth(), title->height()));
        const QRectF appBox = app->mapRectToScene(QRectF(0, 0, app->width(), app->height()));
        const QRectF allBox = all->mapRectToScene(QRectF(0, 0, all->width(), all->height()));
        EXPECT_GT(titleBox.width(), 0);
        EXPECT_GE(appBox.left(), titleBox.right());
        // At least as wide as its text, so the target is not cut short to make room.
        EXPECT_GE(appBox.width(), app->implicitWidth());
        EXPECT_GE(allBox.left(), appBox.right());
        EXPECT_LE(allBox.right(), controller->panel()->width());
        controller->hide();
        // Waits for the fade to end, so that the next round opens a hidden panel and not one still
        // closing.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !controller->panel()->isVisible(); }));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}
