/*
 * Drives a FieldInserter over fake accessibility and fake input that share one field, then reads
 * back what was written, typed, pressed as a chord or left on the clipboard. A delivery takes a
 * target captured beforehand and goes from direct insertion to typing to pasting, and falls back
 * to a plain copy where keys must not be sent. The tests turn off one step at a time through
 * switches on the fakes to reach the next. Text preparation and the check on typing are called
 * without the fixture, and the case with no clipboard runs in a program of its own.
 */
#include "FakeAccessibleDesktop.h"
#include "FieldInserter.h"
#include "OtherProcessId.h"
#include "SelectionCapture.h"
#include "TestPaths.h"

#include <QClipboard>
#include <QMimeData>
#include <QProcess>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;
using Outcome = FieldInserter::Outcome;

namespace {

class FieldInserterTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // The element that accessibility reports as focused is also the one the fake keyboard
        // types into, so the inserter can see typed text arrive when it reads the field.
        field = std::make_shared<FakeField>();
        accessibility = std::make_shared<FakeAccessibility>();
        accessibility->focused = field;
        input = std::make_shared<FakeInput>();
        input->field = field;
        desktop = std::make_unique<SelectionCapture>(accessibility, input);
        inserter = std::make_unique<FieldInserter>(*desktop);
        // The clipboard belongs to the whole process, so text left by an earlier test would still
        // be there.
        QGuiApplication::clipboard()->clear();
    }

    // Short waits and few attempts, so that the paths that run out of tries end quickly: three
    // looks at the front application 1 ms apart, three checks of typed text 5 ms apart.
    static FieldInserter::Timing quick()
    {
        FieldInserter::Timing timing;
        timing.activationPauseMs = 1;
        timing.frontLooks = 3;
        timing.frontLookMs = 1;
        timing.modifierSeconds = 0.05;
        timing.typingChecks = 3;
        timing.typingCheckMs = 5;
        timing.restorePauseMs = 20;
        // Must stay well below the 1200 ms that the copy test waits before it expects an empty
        // clipboard.
        timing.clearSeconds = 0.2;
        return timing;
    }

    // Captures the target at the moment of the call. Tests in which the front application changes
    // between capture and delivery call the inserter directly instead.
    Outcome deliver(const QString &text)
    {
        return QCoro::waitFor(inserter->deliver(text, inserter->currentTarget(), quick()));
    }

    std::shared_ptr<FakeField> field;
    std::shared_ptr<FakeAccessibility> accessibility;
    std::shared_ptr<FakeInput> input;
    // The inserter is built on this object, so it is declared first and destroyed after it.
    std::unique_ptr<SelectionCapture> desktop;
    std::unique_ptr<FieldInserter> inserter;
};

} // namespace

TEST_F(FieldInserterTest, TargetIsTheFrontApplicationsOwnFocusedField)
{
    auto target = inserter->currentTarget();
    EXPECT_EQ(target.pid, OtherProcessId);
    EXPECT_EQ(target.appName, u"Gedit"_s);
    EXPECT_EQ(target.element, field);
    EXPECT_FALSE(target.isSecure);

    // The role stays that of a text field; the subrole alone marks the target as secure, and it is
    // read anew by each currentTarget().
    field->subrole = u"AXSecureTextField"_s;
    EXPECT_TRUE(inserter->currentTarget().isSecure);

    // An element of another process, or one that does not answer, is dropped.
    field->pid = 99;
    // The secure subrole is still set, but it goes with the dropped element, so the target no
    // longer counts as secure.
    target = inserter->currentTarget();
    EXPECT_EQ(target.element, nullptr);
    EXPECT_FALSE(target.isSecure);

    // This program in front, or nothing in front: the empty target.
    input->front->pid = QCoreApplication::applicationPid();
    EXPECT_FALSE(inserter->currentTarget().pid);
    input->front.reset();
    EXPECT_FALSE(inserter->currentTarget().appName);

    // Without the accessibility bus: the application but no element.
    input->front = FrontApplication{OtherProcessId, u"Gedit"_s, u"gedit"_s, 7};
    // Gives the field its matching process again, so that the missing bus is the one reason left
    // for having no element.
    field->pid = OtherProcessId;
    accessibility->available = false;
    target = inserter->currentTarget();
    EXPECT_EQ(target.pid, OtherProcessId);
    EXPECT_EQ(target.element, nullptr);
}

