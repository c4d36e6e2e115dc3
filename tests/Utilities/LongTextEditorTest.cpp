#include "FormatterModel.h"
#include "LongTextEditor.h"

#include "GuiGap.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QHash>
#include <QInputMethodEvent>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

namespace {

// Latin-1 keys one after another, as keyClicks does for widgets.
void typeInto(QWindow *window, const QString &text)
{
    for (const QChar c : text)
        QTest::keyClick(window, c.toLatin1());
}

QByteArray editorScene()
{
    return R"(
import QtQuick
import Ondrava.Utilities
Item {
    property alias editor: edit
    LongTextEditor {
        id: edit
        objectName: "edit"
        anchors.fill: parent
        padding: 10
        font.family: "monospace"
        font.pixelSize: 13
    }
})";
}

struct EditorScene
{
    OffscreenScene scene;
    LongTextEditor *editor = nullptr;

    explicit EditorScene(const QString &text, QSize size = QSize(400, 300))
        : scene(editorScene(), QUrl("qrc:/long-editor-test.qml"), {}, size)
    {
        editor = qobject_cast<LongTextEditor *>(scene.find("edit"));
        if (!editor)
            return;
        editor->setText(text);
        editor->forceActiveFocus();
    }
    void keys(const QString &text) { typeInto(scene.window.get(), text); }
    void key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        QTest::keyClick(scene.window.get(), key, modifiers);
    }
    QPoint pointOf(int position) const
    {
        return editor->mapToScene(editor->positionToRectangle(position).center()).toPoint();
    }
};

// Every row of the wrapped layout, as the positions where rows start: an editor that was
// edited must lay out exactly as one that got the final text at once.
QList<int> rowStarts(LongTextEditor *editor)
{
    QList<int> starts;
    int last = -1;
    for (int position = 0; position <= editor->length(); ++position) {
        const int row = int(std::lround(editor->positionToRectangle(position).y() + editor->contentY()));
        if (row != last)
            starts << position;
        last = row;
    }
    return starts;
}

TEST(LongTextEditor, EditsInPlaceLayOutAsAFreshLayoutWould)
{
    QString text;
    for (int i = 0; i < 60; ++i)
        text += QStringLiteral("{\"键\":%1,\"value\":\"some words here\"},").arg(i);
    text += QStringLiteral("\nshort\n\n") + QString(300, QLatin1Char('x')) + QStringLiteral("\t中文 tail");
    EditorScene edited(text);
    ASSERT_TRUE(edited.editor) << edited.scene.errors.toStdString();
    EXPECT_GT(edited.editor->rowCount(), 20); // the long line wraps

    // Insertions and removals at the start, middle and end of rows and lines, line feeds
    // added and taken away.
    const struct
    {
        int position;
        int removed;
        const char *inserted;
    } edits[] = {{0, 0, "["}, {50, 3, ""}, {120, 0, "\n"}, {121, 1, ""}, {200, 40, "短 句 words"},
                 {2000, 5, "\n\n"}, {5, 300, ""}, {0, 0, "a b c d e f g h i j k l m n o p q r s t u v w x y z"}};
    for (const auto &edit : edits) {
        const int position = std::min(edit.position, edited.editor->length());
        SCOPED_TRACE(position);
        edited.editor->remove(position, position + edit.removed);
        edited.editor->insert(position, QString::fromUtf8(edit.inserted));
        EditorScene fresh(edited.editor->text());
        EXPECT_EQ(edited.editor->rowCount(), fresh.editor->rowCount());
        EXPECT_EQ(rowStarts(edited.editor), rowStarts(fresh.editor));
    }
    // No row is wider than the editor, but for blanks hanging at its end.
    const QString final = edited.editor->text();
    for (int position = 1; position <= edited.editor->length(); ++position) {
        if (!final.at(position - 1).isSpace()) {
            ASSERT_LE(edited.editor->positionToRectangle(position).x(), edited.editor->width() - 10) << position;
        }
    }
}

