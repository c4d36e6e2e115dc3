/*
 * Runs the capture of selected text and the typing of text against fakes for accessibility and
 * keyboard input, but with the application's real clipboard. A capture first asks the focused
 * element for its selection; if that is blank, it sends Ctrl+C, reads the clipboard and puts the
 * earlier content back. The fixture keeps shared pointers to the fakes, so a test can change what
 * they answer after the capture object is made, and can read the chords and texts they recorded.
 */
#include "SelectionCapture.h"

#include "OtherProcessId.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <map>
#include <unistd.h>

namespace {

class FakeElement : public AccessibleElement
{
public:
    std::map<QString, QString> attributes;
    std::shared_ptr<AccessibleElement> title;

    std::optional<QString> stringAttribute(const QString &name) const override
    {
        // Keeps a missing attribute (nullopt) apart from one that is present but empty; the label
        // test depends on the difference.
        auto found = attributes.find(name);
        return found == attributes.end() ? std::nullopt : std::optional<QString>(found->second);
    }
    std::optional<QRect> frame() const override { return QRect(1, 2, 3, 4); }
    std::shared_ptr<AccessibleElement> titleElement() const override { return title; }
};

class FakeAccessibility : public AccessibilityInterface
{
public:
    std::shared_ptr<AccessibleElement> focused;
    bool isAvailable() const override { return true; }
    QString errorString() const override { return {}; }
    std::shared_ptr<AccessibleElement> focusedElement(qint64) override { return focused; }
};

class FakeInput : public SyntheticInputInterface
{
public:
    std::optional<FrontApplication> front;
    int modifierPolls = 0;
    int heldFor = 0;
    QStringList chords;
    QStringList typed;
    // What the front application copies on Ctrl+C; none: it ignores the keys.
    std::optional<QString> copies;

    bool isAvailable() const override { return true; }
    QString errorString() const override { return {}; }
    std::optional<FrontApplication> frontmostApplication() override { return front; }
    // Reports modifiers as held for the first heldFor polls: with 3, polls one to three say yes
    // and the fourth says no.
    bool modifiersHeld() override { return ++modifierPolls <= heldFor; }
    // The clipboard changes before this returns, so the copy is there at once. Without copies set,
    // the chord is recorded and the clipboard stays as it was.
    bool sendKeyChord(const QString &chord) override
    {
        chords << chord;
        if (copies)
            QGuiApplication::clipboard()->setText(*copies);
        return true;
    }
    bool typeText(const QString &text) override
    {
        typed << text;
        return true;
    }
};

class SelectionCaptureTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        element = std::make_shared<FakeElement>();
        accessibility = std::make_shared<FakeAccessibility>();
        accessibility->focused = element;
        input = std::make_shared<FakeInput>();
        // A process id other than the test's own, because a window of this process in front yields
        // nothing.
        input->front = FrontApplication{OtherProcessId, QStringLiteral("Gedit"), QStringLiteral("gedit"), 7};
        desktop = std::make_unique<SelectionCapture>(accessibility, input);
        // The clipboard outlives each test, so text left by an earlier one has to go.
        QGuiApplication::clipboard()->clear();
    }

    std::shared_ptr<FakeElement> element;
    std::shared_ptr<FakeAccessibility> accessibility;
    std::shared_ptr<FakeInput> input;
    std::unique_ptr<SelectionCapture> desktop;
};

} // namespace

TEST_F(SelectionCaptureTest, AccessibilityTextWinsWithoutAnyKeystroke)
{
    element->attributes[QStringLiteral("AXSelectedText")] = QStringLiteral("  选中的字 \n");
    const auto result = QCoro::waitFor(desktop->capture());
    // The text comes back with its spaces and line break; it is not trimmed.
    EXPECT_EQ(result, (SelectionCapture::Result{QStringLiteral("Gedit"), QStringLiteral("gedit"),
                                                QStringLiteral("  选中的字 \n")}));
    EXPECT_TRUE(input->chords.isEmpty());
}

TEST_F(SelectionCaptureTest, OwnWindowInFrontGivesNothing)
{
    // The element does offer text here, so the empty result comes from the process id alone.
    input->front->pid = ::getpid();
    element->attributes[QStringLiteral("AXSelectedText")] = QStringLiteral("x");
    EXPECT_EQ(QCoro::waitFor(desktop->capture()), SelectionCapture::Result{});
    EXPECT_TRUE(input->chords.isEmpty());
    // With no application in front the result is empty as well.
    input->front.reset();
    EXPECT_EQ(QCoro::waitFor(desktop->capture()), SelectionCapture::Result{});
}

TEST_F(SelectionCaptureTest, BlankSelectionFallsBackToACopyThatIsUndone)
{
    // Whitespace alone counts as no selection and leads to the copy.
    element->attributes[QStringLiteral("AXSelectedText")] = QStringLiteral(" \n ");
    // The clipboard takes ownership in setMimeData, so this is not deleted here.
    auto *before = new QMimeData;
    before->setText(QStringLiteral("用户原来的剪贴板"));
    // A format other than text, to show that the restore brings back more than the plain text.
    before->setData(QStringLiteral("application/x-ondrava-test"), "kept");
    QGuiApplication::clipboard()->setMimeData(before);
    input->copies = QStringLiteral("copied words");
    input->heldFor = 3;

    const auto result = QCoro::waitFor(desktop->capture());
    EXPECT_EQ(result.text, QStringLiteral("copied words"));
    EXPECT_EQ(input->chords, QStringList{QStringLiteral("ctrl+c")});
    // Three polls find the modifiers held, so at least a fourth is needed to see them released.
    // Keys still held down would mix with the chord.
    EXPECT_GT(input->modifierPolls, 3);
    const QMimeData *after = QGuiApplication::clipboard()->mimeData();
    EXPECT_EQ(after->text(), QStringLiteral("用户原来的剪贴板"));
    EXPECT_EQ(after->data(QStringLiteral("application/x-ondrava-test")), QByteArray("kept"));
    // The history ignores the copy and the restore.
    EXPECT_GT(desktop->quietUntil(), QDateTime::currentDateTimeUtc().addMSecs(300));
}