// Success means that the text was read back from the field as sent, not merely that a write was
// accepted.
TEST_F(FieldInserterTest, InsertWritesOnlyWhereItMaySeeTheTextArrive)
{
    // setUp shapes a fresh field; value is what it must hold afterwards, also when the insertion
    // is reported as failed.
    struct Case
    {
        const char *name;
        std::function<void(FakeField &)> setUp;
        bool inserted;
        QString value;
    };
    const Case cases[] = {
        {"empty field, selection replaced", [](FakeField &) {}, true, u"E123"_s},
        {"filled field, text at the caret", [](FakeField &f) { f.value = u"No. "_s; }, true, u"No. E123"_s},
        {"empty field with only the whole value settable",
         [](FakeField &f) { f.selectionWorks = false; }, true, u"E123"_s},
        {"filled field is never overwritten as a whole",
         [](FakeField &f) { f.value = u"old"_s; f.selectionWorks = false; }, false, u"old"_s},
        {"password box", [](FakeField &f) { f.subrole = u"AXSecureTextField"_s; }, false, u""_s},
        {"not a text role", [](FakeField &f) { f.role = u"AXButton"_s; }, false, u""_s},
        {"read-only text", [](FakeField &f) { f.writable = false; }, false, u""_s},
        {"reformatting field fails the checks", [](FakeField &f) { f.reformats = true; }, false, u"E123 4567"_s},
        {"vanished element", [](FakeField &f) { f.dead = true; }, false, u""_s},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        auto f = std::make_shared<FakeField>();
        c.setUp(*f);
        // The reformatting field needs a text long enough to be regrouped: E1234567 becomes E123
        // 4567. The write lands, yet the text read back differs, so insert returns false with the
        // value changed.
        const QString text = QString::fromLatin1(c.name).startsWith(u"reformatting") ? u"E1234567"_s : u"E123"_s;
        EXPECT_EQ(FieldInserter::insert(text, f), c.inserted);
        f->dead = false;
        EXPECT_EQ(f->value, c.value);
        // An unchanged value would not show whether a write had been tried. A secure field has to
        // be refused before the first attempt.
        if (f->subrole) {
            EXPECT_EQ(f->writes, 0);
        }
    }
}

TEST_F(FieldInserterTest, DeliveryTriesInsertThenTypingThenPaste)
{
    EXPECT_EQ(deliver(u"E12345678"_s), Outcome::inserted);
    EXPECT_EQ(field->value, u"E12345678"_s);
    EXPECT_TRUE(input->typed.isEmpty());

    // Not writable: typed, and seen in the field.
    field->value = u"x"_s;
    // Makes the direct insertion fail, so delivery moves on to typing. The x already in the field
    // shows that typing adds to the content: x becomes xE1.
    field->writable = false;
    EXPECT_EQ(deliver(u"E1"_s), Outcome::typed);
    EXPECT_EQ(field->value, u"xE1"_s);

    // Typing changes nothing: pasted, and the user's clipboard comes back.
    auto *before = new QMimeData;
    // The clipboard takes ownership of this object, so the test does not delete it.
    before->setText(u"用户的剪贴板"_s);
    QGuiApplication::clipboard()->setMimeData(before);
    // Keys are sent but the field stays the same. Only then may a paste follow, since pasting
    // after typing that worked would enter the text twice.
    input->typingReaches = false;
    input->chords.clear();
    EXPECT_EQ(deliver(u"E2"_s), Outcome::pasted);
    EXPECT_EQ(input->chords, QStringList{u"ctrl+v"_s});
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"用户的剪贴板"_s);

    // A terminal pastes with Ctrl+Shift+V.
    input->front->name = u"XTerm"_s;
    input->chords.clear();
    EXPECT_EQ(deliver(u"E3"_s), Outcome::pasted);
    EXPECT_EQ(input->chords, QStringList{u"ctrl+shift+v"_s});

    // No focused element: typed without a check.
    accessibility->focused.reset();
    // Typing still has no effect here, but without an element there is no content to compare
    // before and after, so the outcome is typed and no paste follows.
    EXPECT_EQ(deliver(u"E4"_s), Outcome::typed);
}

TEST_F(FieldInserterTest, KeysNeverGoToAnotherApplication)
{
    // Rules out direct insertion, which sends no keys, so that each block below depends on the
    // checks made before typing and pasting.
    field->writable = false;
    const FrontApplication other{5555, u"Chat"_s, u"chat"_s, 9};

    {
        SCOPED_TRACE("target never comes back to the front");
        // Captured while the right application is still in front; the switch comes between capture
        // and delivery.
        const auto target = inserter->currentTarget();
        input->front = other;
        EXPECT_EQ(QCoro::waitFor(inserter->deliver(u"110101"_s, target, quick())), Outcome::copied);
        // One request to activate window 7, and when the looks at the front run out the text is
        // only copied.
        EXPECT_EQ(input->activated, QList<quint64>{7});
        EXPECT_TRUE(input->typed.isEmpty());
        EXPECT_TRUE(input->chords.isEmpty());
    }
    {
        SCOPED_TRACE("activation brings it back");
        input->front = other;
        input->activates = FrontApplication{OtherProcessId, u"Gedit"_s, u"gedit"_s, 7};
        // Read with the chat in front, so the process and application are then replaced by those
        // of the window to bring back.
        auto target = inserter->currentTarget();
        target.pid = OtherProcessId;
        target.app = input->activates;
        EXPECT_EQ(QCoro::waitFor(inserter->deliver(u"110101"_s, target, quick())), Outcome::typed);
    }
    {
        SCOPED_TRACE("another window comes to the front while the hotkey's keys are still held");
        input->typed.clear();
        // The held modifiers make the delivery wait, and the switch happens during that wait. A
        // look at the front taken before the wait would be out of date, so it has to be repeated
        // after it.
        input->heldPolls = 2;
        input->onModifierPoll = [this, other] { input->front = other; };
        EXPECT_EQ(deliver(u"110101"_s), Outcome::copied);
        EXPECT_TRUE(input->typed.isEmpty());
        EXPECT_TRUE(input->chords.isEmpty());
        input->onModifierPoll = nullptr;
    }
    {
        SCOPED_TRACE("switched away while typing had no effect: no paste");
        input->front = FrontApplication{OtherProcessId, u"Gedit"_s, u"gedit"_s, 7};
        input->typingReaches = false;
        field->value = u"A"_s;
        input->afterTyping = [this, other] { input->front = other; };
        EXPECT_EQ(deliver(u"110101"_s), Outcome::copied);
        // Shows that the switch came after the typing, so the missing chord below means that the
        // front was looked at again before the paste.
        EXPECT_FALSE(input->typed.isEmpty());
        EXPECT_TRUE(input->chords.isEmpty());
    }
}

