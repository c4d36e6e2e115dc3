/*
 * Feeds changes of focus and of the front application from fakes into a FieldWatcher, then checks
 * whether its button is visible, where it sits and whether a click opens the panel. The switches
 * are fixture variables that the watcher reads through callbacks, so a test changes one and calls
 * refresh() to apply it. refresh() also picks up a field that already has the focus. Later moves
 * go through the handler that the watcher installs on the accessibility fake, so watching has to
 * start before focus() is used.
 */
#include "Eventually.h"
#include "FakeAccessibleDesktop.h"
#include "FieldWatcher.h"
#include "OtherProcessId.h"
#include "QmlTestHelpers.h"
#include "SelectionCapture.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QScreen>
#include <QTest>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

// The texts are keyed by accessibility attribute, such as AXTitle or AXPlaceholderValue; whatever
// is not given keeps the fake's defaults.
std::shared_ptr<FakeField> fieldWith(const QString &role, const QHash<QString, QString> &texts)
{
    auto field = std::make_shared<FakeField>();
    field->role = role;
    field->texts = texts;
    return field;
}

class FieldWatcherTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        accessibility = std::make_shared<FakeAccessibility>();
        input = std::make_shared<FakeInput>();
        // The callbacks capture the fixture and read its variables at each call, so a changed
        // switch needs no new watcher.
        FieldWatcherDeps env;
        env.desktop = std::make_shared<SelectionCapture>(accessibility, input);
        env.watchFields = [this] { return watchFields; };
        env.hotkeyEnabled = [this] { return hotkey; };
        env.trusted = [this] { return trusted; };
        env.waylandSession = [this] { return wayland; };
        env.openPanel = [this] { ++opened; };
        watcher = std::make_unique<FieldWatcher>(std::move(env));
    }
    // The watcher goes first, while the variables its callbacks refer to still exist.
    void TearDown() override { watcher.reset(); }

    // There may be no button at all yet, which counts as not shown.
    bool buttonShown() const { return watcher->button() && watcher->button()->isVisible(); }
    void focus(const std::shared_ptr<FakeField> &field, qint64 pid = OtherProcessId) { accessibility->handler(field, pid); }

    WarningCollector warnings;
    std::shared_ptr<FakeAccessibility> accessibility;
    std::shared_ptr<FakeInput> input;
    bool watchFields = true;
    bool hotkey = true;
    bool trusted = true;
    bool wayland = false;
    int opened = 0;
    std::unique_ptr<FieldWatcher> watcher;
};

} // namespace

TEST_F(FieldWatcherTest, RunsOnlyWithEverySwitchOnAndNeverUnderWayland)
{
    // The first row has everything in place; each of the others changes a single condition, so
    // every one of them is shown to stop the watcher by itself.
    const struct
    {
        bool watchFields, hotkey, trusted, wayland, watching;
    } cases[] = {
        {true, true, true, false, true},   {false, true, true, false, false}, {true, false, true, false, false},
        {true, true, false, false, false}, {true, true, true, true, false},
    };
    for (const auto &c : cases) {
        watchFields = c.watchFields;
        hotkey = c.hotkey;
        trusted = c.trusted;
        wayland = c.wayland;
        watcher->refresh();
        EXPECT_EQ(watcher->isWatching(), c.watching);
        // While watching, the handler must be installed as well. When the watcher is stopped this
        // holds whether or not the handler is still there.
        EXPECT_EQ(bool(accessibility->handler) && watcher->isWatching(), c.watching);
    }
}

