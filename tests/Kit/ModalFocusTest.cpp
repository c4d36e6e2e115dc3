// The keyboard while a modal sheet or dialog is open: it goes to the sheet, never to the field
// behind it, also when that field takes the focus again meanwhile; a menu over the sheet keeps
// it; once the sheet closes, what had it before has it back.
#include "KitTestSupport.h"

#include "FindItem.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// A field behind, and one of each kind of modal popup over it. A sheet's fields begin with one
// that is hidden and one that is read only, neither of which can take typing.
const QByteArray modalScene = R"(
import QtQuick
import QtQuick.Controls
import Ondrava.Kit
Item {
    id: root
    readonly property var kitTheme: Theme
    property string open: ""
    function show(name) { open = name }
    TextField { objectName: "behind"; width: 300 }
    ClosableSheet {
        objectName: "sheet"
        isPresented: root.open === "sheet"
        onDismissRequested: root.open = ""
        content: root.open === "sheet" ? sheetBody : null
        Component {
            id: sheetBody
            SheetBody {
                title: "表单"
                Field { label: "hidden"; visible: false }
                TextField { objectName: "read-only"; readOnly: true; text: "只读" }
                PillButton { text: "按钮" }
                Field { label: "first" }
                Field { label: "second" }
                DateField { objectName: "date"; label: "日期"; placeholder: "选择" }
                PillButton {
                    objectName: "sheet-menu-button"
                    text: "更多"
                    onClicked: menu.popup()
                    Menu {
                        id: menu
                        objectName: "sheet-menu"
                        MenuItem { objectName: "menu-pick"; text: "选这个"; onTriggered: root.open = "picked" }
                    }
                }
            }
        }
    }
    ClosableSheet {
        objectName: "bare"
        isPresented: root.open === "bare"
        onDismissRequested: root.open = ""
        content: Component { Text { text: "没有输入框" } }
    }
    ClosableSheet {
        objectName: "pager"
        isPresented: root.open === "pager"
        onDismissRequested: root.open = ""
        content: Component {
            PhotoPager { objectName: "photo-pager"; names: ["a.jpg", "b.jpg", "c.jpg"]; onDismiss: root.open = "" }
        }
    }
    Popup {
        objectName: "popup"
        modal: true
        visible: root.open === "popup"
        onClosed: if (root.open === "popup") root.open = ""
        Column { TextField { objectName: "popup-field"; width: 200 } }
    }
    Dialog {
        objectName: "dialog"
        modal: true
        title: "对话框"
        width: 300
        visible: root.open === "dialog"
        contentItem: Column { TextField { objectName: "dialog-field"; width: 200 } }
    }
}
)";

class ModalFocusTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        s = std::make_unique<QmlScene>(modalScene, QSize(700, 700));
        ASSERT_TRUE(s->errors.isEmpty()) << s->errors.toStdString();
        s->window->requestActivate();
        ASSERT_TRUE(QTest::qWaitForWindowActive(s->window.get()));
        behind = s->find(QStringLiteral("behind"));
        ASSERT_TRUE(behind);
    }

    void show(const char *name)
    {
        QMetaObject::invokeMethod(s->root, "show", Q_ARG(QVariant, QString::fromLatin1(name)));
        s->settle();
    }
    void type(const QString &text)
    {
        for (const QChar c : text) {
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QCoreApplication::sendEvent(s->window.get(), &press);
            QCoreApplication::sendEvent(s->window.get(), &release);
        }
        s->settle();
    }
    // The text of a kit field by its label, or of a text field by its name.
    QString textOf(const QString &name) const
    {
        if (QQuickItem *box = s->find(QStringLiteral("field-") + name))
            return box->parentItem()->property("text").toString();
        QQuickItem *item = s->find(name);
        return item ? item->property("text").toString() : QString();
    }
    QQuickItem *focused() const { return s->window->activeFocusItem(); }

    void TearDown() override
    {
        s.reset();
        EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join(u'\n').toStdString();
        OndravaTest::TearDown();
    }

    WarningCollector warnings;
    std::unique_ptr<QmlScene> s;
    QQuickItem *behind = nullptr;
};

} // namespace