TEST_F(SelectionCaptureTest, CopyEdgeCases)
{
    struct Case
    {
        const char *name;
        std::optional<QString> copies;
        QString appName;
        bool clipboardHadText;
        std::optional<QString> expected;
        int chords;
    };
    // The chord count tells two kinds of empty result apart: 1 means the keys were sent but
    // brought nothing usable, 0 means they were not sent.
    const Case cases[] = {
        {"ignored keys leave the clipboard alone", std::nullopt, QStringLiteral("Gedit"), true, std::nullopt, 1},
        {"blank copy gives nothing", QStringLiteral("  \n"), QStringLiteral("Gedit"), true, std::nullopt, 1},
        {"empty clipboard stays empty", QStringLiteral("abc"), QStringLiteral("Gedit"), false, QStringLiteral("abc"), 1},
        {"terminal never gets ctrl+c", QStringLiteral("abc"), QStringLiteral("XTerm"), true, std::nullopt, 0},
        {"terminal by instance name", QStringLiteral("abc"), QStringLiteral("gnome-terminal-server"), true,
         std::nullopt, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The fakes serve all the cases, so chords from the case before would spoil the count.
        input->chords.clear();
        input->copies = c.copies;
        // Only the name changes and the other fields stay those of Gedit, so a terminal has to be
        // recognised by this name.
        input->front->name = c.appName;
        QGuiApplication::clipboard()->clear();
        if (c.clipboardHadText)
            QGuiApplication::clipboard()->setText(QStringLiteral("before"));
        // Calls the copy step directly, so the accessible selection plays no part.
        const auto text = QCoro::waitFor(
            desktop->simulatedCopy(0.1, input->front));
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(input->chords.size(), c.chords);
        // Whatever the copy brought, the clipboard ends as it began: "before", or empty.
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.clipboardHadText ? QStringLiteral("before") : QString());
    }
}

TEST_F(SelectionCaptureTest, LabelTextsInOrderAndTitleElementValueFirst)
{
    // The map sorts its keys, which would put the identifier ahead of the title; the expected
    // order therefore comes from labelTexts. The empty description is left out.
    element->attributes = {{QStringLiteral("AXTitle"), QStringLiteral("用户名")},
                           {QStringLiteral("AXDescription"), QString()},
                           {QStringLiteral("AXIdentifier"), QStringLiteral("login")}};
    auto title = std::make_shared<FakeElement>();
    title->attributes = {{QStringLiteral("AXValue"), QString()}, {QStringLiteral("AXTitle"), QStringLiteral("账号")}};
    element->title = title;
    // The title element's value is present though empty, so it is still chosen over its title and
    // adds no text.
    EXPECT_EQ(SelectionCapture::labelTexts(element), (QStringList{QStringLiteral("用户名"), QStringLiteral("login")}));
    // With the value gone altogether, the title element's own title is used and comes last.
    title->attributes.erase(QStringLiteral("AXValue"));
    EXPECT_EQ(SelectionCapture::labelTexts(element).last(), QStringLiteral("账号"));
    // A null element gives an empty list.
    EXPECT_TRUE(SelectionCapture::labelTexts(nullptr).isEmpty());
}

TEST_F(SelectionCaptureTest, TypingGoesOutInChunksThatKeepCharactersWhole)
{
    const QString forty(40, u'a');
    QCoro::waitFor(desktop->typeText(forty));
    // 40 units split into 16, 16 and 8.
    EXPECT_EQ(input->typed, (QStringList{QString(16, u'a'), QString(16, u'a'), QString(8, u'a')}));

    // A character outside the basic plane straddling the 16th unit moves whole to the next chunk.
    const QString emoji = QString(15, u'x') + QString::fromUtf8("😀") + QStringLiteral("y");
    // The emoji takes two UTF-16 units, the 16th and 17th of 18. A cut after 16 would part them,
    // so the first chunk ends at 15 and the second holds three units.
    const QStringList chunks = SelectionCapture::typingChunks(emoji);
    ASSERT_EQ(chunks.size(), 2);
    EXPECT_EQ(chunks[0], QString(15, u'x'));
    EXPECT_EQ(chunks[1], QString::fromUtf8("😀y"));
    // Joined again, the chunks give the input, so nothing is lost or doubled at the cut.
    EXPECT_EQ(chunks.join(QString()), emoji);

    input->typed.clear();
    // Empty text sends nothing at all, not one empty chunk.
    QCoro::waitFor(desktop->typeText(QString()));
    EXPECT_TRUE(input->typed.isEmpty());
}

TEST(SelectionQuietTest, AShorterHoldNeverShortensALongerOne)
{
    SelectionCapture desktop;
    desktop.holdClipboardHistory(5);
    const QDateTime longer = desktop.quietUntil();
    // Ends about four seconds before the hold already in place, so the later end stays.
    desktop.holdClipboardHistory(1);
    EXPECT_EQ(desktop.quietUntil(), longer);
    // Six seconds from now lies beyond the first hold's five, so the end moves out.
    desktop.holdClipboardHistory(6);
    EXPECT_GT(desktop.quietUntil(), longer);
    // Another desktop's holds are its own.
    EXPECT_EQ(SelectionCapture().quietUntil(), QDateTime::fromMSecsSinceEpoch(0));
}