TEST(LongTextEditor, TypesMovesSelectsAndUndoes)
{
    EditorScene s(QStringLiteral("hello world\nsecond line"));
    ASSERT_TRUE(s.editor) << s.scene.errors.toStdString();
    QSignalSpy changed(s.editor, &LongTextEditor::textChanged);
    s.editor->setCursorPosition(5);
    s.keys(QStringLiteral(", big"));
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello, big world\nsecond line"));
    EXPECT_EQ(changed.size(), 5);
    s.key(Qt::Key_Backspace);
    s.key(Qt::Key_End);
    s.key(Qt::Key_Return);
    s.keys(QStringLiteral("x"));
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello, bi world\nx\nsecond line"));
    s.key(Qt::Key_Down);
    s.key(Qt::Key_Home);
    s.key(Qt::Key_Right, Qt::ShiftModifier | Qt::ControlModifier);
    EXPECT_EQ(s.editor->selectedText(), QStringLiteral("second "));
    s.key(Qt::Key_Delete);
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello, bi world\nx\nline"));

    // Undo takes back the deletion, the line feed and the typed run, then the backspace.
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello, bi world\nx\nsecond line"));
    s.key(Qt::Key_Z, Qt::ControlModifier);
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello, bi world\nsecond line"));
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello, big world\nsecond line"));
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello world\nsecond line"));
    EXPECT_FALSE(s.editor->canUndo());
    s.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.editor->text(), QStringLiteral("hello, big world\nsecond line"));

    // Copy, cut and paste through the clipboard, line ends of other systems made line feeds.
    s.key(Qt::Key_A, Qt::ControlModifier);
    s.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s.editor->text());
    QGuiApplication::clipboard()->setText(QStringLiteral("a\r\nb\rc"));
    s.key(Qt::Key_V, Qt::ControlModifier);
    EXPECT_EQ(s.editor->text(), QStringLiteral("a\nb\nc"));
    s.key(Qt::Key_Left, Qt::ShiftModifier);
    s.key(Qt::Key_X, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QStringLiteral("c"));
    EXPECT_EQ(s.editor->text(), QStringLiteral("a\nb\n"));

    // A character outside the basic plane is one step of the caret and one deletion.
    s.editor->setText(QStringLiteral("a😀b"));
    s.editor->setCursorPosition(1);
    s.key(Qt::Key_Right);
    EXPECT_EQ(s.editor->cursorPosition(), 3);
    s.key(Qt::Key_Backspace);
    EXPECT_EQ(s.editor->text(), QStringLiteral("ab"));
}