// Every kind of modal popup takes the keys from the field behind as it opens: its first field
// that takes typing gets them, a popup without one keeps them itself; closed, it gives them back.
TEST_F(ModalFocusTest, APopupTakesTheKeysAndGivesThemBack)
{
    const struct
    {
        const char *popup;
        QString field;      // the one that takes what is typed; empty: none
    } cases[] = {
        {"sheet", QStringLiteral("first")},
        {"bare", QString()},
        {"pager", QString()},
        {"popup", QStringLiteral("popup-field")},
        {"dialog", QStringLiteral("dialog-field")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.popup);
        behind->forceActiveFocus();
        show(c.popup);
        type(QStringLiteral("hunter2"));
        EXPECT_EQ(behind->property("text").toString(), QString());
        if (!c.field.isEmpty()) {
            EXPECT_EQ(textOf(c.field), QStringLiteral("hunter2"));
        }
        EXPECT_EQ(textOf(QStringLiteral("second")), QString());
        show("");
        EXPECT_EQ(focused(), behind);
    }
}

// The field behind taking the focus while a sheet is open (as the chat's composer does when the
// chat column comes up) gets none of the keys: they stay with the sheet.
TEST_F(ModalFocusTest, AFieldBehindCannotTakeTheKeysBack)
{
    behind->forceActiveFocus();
    show("sheet");
    QQuickItem *second = s->find(QStringLiteral("field-second"));
    ASSERT_TRUE(second);
    auto *secondInput = second->parentItem()->property("input").value<QQuickItem *>();
    ASSERT_TRUE(secondInput);
    secondInput->forceActiveFocus();
    behind->forceActiveFocus();
    s->settle();
    type(QStringLiteral("abc"));
    EXPECT_EQ(behind->property("text").toString(), QString());
    EXPECT_EQ(textOf(QStringLiteral("first")) + textOf(QStringLiteral("second")), QStringLiteral("abc"));
}

// A sheet over a sheet (a date field's picker) has the keys while it is open and hands them back
// to the first sheet's field when it closes; a menu opened over a sheet has them while it is open.
TEST_F(ModalFocusTest, ASheetOverASheetAndAMenuOverASheet)
{
    behind->forceActiveFocus();
    show("sheet");
    QQuickItem *date = s->find(QStringLiteral("date"));
    ASSERT_TRUE(date);
    QQuickItem *first = focused();
    ASSERT_TRUE(first);
    QMetaObject::invokeMethod(date, "openPicker");
    s->settle();
    ASSERT_NE(focused(), first);
    type(QStringLiteral("x"));
    EXPECT_EQ(textOf(QStringLiteral("first")), QString());
    QTest::keyClick(s->window.get(), Qt::Key_Escape);
    s->settle();
    EXPECT_EQ(focused(), first);
    EXPECT_TRUE(s->shown(QStringLiteral("field-first")));

    ASSERT_TRUE(s->click(QStringLiteral("sheet-menu-button")));
    ASSERT_TRUE(s->shown(QStringLiteral("menu-pick")));
    s->settle(100);
    QTest::keyClick(s->window.get(), Qt::Key_Down);
    QTest::keyClick(s->window.get(), Qt::Key_Return);
    s->settle();
    EXPECT_EQ(s->root->property("open").toString(), QStringLiteral("picked"));
    EXPECT_EQ(behind->property("text").toString(), QString());
}

// Content that asks for the keys itself has them once its sheet does: the photo pager's arrows
// page through the photos.
TEST_F(ModalFocusTest, ContentThatAsksForTheKeysGetsThem)
{
    behind->forceActiveFocus();
    show("pager");
    QQuickItem *pager = s->find(QStringLiteral("photo-pager"));
    ASSERT_TRUE(pager);
    QTest::keyClick(s->window.get(), Qt::Key_Right);
    QTest::keyClick(s->window.get(), Qt::Key_Right);
    s->settle();
    EXPECT_EQ(pager->property("index").toInt(), 2);
    QTest::keyClick(s->window.get(), Qt::Key_Escape);
    s->settle();
    EXPECT_EQ(s->root->property("open").toString(), QString());
    EXPECT_EQ(focused(), behind);
}
