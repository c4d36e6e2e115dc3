// The menu bar's menus in the English interface, whose labels are the longest: a menu is as wide
// as its labels, hotkeys included, and ends inside the window, scrolling to its last entry.
#include "EnglishInterface.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "OndravaApplication.h"

#include <QQuickWindow>

using namespace Journey;
using namespace Qt::StringLiterals;

namespace {

// Adds nothing to the shared journey fixture except a suite name, under which this test can be
// filtered and reported.
class MenuBarJourneyTest : public MainWindowJourney
{
};

} // namespace

// Runs the same pass at two window sizes: open the Go menu by clicking its title, check every
// labelled row, scroll to the end, then measure the last row against the list.
TEST_F(MenuBarJourneyTest, TheGoMenuShowsWholeLabelsAndReachesItsLastEntryInsideTheWindow)
{
    EnglishInterface english;
    open(onboarded(inMemoryContainer()));
    ASSERT_NE(window, nullptr);
    for (const QSize size : {QSize(1280, 820), QSize(760, 620)}) {
        SCOPED_TRACE(size.height());
        window->resize(size);
        ASSERT_EVENTUALLY(window->size() == size);
        // The title is matched by class name and text, which needs no private Qt Quick Controls
        // header.
        QQuickItem *title = shownBelow(window->contentItem(), [](QQuickItem *at) {
            return at->inherits("QQuickMenuBarItem") && at->property("text").toString() == u"Go"_s;
        });
        ASSERT_TRUE(click(window, title));
        QObject *menu = window->findChild<QObject *>(u"menu-go"_s);
        ASSERT_NE(menu, nullptr);
        // Qt sets opened only once the enter transition is over, so nothing is measured while the
        // popup is still growing.
        ASSERT_EVENTUALLY(menu->property("opened").toBool());
        auto *list = menu->property("contentItem").value<QQuickItem *>();
        ASSERT_NE(list, nullptr);
        ASSERT_TRUE(settled(window, list));
        const int count = menu->property("count").toInt();
        ASSERT_GT(count, 20);
        QQuickItem *last = nullptr;
        for (int i = 0; i < count; ++i) {
            QQuickItem *row = nullptr;
            QMetaObject::invokeMethod(menu, "itemAt", Q_RETURN_ARG(QQuickItem *, row), Q_ARG(int, i));
            ASSERT_NE(row, nullptr);
            auto *label = row->property("contentItem").value<QQuickItem *>();
            // A row whose content has no truncated property, such as a separator, yields an
            // invalid QVariant and is skipped; last therefore ends on the final row with a label.
            if (label && label->property("truncated").isValid()) {
                EXPECT_FALSE(label->property("truncated").toBool()) << label->property("text").toString().toStdString();
                last = row;
            }
        }
        ASSERT_NE(last, nullptr);
        EXPECT_TRUE(last->property("text").toString().startsWith(u"Form autofill"_s)) << last->property("text").toString().toStdString();
        const QRectF box = list->mapRectToScene(QRectF(0, 0, list->width(), list->height()));
        EXPECT_LE(box.bottom(), window->height());
        EXPECT_GE(box.top(), 0);
        // Scrolled to its end, the last entry lies inside the menu.
        list->setProperty("contentY", std::max<qreal>(0, list->property("contentHeight").toReal() - list->height()));
        // Content 900 high in a list of 580 scrolls to 320, while shorter content stays at 0. The
        // row has to come to rest before it is measured.
        ASSERT_TRUE(settled(window, last));
        const QRectF lastBox = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(lastBox)) << lastBox.bottom() << " " << box.bottom();
        // The next size clicks the title again, so this popup must be gone first.
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_EVENTUALLY(!menu->property("visible").toBool());
    }
}
