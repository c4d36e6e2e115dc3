/*
 * Runs the whole application over an in-memory container and checks that the desk tools appear
 * both as sidebar screens and as floating panels. Both places are views of models and stores owned
 * by the container, so input set once is expected to show in either. The tests open a screen
 * through the sidebar navigation, show a panel through its controller or hotkey action, and look
 * items up by object name. Asking the assistant from a tool must present the chat, and from the
 * calendar panel also bring back a closed main window. Windows and application are gone before the
 * collected warnings are checked.
 */
#include "ToolPanels.h"
#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDefaults.h"
#include "CalendarReader.h"
#include "CalendarStore.h"
#include "DataSources.h"
#include "Appearance.h"
#include "CalculatorModel.h"
#include "FindItem.h"
#include "FormatterModel.h"
#include "HotkeyFeature.h"
#include "AppDelegate.h"
#include "SidebarNavigation.h"
#include "MainWindowShell.h"
#include "MarkdownModel.h"
#include "TrayPanelController.h"
#include "ClipboardStore.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"
#include "ToolPanel.h"
#include "ToolPanelController.h"

#include <QDir>
#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

namespace {

class DeskToolsWiringTest : public InMemoryAppTest
{
};

} // namespace

// The desk tools are sidebar screens over the container's one model each, in both schemes,
// and a tool hands its work to the chat.
TEST_F(DeskToolsWiringTest, SidebarShowsTheToolsOverTheSharedModels)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);

        const QStringList offered = sidebarEntries(app);
        EXPECT_TRUE(offered.contains(QStringLiteral("calculator")));
        EXPECT_TRUE(offered.contains(QStringLiteral("markdown")));

        CalculatorModel &calculator = app.container().calculator();
        // Entered once, on the model. The sidebar view and the floating panel must both show = 42
        // without input of their own.
        calculator.setInput(QStringLiteral("6*7"));
        for (const bool dark : {false, true}) {
            app.container().appearance().apply(dark ? QStringLiteral("dark") : QStringLiteral("light"));
            app.screens().sidebarNavigation()->openItem(QStringLiteral("calculator"));
            QQuickItem *view = nullptr;
            // The predicate assigns and tests at once: `view` stays null until the item exists,
            // and the wait ends with it filled in.
            ASSERT_TRUE(QTest::qWaitFor([&] { return (view = findItem(window->contentItem(), "calculator-view")); }, 2000));
            EXPECT_EQ(findItem(view, "calc-result")->property("text").toString(), QStringLiteral("= 42"));
            // A sidebar screen has no panel to close, so the button is hidden here and visible in
            // the floating view.
            EXPECT_FALSE(findItem(view, "tool-close")->isVisible());
            app.screens().sidebarNavigation()->openItem(QStringLiteral("markdown"));
            QQuickItem *markdown = nullptr;
            ASSERT_TRUE(QTest::qWaitFor([&] { return (markdown = findItem(window->contentItem(), "markdown-preview")); }, 2000));
            EXPECT_TRUE(markdown->property("text").toString().contains(QStringLiteral("Markdown")));
            // Leaving for the inbox means that the second pass, in the dark scheme, has to open
            // the calculator again.
            app.screens().sidebarNavigation()->openItem(QStringLiteral("inbox"));
        }

        // Undoes the scheme forced by the loop before the panels are shown.
        app.container().appearance().apply(QStringLiteral("system"));

        // The hotkey's floating panel shows the same model, with its close button.
        ToolPanelController *panel = app.container().toolPanels().byId(QStringLiteral("calculator"));
        ASSERT_TRUE(panel);
        panel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000));
        QQuickItem *floating = panel->panel()->view();
        ASSERT_TRUE(floating);
        EXPECT_EQ(floating->objectName(), QStringLiteral("calculator-view"));
        EXPECT_EQ(findItem(floating, "calc-result")->property("text").toString(), QStringLiteral("= 42"));
        EXPECT_TRUE(findItem(floating, "tool-close")->isVisible());
        // Emits the view's own signal by name, which is what the controller has to react to by
        // hiding the panel.
        QMetaObject::invokeMethod(floating, "closeRequested");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 2000));

        // The Markdown panel: Esc in the full preview returns to the split and keeps it open.
        ToolPanelController *markdownPanel = app.container().toolPanels().byId(QStringLiteral("markdown"));
        ASSERT_TRUE(markdownPanel);
        markdownPanel->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return markdownPanel->isVisible(); }, 2000));
        QQuickItem *markdownView = markdownPanel->panel()->view();
        ASSERT_TRUE(markdownView);
        EXPECT_EQ(markdownView->objectName(), QStringLiteral("markdown-view"));
        // Set directly, so the key press below meets a view in full preview. Esc must use itself
        // up on leaving that state; if it went on to the panel as well, the panel would close.
        markdownView->setProperty("fullPreview", true);
        QTest::keyClick(markdownPanel->panel(), Qt::Key_Escape);
        EXPECT_FALSE(markdownView->property("fullPreview").toBool());
        EXPECT_TRUE(markdownPanel->isVisible());
        markdownPanel->close(false);
        calculator.askAssistant();
        EXPECT_TRUE(app.screens().navigator()->chatPresented());
        // The other desk tools' questions open the same chat.
        for (QObject *tool : {static_cast<QObject *>(&app.container().markdown()),
                              static_cast<QObject *>(&app.container().formatter())}) {
            // Reset for each tool, since the chat opened by the previous one would make the check
            // pass by itself.
            app.screens().navigator()->setChatPresented(false);
            // Called by name because the two models are handled here as plain QObjects.
            QMetaObject::invokeMethod(tool, "askAssistant");
            EXPECT_TRUE(app.screens().navigator()->chatPresented()) << tool->metaObject()->className();
        }
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The calendar is the sidebar's 日历 and the panel of the "calendar" hotkey; asking about a day
// from the panel hides it and starts a chat in the main window.
TEST_F(DeskToolsWiringTest, CalendarIsASidebarScreenAndTheHotkeyPanel)
{
    WarningCollector warnings;
    {
        AppContainer::Deps environment;
        // A store that reads real files. It is given a function for its folder and not a fixed
        // path, so the location comes from the defaults.
        environment.calendars = std::make_shared<VdirCalendarStore>([] { return CalendarReader::folderIn(appDefaults()); },
                                                                    [] { return QStringList(); });
        auto container = inMemoryContainer(environment);
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);

        app.screens().sidebarNavigation()->openItem(QStringLiteral("calendar"));
        QQuickItem *view = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (view = findItem(window->contentItem(), "calendar-view")); }, 2000));
        EXPECT_FALSE(findItem(view, "tool-close")->isVisible());
        // The sidebar has to mark the calendar as selected, beyond merely showing its view.
        EXPECT_EQ(app.screens().sidebarNavigation()->selectionRaw(), QStringLiteral("calendar"));

        // An event of the user's calendars joins the day shown once calendar reading is switched
        // on. The day is the view's own, the one after today: a selection left on today would
        // follow the date at midnight.
        QObject *calendar = view->property("model").value<QObject *>();
        ASSERT_TRUE(calendar);
        QMetaObject::invokeMethod(calendar, "moveSelection", Q_ARG(int, 1));
        // Kept with its dashes, because the item name looked up later ends in the same text.
        const QString day = calendar->property("selectedDate").toString();
        const QString folder = CalendarReader::folderIn(appDefaults()) + QStringLiteral("/home");
        QDir().mkpath(folder);
        QFile ics(folder + QStringLiteral("/day.ics"));
        ASSERT_TRUE(ics.open(QIODevice::WriteOnly));
        // An all-day event on the selected day. The date form needs no dashes, so 2030-05-07 would
        // become 20300507. remove() edits in place, hence the copy that leaves `day` intact.
        ics.write("BEGIN:VCALENDAR\r\nVERSION:2.0\r\nPRODID:-//t//t//EN\r\nBEGIN:VEVENT\r\nUID:x\r\nDTSTART;VALUE=DATE:"
                  + QString(day).remove(u'-').toLatin1() + "\r\nSUMMARY:年会\r\nEND:VEVENT\r\nEND:VCALENDAR\r\n");
        // The event must be on disk before the reader is told to look at the folder again.
        ics.close();
        app.container().calendarReader().refreshStatus();
        app.container().sources().setCalendarRead(true);
        // The item carries the day in its name, so finding it proves that the event landed on the
        // selected day and not merely somewhere in the view.
        ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(view, "cal-item-e0-" + day); }, 2000));
        // The event has served its purpose; the panel part below runs with calendar reading off
        // again.
        app.container().sources().setCalendarRead(false);

        const auto feature = app.container().hotkeyState().action(QStringLiteral("calendar"));
        // An empty function would throw when called, so the action is checked before feature()
        // runs.
        ASSERT_TRUE(feature);
        ToolPanelController *panel = app.container().toolPanels().byId(QStringLiteral("calendar"));
        ASSERT_TRUE(panel);
        // Runs the hotkey's action itself, so the panel is opened here by the feature and not by a
        // direct show().
        feature();
        ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000));
        QQuickItem *floating = panel->panel()->view();
        ASSERT_TRUE(floating);
        EXPECT_EQ(floating->objectName(), QStringLiteral("calendar-view"));
        EXPECT_TRUE(findItem(floating, "tool-close")->isVisible());

        // Asking about the day from the panel brings the closed window back to the chat.
        app.screens().navigator()->setChatPresented(false);
        window->close();
        // The later check for a visible window means something only if the window is really gone
        // at this point.
        ASSERT_FALSE(app.hasVisibleMainWindow());
        // The question goes to the model of the floating view, reached through its property, as
        // the sidebar's view is in the closed window.
        QMetaObject::invokeMethod(floating->property("model").value<QObject *>(), "askAssistant");
        EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 2000));
        EXPECT_TRUE(app.screens().navigator()->chatPresented());
        EXPECT_TRUE(app.hasVisibleMainWindow());
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// The clipboard history and the formatter: sidebar screens and hotkey panels over the
// container's one store and model, and their hotkeys give the tray its desk-tool rows.
TEST_F(DeskToolsWiringTest, ClipboardAndFormatterAreScreensPanelsAndTrayRows)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        // Nothing in the test starts this: the clipboard is being watched as soon as the
        // application is up.
        EXPECT_TRUE(app.container().clipboardHistory().isPolling());

        const QStringList offered = sidebarEntries(app);
        EXPECT_TRUE(offered.contains(QStringLiteral("clipboard")));
        EXPECT_TRUE(offered.contains(QStringLiteral("formatter")));

        app.screens().sidebarNavigation()->openItem(QStringLiteral("formatter"));
        QQuickItem *status = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (status = findItem(window->contentItem(), "formatter-ok")); }, 2000));
        // No input is set in this test, so the line describes the text the formatter starts with:
        // valid JSON on one line.
        EXPECT_EQ(status->property("text").toString(), QStringLiteral("合法的 JSON · 1 行"));
        app.screens().sidebarNavigation()->openItem(QStringLiteral("clipboard"));
        ASSERT_TRUE(QTest::qWaitFor([&] { return findItem(window->contentItem(), "clipboard-search"); }, 2000));

        for (const char *id : {"clipboard", "formatter"}) {
            ToolPanelController *panel = app.container().toolPanels().byId(QString::fromLatin1(id));
            ASSERT_TRUE(panel);
            panel->show();
            ASSERT_TRUE(QTest::qWaitFor([&] { return panel->isVisible(); }, 2000)) << id;
            QQuickItem *floating = panel->panel()->view();
            ASSERT_TRUE(floating);
            // The view's name follows from the panel's id: clipboard gives clipboard-view,
            // formatter gives formatter-view.
            EXPECT_EQ(floating->objectName(), QString::fromLatin1(id) + QStringLiteral("-view"));
            EXPECT_TRUE(findItem(floating, "tool-close")->isVisible());
            QMetaObject::invokeMethod(floating, "closeRequested");
            // Waiting until the panel is hidden keeps the two rounds apart, so the formatter's
            // panel opens after the clipboard's has gone.
            EXPECT_TRUE(QTest::qWaitFor([&] { return !panel->isVisible(); }, 2000)) << id;
        }

        // The rows are computed from the hotkey state alone, so a tool shows up in the tray
        // through its hotkey entry, whether or not its panel was ever opened.
        QStringList rows;
        for (const TrayTool &tool : TrayPanelController::tools(app.container().hotkeyState()))
            rows << tool.id;
        EXPECT_TRUE(rows.contains(QStringLiteral("clipboard")));
        EXPECT_TRUE(rows.contains(QStringLiteral("formatter")));
        window->close();
    }
    // Checked after the block has ended, so the teardown of the window, the panels and the
    // container is covered as well.
    EXPECT_TRUE(noWarnings(warnings));
}
