// Texts of the English interface, which are the longest, where they have the least room: a menu
// as wide as its labels, hotkeys included, ending inside the window and scrolling to its last
// entry; the chat's placeholder whole in its narrowest column.
#include "EnglishInterface.h"
#include "InMemoryAppTest.h"
#include "Journey.h"
#include "AppScreens.h"
#include "Navigator.h"
#include "OndravaApplication.h"
#include "RootLayout.h"

#include <QQuickWindow>

using namespace Journey;
using namespace Qt::StringLiterals;

namespace {

class MenusJourneyTest : public MainWindowJourney
{
};

} // namespace

TEST_F(MenusJourneyTest, TheGoMenuShowsWholeLabelsAndReachesItsLastEntryInsideTheWindow)
{
    EnglishInterface english;
    open(onboarded(inMemoryContainer()));
    ASSERT_NE(window, nullptr);
    for (const QSize size : {QSize(1280, 820), QSize(760, 620)}) {
        SCOPED_TRACE(size.height());
        window->resize(size);
        ASSERT_EVENTUALLY(window->size() == size);
        QQuickItem *title = shownBelow(window->contentItem(), [](QQuickItem *at) {
            return at->inherits("QQuickMenuBarItem") && at->property("text").toString() == u"Go"_s;
        });
        ASSERT_TRUE(click(window, title));
        QObject *menu = window->findChild<QObject *>(u"menu-go"_s);
        ASSERT_NE(menu, nullptr);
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
        ASSERT_TRUE(settled(window, last));
        const QRectF lastBox = last->mapRectToScene(QRectF(0, 0, last->width(), last->height()));
        EXPECT_TRUE(box.adjusted(-1, -1, 1, 1).contains(lastBox)) << lastBox.bottom() << " " << box.bottom();
        QMetaObject::invokeMethod(menu, "close");
        ASSERT_EVENTUALLY(!menu->property("visible").toBool());
    }
}

// The chat's placeholder in a column as narrow as it goes: the whole sentence, inside the field.
TEST_F(MenusJourneyTest, TheChatPlaceholderIsShownWholeInANarrowColumn)
{
    EnglishInterface english;
    open(onboarded(inMemoryContainer()));
    ASSERT_NE(window, nullptr);
    app->screens().rootLayout()->setPreferredChatWidth(320);
    app->screens().navigator()->setChatPresented(true);
    const QString sentence = u"Ask anything, or let me do something for you"_s;
    QQuickItem *placeholder = nullptr;
    ASSERT_EVENTUALLY((placeholder = shownText(window, sentence)) != nullptr, 3000);
    QQuickItem *field = waitShown(u"问点什么，或让我帮你做点什么"_s);
    ASSERT_NE(field, nullptr);
    ASSERT_TRUE(settled(window, field));
    EXPECT_FALSE(placeholder->property("truncated").toBool());
    const QRectF fieldBox = field->mapRectToScene(QRectF(0, 0, field->width(), field->height()));
    const QRectF textBox = placeholder->mapRectToScene(QRectF(0, 0, placeholder->width(), placeholder->property("contentHeight").toReal()));
    EXPECT_TRUE(fieldBox.adjusted(-1, -1, 1, 1).contains(textBox)) << textBox.bottom() << " " << fieldBox.bottom();
}