TEST_F(FieldWatcherTest, ShowsTheButtonBesideDocumentNumberFieldsOnly)
{
    // Focused before watching starts, so the button has to appear without any focus event.
    accessibility->focused = fieldWith(u"AXTextField"_s, {{u"AXPlaceholderValue"_s, u"Passport No."_s}});
    watcher->refresh();
    ASSERT_TRUE(buttonShown());
    const qreal ratio = QGuiApplication::primaryScreen()->devicePixelRatio();
    EXPECT_EQ(watcher->button()->geometry(), FieldWatcher::buttonFrame(QRect(100, 200, 300, 24), ratio));
    EXPECT_EQ(watcher->button()->objectName(), u"autofill-field-button"_s);
    // If the button took the keyboard focus, the field to be filled would lose it.
    EXPECT_TRUE(watcher->button()->flags() & Qt::WindowDoesNotAcceptFocus);

    auto labelled = fieldWith(u"AXComboBox"_s, {});
    auto title = fieldWith(u"AXStaticText"_s, {{u"AXTitle"_s, u"证件号码"_s}});
    // Leaves AXTitle as the label's only text, and the combo box has none of its own, so the match
    // must come through the linked element.
    title->value.reset();
    labelled->title = title;
    const struct
    {
        const char *name;
        std::shared_ptr<FakeField> field;
        bool shown;
    } cases[] = {
        {"password box asking for a passport number",
         [] {
             auto f = fieldWith(u"AXTextField"_s, {{u"AXPlaceholderValue"_s, u"护照号码"_s}});
             f->subrole = u"AXSecureTextField"_s;
             return f;
         }(),
         false},
        {"phone field", fieldWith(u"AXTextField"_s, {{u"AXTitle"_s, u"手机号"_s}}), false},
        {"combo box labelled by another element", labelled, true},
        {"a button, whatever it says", fieldWith(u"AXButton"_s, {{u"AXTitle"_s, u"身份证"_s}}), false},
        {"search field for an ID number", fieldWith(u"AXSearchField"_s, {{u"AXDescription"_s, u"ID Number"_s}}), true},
    };
    // All rows use one watcher, so a row that expects no button also checks that an earlier one is
    // taken away. The last row leaves it shown, which the next check relies on.
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        focus(c.field);
        EXPECT_EQ(buttonShown(), c.shown);
    }

    // Focus in an application that is not in front is none of the watcher's business.
    focus(fieldWith(u"AXTextField"_s, {{u"AXTitle"_s, u"身份证"_s}}), 5555);
    EXPECT_TRUE(buttonShown());

    // This program in front hides the button; stopping hides it too.
    input->front->pid = QCoreApplication::applicationPid();
    // Changing the pid in the fake tells nobody; the watcher learns of it through this callback.
    input->frontmostChanged();
    EXPECT_FALSE(buttonShown());
    input->front->pid = OtherProcessId;
    focus(fieldWith(u"AXTextField"_s, {{u"AXTitle"_s, u"身份证"_s}}));
    EXPECT_TRUE(buttonShown());
    watchFields = false;
    watcher->refresh();
    EXPECT_FALSE(buttonShown());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
}

TEST_F(FieldWatcherTest, ClickingTheButtonHidesItAndOpensTheNumbersPanel)
{
    accessibility->focused = fieldWith(u"AXTextField"_s, {{u"AXTitle"_s, u"身份证号"_s}});
    watcher->refresh();
    ASSERT_TRUE(buttonShown());
    // Lets the event loop finish showing the window before the click is sent.
    QTest::qWait(50);
    const QPoint centre(FieldWatcher::ButtonWidth / 2, FieldWatcher::ButtonHeight / 2);
    QTest::mouseClick(watcher->button(), Qt::LeftButton, Qt::NoModifier, centre);
    EXPECT_FALSE(buttonShown());
    EXPECT_EQ(opened, 1);
}

TEST(FieldWatcherFrameTest, SitsSixRightOfTheFieldCentredOnIt)
{
    // The right edge is 100 + 300 = 400, plus 6 gives 406. The field's middle is 200 + 12 = 212,
    // less half the button's height of 34 gives 195.
    EXPECT_EQ(FieldWatcher::buttonFrame(QRect(100, 200, 300, 24), 1), QRect(406, 195, 132, 34));
    // The field is given in device pixels: halved, it is the same field as above, while the gap
    // and the button's size are not scaled.
    EXPECT_EQ(FieldWatcher::buttonFrame(QRect(200, 400, 600, 48), 2), QRect(406, 195, 132, 34));
    // A keyword behind 100000 other characters is not found, whereas below one matching text is
    // enough, even beside a phone label.
    EXPECT_FALSE(FieldWatcher::asksForDocumentNumber({QString(100000, u'x') + u"passport"_s}));
    EXPECT_TRUE(FieldWatcher::asksForDocumentNumber({u"手机号"_s, u"National ID"_s}));
}