TEST_F(FieldInserterTest, CopyOnlyIsConcealedAndClearedUnlessSomethingNewerWasCopied)
{
    // Without accessibility nothing is typed, although the application is known and in front: the
    // delivery ends as a copy.
    accessibility->available = false;
    EXPECT_EQ(deliver(u"E12345678"_s), Outcome::copied);
    const QMimeData *data = QGuiApplication::clipboard()->mimeData();
    ASSERT_NE(data, nullptr);
    EXPECT_EQ(data->text(), u"E12345678"_s);
    // This format with the value secret asks KDE's clipboard history not to keep the text.
    EXPECT_EQ(data->data(u"x-kde-passwordManagerHint"_s), QByteArray("secret"));
    EXPECT_TRUE(input->typed.isEmpty());
    QTest::qWait(1200);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());

    EXPECT_EQ(deliver(u"E12345678"_s), Outcome::copied);
    // Replaces the copy before its clearing falls due. The timer may remove only the text the
    // inserter put there itself.
    QGuiApplication::clipboard()->setText(u"newer"_s);
    QTest::qWait(1200);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), u"newer"_s);
}

TEST(FieldInserterTextTest, TypingTookEffect)
{
    // Any change counts, even a shorter text such as abc to ab. A field that can no longer be read
    // afterwards counts as changed too, while an unknown text before and an empty one after do
    // not.
    const struct
    {
        std::optional<QString> before, after;
        bool tookEffect;
    } cases[] = {
        {u"a"_s, std::nullopt, true},
        {std::nullopt, u""_s, false},
        {u"abc"_s, u"abc"_s, false},
        {u"abc"_s, u"abcE1"_s, true},
        {u"abc"_s, u"ab"_s, true},
        {std::nullopt, u"x"_s, true},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldInserter::typingTookEffect(u"E1"_s, c.before, c.after), c.tookEffect);
}

TEST(FieldInserterTextTest, PreparedTextHasNoKeyThatSubmitsOrMovesOn)
{
    // A line break becomes a space in a single-line field and \n in a multi-line one, where \r\n
    // makes one break, not two. A tab turns into a space in both, as it could move the focus.
    // Other control characters are dropped, but the direction mark U+202E is kept.
    const struct
    {
        QString raw;
        bool multiLine;
        QString prepared;
    } cases[] = {
        {u"北京市\n朝阳区"_s, false, u"北京市 朝阳区"_s},
        {u"北京市\r\n朝阳区\r"_s, true, u"北京市\n朝阳区\n"_s},
        {u"A\tB"_s, true, u"A B"_s},
        {u"A\u0007B\u001b\u007f\u0085C"_s, false, u"ABC"_s},
        {u"\u202Eabc"_s, false, u"\u202Eabc"_s},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FieldInserter::preparedText(c.raw, c.multiLine), c.prepared);
    // Text over the limit is cut to it, not refused.
    EXPECT_EQ(FieldInserter::preparedText(QString(100000, u'9'), false).size(), FieldInserter::MaxCharacters);
}

// In a program without a clipboard nothing is pasted and nothing is said to be filled in.
TEST(FieldInserterHeadlessTest, WithoutAClipboardTheDeliveryFailsAndSendsNoPasteKeys)
{
    QProcess probe;
    probe.start(TestPaths::program(u"ondrava_fill_headless"), {});
    ASSERT_TRUE(probe.waitForFinished(20000)) << probe.errorString().toStdString();
    const QStringList lines = QString::fromUtf8(probe.readAllStandardOutput()).split(u'\n');
    // Guards the two at() calls below, which need both entries. The first line is the outcome, the
    // second the paste keys that were sent.
    ASSERT_GE(lines.size(), 2) << probe.readAllStandardError().toStdString();
    EXPECT_EQ(lines.at(0), u"failed"_s);
    EXPECT_TRUE(lines.at(1).isEmpty()) << lines.at(1).toStdString();
}