TEST(LongTextEditor, MouseAndInputMethod)
{
    EditorScene s(QStringLiteral("alpha beta gamma\ndelta"));
    ASSERT_TRUE(s.editor) << s.scene.errors.toStdString();
    QTest::mouseClick(s.scene.window.get(), Qt::LeftButton, {}, s.pointOf(8));
    EXPECT_EQ(s.editor->cursorPosition(), 8);
    QTest::mouseClick(s.scene.window.get(), Qt::LeftButton, Qt::ShiftModifier, s.pointOf(20));
    EXPECT_EQ(s.editor->selectedText(), QStringLiteral("ta gamma\ndel"));
    QTest::mouseDClick(s.scene.window.get(), Qt::LeftButton, {}, s.pointOf(12));
    EXPECT_EQ(s.editor->selectedText(), QStringLiteral("gamma"));

    // A composition shows in place and only its committed text enters the document.
    s.editor->setCursorPosition(0);
    QInputMethodEvent composing(QStringLiteral("ni"), {});
    QCoreApplication::sendEvent(s.editor, &composing);
    EXPECT_EQ(s.editor->text(), QStringLiteral("alpha beta gamma\ndelta"));
    EXPECT_GT(s.editor->inputMethodQuery(Qt::ImCursorRectangle).toRectF().x(), s.editor->positionToRectangle(1).x());
    QInputMethodEvent commit;
    commit.setCommitString(QStringLiteral("你"));
    QCoreApplication::sendEvent(s.editor, &commit);
    EXPECT_EQ(s.editor->text(), QStringLiteral("你alpha beta gamma\ndelta"));
    EXPECT_EQ(s.editor->inputMethodQuery(Qt::ImSurroundingText).toString(), QStringLiteral("你alpha beta gamma"));
    EXPECT_EQ(s.editor->inputMethodQuery(Qt::ImCursorPosition).toInt(), 1);

    // Read-only text is selected and copied, never changed; keys it leaves go to the parent.
    s.editor->setReadOnly(true);
    s.keys(QStringLiteral("zz"));
    s.key(Qt::Key_Backspace);
    EXPECT_EQ(s.editor->text(), QStringLiteral("你alpha beta gamma\ndelta"));
    EXPECT_FALSE(s.editor->inputMethodQuery(Qt::ImEnabled).toBool());
    s.key(Qt::Key_A, Qt::ControlModifier);
    s.key(Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(QGuiApplication::clipboard()->text(), s.editor->text());
}

// Edits move the caret and the selection themselves; views bound to them must hear of it.
TEST(LongTextEditor, EditsTellTheCaretAndSelectionTheyMove)
{
    EditorScene s(QStringLiteral("hello world"));
    ASSERT_TRUE(s.editor) << s.scene.errors.toStdString();
    s.editor->setCursorPosition(5);
    QSignalSpy cursor(s.editor, &LongTextEditor::cursorPositionChanged);
    QSignalSpy selection(s.editor, &LongTextEditor::selectionChanged);
    s.keys(QStringLiteral("!"));
    EXPECT_EQ(cursor.size(), 1);
    s.key(Qt::Key_Backspace);
    EXPECT_EQ(cursor.size(), 2);
    EXPECT_EQ(s.editor->cursorPosition(), 5);

    s.editor->select(0, 5);
    cursor.clear();
    selection.clear();
    s.key(Qt::Key_Delete);
    EXPECT_EQ(s.editor->text(), QStringLiteral(" world"));
    EXPECT_EQ(cursor.size(), 1);
    EXPECT_EQ(selection.size(), 1);
    // Undo brings the deleted text back selected, redo takes it away again.
    s.key(Qt::Key_Z, Qt::ControlModifier);
    EXPECT_EQ(s.editor->selectedText(), QStringLiteral("hello"));
    EXPECT_EQ(cursor.size(), 2);
    EXPECT_EQ(selection.size(), 2);
    s.key(Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    EXPECT_EQ(s.editor->cursorPosition(), 0);
    EXPECT_EQ(cursor.size(), 3);
    EXPECT_EQ(selection.size(), 3);
}

// A read-only text keeps copying and moving, and leaves editing keys to the application.
TEST(LongTextEditor, ReadOnlyTextLeavesEditingKeysToShortcuts)
{
    OffscreenScene scene(R"(
import QtQuick
import Ondrava.Utilities
Item {
    id: root
    property int taken: 0
    LongTextEditor {
        objectName: "edit"
        anchors.fill: parent
        text: "some text"
    }
    Shortcut {
        sequences: [StandardKey.Paste, StandardKey.Cut, StandardKey.Undo, StandardKey.Copy, "Backspace", "Delete", "Return", "Z"]
        onActivated: root.taken += 1
    }
})",
                         QUrl("qrc:/long-editor-shortcuts-test.qml"), {}, QSize(300, 200));
    auto *editor = qobject_cast<LongTextEditor *>(scene.find("edit"));
    ASSERT_TRUE(editor) << scene.errors.toStdString();
    editor->forceActiveFocus();
    const struct
    {
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
        bool editingKey;
    } keys[] = {{Qt::Key_V, Qt::ControlModifier, true}, {Qt::Key_X, Qt::ControlModifier, true},
                {Qt::Key_Z, Qt::ControlModifier, true},  {Qt::Key_Backspace, {}, true},
                {Qt::Key_Delete, {}, true},              {Qt::Key_Return, {}, true},
                {Qt::Key_Z, {}, true},                   {Qt::Key_C, Qt::ControlModifier, false}};
    for (const bool readOnly : {true, false}) {
        editor->setReadOnly(readOnly);
        for (const auto &key : keys) {
            SCOPED_TRACE(QKeySequence(key.key | key.modifiers).toString().toStdString() + (readOnly ? " read-only" : ""));
            const int before = scene.root->property("taken").toInt();
            QTest::keyClick(scene.window.get(), key.key, key.modifiers);
            EXPECT_EQ(scene.root->property("taken").toInt() - before, readOnly && key.editingKey ? 1 : 0);
        }
    }
}

// Keystrokes typed at `position` (counted from the end when negative), a frame apart: the
// most CPU time the GUI thread spent between two ticks meanwhile.
double typingBusyMs(EditorScene &s, int position, const QString &keys)
{
    s.scene.window->requestActivate();
    s.editor->forceActiveFocus();
    s.editor->setCursorPosition(position < 0 ? s.editor->length() + position : position);
    s.scene.settle();
    return worstGuiGaps([&] {
               for (const QChar c : keys) {
                   QTest::keyClick(s.scene.window.get(), c.toLatin1());
                   s.scene.settle(20);
               }
           })
        .busyMs;
}

// The reason for the editor: a keystroke into a megabyte on one line costs about as much as
// one into a text of a few screens (the kit's text area took seconds), near the line's end as
// near its start, where every row after the caret moves.
TEST(LongTextEditor, TypingIntoAMegabyteLineCostsWhatAShortTextDoes)
{
    const auto jsonLine = [](qsizetype size) {
        QString text = QStringLiteral("[");
        while (text.size() < size)
            text += QStringLiteral("{\"id\":12345,\"name\":\"项目\",\"ok\":true},");
        return text + QStringLiteral("0]");
    };
    EditorScene s(jsonLine(1024 * 1024), QSize(500, 600));
    ASSERT_TRUE(s.editor) << s.scene.errors.toStdString();
    EditorScene few(jsonLine(8 * 1024), QSize(500, 600));
    ASSERT_TRUE(few.editor) << few.scene.errors.toStdString();
    const QString keys = QStringLiteral(",1,1,1");
    QHash<int, QString> typed; // a stretched round types the keys again
    for (const int position : {-1, 1}) {
        SCOPED_TRACE(position);
        // The same keystrokes into the short text in the same run set the bar, so a loaded
        // machine raises both; a round it stretches is typed again (the cost this guards
        // against, seconds a keystroke, fails every round).
        double shortBusy = 0;
        double longBusy = 0;
        for (int round = 0; round < 3; ++round) {
            shortBusy = typingBusyMs(few, position, keys);
            longBusy = typingBusyMs(s, position, keys);
            typed[position] += keys;
            if (longBusy < 3 * shortBusy + 5)
                break;
        }
        EXPECT_LT(longBusy, 3 * shortBusy + 5) << "short text: " << shortBusy << " ms";
        if (position < 0) {
            EXPECT_GT(s.editor->contentY(), 0);
        }
    }
    EXPECT_TRUE(s.editor->text().startsWith(u'[' + typed[1] + u'{'));
    EXPECT_TRUE(s.editor->text().endsWith(u'0' + typed[-1] + u']'));
    // Rows reused past the edit lie where a fresh layout puts them.
    EditorScene fresh(s.editor->text(), QSize(500, 600));
    EXPECT_EQ(s.editor->rowCount(), fresh.editor->rowCount());
    EXPECT_EQ(s.editor->positionToRectangle(s.editor->length()).y() + s.editor->contentY(),
              fresh.editor->positionToRectangle(fresh.editor->length()).y() + fresh.editor->contentY());
}

QByteArray deskScene()
{
    return R"(
import QtQuick
import Ondrava.Utilities
Item {
    property alias desk: desk
    DeskEditor {
        id: desk
        objectName: "desk"
        anchors.fill: parent
        identifier: "desk-input"
    }
})";
}

TEST(DeskEditor, SwapsEditorsAtTheLimitsKeepingCaretAndFocus)
{
    WarningCollector warnings;
    OffscreenScene scene(deskScene(), QUrl("qrc:/desk-editor-test.qml"), {}, QSize(500, 400));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    QQuickItem *desk = scene.find("desk");
    desk->setProperty("text", QString(1995, QLatin1Char('a')));
    scene.settle();
    EXPECT_FALSE(desk->property("longText").toBool());
    QQuickItem *editor = scene.find("desk-input");
    ASSERT_TRUE(editor);
    EXPECT_FALSE(qobject_cast<LongTextEditor *>(editor));
    editor->forceActiveFocus();
    editor->setProperty("cursorPosition", 1995);

    // Typing past 2,000 characters on a line hands the text, caret and focus over.
    typeInto(scene.window.get(), QStringLiteral("bbbbbbbb"));
    scene.settle();
    auto *longEditor = qobject_cast<LongTextEditor *>(scene.find("desk-input"));
    ASSERT_TRUE(longEditor);
    EXPECT_TRUE(longEditor->hasActiveFocus());
    typeInto(scene.window.get(), QStringLiteral("cc"));
    EXPECT_EQ(desk->property("text").toString(), QString(1995, QLatin1Char('a')) + QStringLiteral("bbbbbbbbcc"));

    // Back under half the limit, the kit's editor returns; an outside text reaches either.
    desk->setProperty("text", QStringLiteral("{\"a\": 1}"));
    scene.settle();
    EXPECT_FALSE(qobject_cast<LongTextEditor *>(scene.find("desk-input")));
    EXPECT_EQ(scene.find("desk-input")->property("text").toString(), QStringLiteral("{\"a\": 1}"));
    desk->setProperty("text", QString(200000, QLatin1Char('\n')));
    scene.settle();
    ASSERT_TRUE(qobject_cast<LongTextEditor *>(scene.find("desk-input")));
    EXPECT_EQ(scene.find("desk-input")->property("length").toInt(), 200000);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

// A swap of editors must not cost the user an edit: what crossed a limit either way is
// undone in the editor that shows the result, and a selection survives an outside text.
TEST(DeskEditor, UndoReachesAcrossTheLimitsAndSelectionsSurviveASwap)
{
    WarningCollector warnings;
    OffscreenScene scene(deskScene(), QUrl("qrc:/desk-editor-undo-test.qml"), {}, QSize(500, 400));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    QQuickItem *desk = scene.find("desk");
    QWindow *window = scene.window.get();
    const QString longLine = QString(3000, QLatin1Char('a'));

    // Everything deleted in a long text: the long editor stays and undo brings the text back.
    desk->setProperty("text", longLine);
    scene.settle();
    auto *longEditor = qobject_cast<LongTextEditor *>(scene.find("desk-input"));
    ASSERT_TRUE(longEditor);
    longEditor->forceActiveFocus();
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Delete);
    scene.settle();
    EXPECT_EQ(desk->property("text").toString(), QString());
    ASSERT_EQ(scene.find("desk-input"), longEditor);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    scene.settle();
    EXPECT_EQ(desk->property("text").toString(), longLine);

    // A text from outside ends that history, and the kit's editor returns.
    desk->setProperty("text", QStringLiteral("{}"));
    scene.settle();
    QQuickItem *shortEditor = scene.find("desk-input");
    ASSERT_TRUE(shortEditor && !qobject_cast<LongTextEditor *>(shortEditor));

    // A long paste into the short editor is undone in the long editor it moves to; undone,
    // the text stays there, so that redo still works.
    shortEditor->forceActiveFocus();
    shortEditor->setProperty("cursorPosition", 1);
    QGuiApplication::clipboard()->setText(longLine);
    QTest::keyClick(window, Qt::Key_V, Qt::ControlModifier);
    scene.settle();
    longEditor = qobject_cast<LongTextEditor *>(scene.find("desk-input"));
    ASSERT_TRUE(longEditor);
    EXPECT_TRUE(longEditor->hasActiveFocus());
    EXPECT_EQ(longEditor->cursorPosition(), 3001);
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier);
    scene.settle();
    EXPECT_EQ(desk->property("text").toString(), QStringLiteral("{}"));
    QTest::keyClick(window, Qt::Key_Z, Qt::ControlModifier | Qt::ShiftModifier);
    scene.settle();
    EXPECT_EQ(desk->property("text").toString(), QStringLiteral("{") + longLine + QStringLiteral("}"));

    // A selection in the short editor is kept when an outside text moves it to the long one.
    desk->setProperty("text", QStringLiteral("hello world"));
    scene.settle();
    shortEditor = scene.find("desk-input");
    ASSERT_TRUE(shortEditor && !qobject_cast<LongTextEditor *>(shortEditor));
    shortEditor->forceActiveFocus();
    QMetaObject::invokeMethod(shortEditor, "select", Q_ARG(int, 0), Q_ARG(int, 5));
    desk->setProperty("text", QStringLiteral("hello world ") + longLine);
    scene.settle();
    longEditor = qobject_cast<LongTextEditor *>(scene.find("desk-input"));
    ASSERT_TRUE(longEditor);
    EXPECT_EQ(longEditor->selectedText(), QStringLiteral("hello"));
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST(DeskEditor, FormatterViewEditsALongInputThroughTheLongEditor)
{
    // Long enough for the long editor on both sides, short enough for a quick unoptimised render.
    QString text = QStringLiteral("[");
    while (text.size() < 120000)
        text += QStringLiteral("{\"id\":1,\"s\":\"text\"},");
    text += QStringLiteral("0]");
    FormatterModel model;
    model.setInput(text);
    model.render();
    WarningCollector warnings;
    OffscreenScene scene(R"(
import QtQuick
import Ondrava.Utilities
FormatterView {}
)",
                         QUrl("qrc:/formatter-long-test.qml"), {{"model", QVariant::fromValue<QObject *>(&model)}},
                         QSize(1100, 700));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    auto *input = qobject_cast<LongTextEditor *>(scene.find("formatter-input"));
    ASSERT_TRUE(input);
    QSignalSpy rendered(&model, &FormatterModel::rendered);
    for (int i = 0; i < 250 && model.working(); ++i)
        QTest::qWait(20);
    rendered.clear();
    input->forceActiveFocus();
    input->setCursorPosition(input->length() - 1);
    typeInto(scene.window.get(), QStringLiteral(",{"));
    EXPECT_TRUE(model.input().endsWith(QStringLiteral(",{]")));
    ASSERT_TRUE(rendered.wait(5000));
    // The broken input shows its error; mending it makes the result the output pane shows.
    ASSERT_TRUE(scene.find("formatter-error"));
    EXPECT_EQ(scene.find("formatter-error")->property("text").toString(), model.failureText());
    QTest::keyClick(scene.window.get(), Qt::Key_Backspace);
    QTest::keyClick(scene.window.get(), Qt::Key_Backspace);
    ASSERT_TRUE(rendered.wait(5000));
    EXPECT_FALSE(model.hasFailure());
    scene.settle();
    auto *output = qobject_cast<LongTextEditor *>(scene.find("formatter-output"));
    ASSERT_TRUE(output);
    EXPECT_EQ(output->text(), model.output());
    EXPECT_TRUE(output->readOnly());
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
