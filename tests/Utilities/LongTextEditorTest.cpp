#include "FormatterModel.h"
#include "LongTextEditor.h"

#include "GuiGap.h"
#include "QmlTestHelpers.h"
#include "TestEnvironment.h"

#include <QClipboard>
#include <QGuiApplication>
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
        if (!final.at(position - 1).isSpace())
            ASSERT_LE(edited.editor->positionToRectangle(position).x(), edited.editor->width() - 10) << position;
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

// The reason for the editor: a keystroke into a megabyte on one line costs about as much as
// one into a short line (the kit's text area took seconds).
TEST(LongTextEditor, TypingIntoAMegabyteLineStaysWithinAFewFrames)
{
    QString text = QStringLiteral("[");
    while (text.size() < 1024 * 1024)
        text += QStringLiteral("{\"id\":12345,\"name\":\"项目\",\"ok\":true},");
    text += QStringLiteral("0]");
    EditorScene s(text, QSize(500, 600));
    ASSERT_TRUE(s.editor) << s.scene.errors.toStdString();
    s.editor->setCursorPosition(s.editor->length() - 1);
    s.scene.settle();
    const GuiGaps gaps = worstGuiGaps([&] {
        for (const QChar c : QStringLiteral(",1,1,1")) {
            QTest::keyClick(s.scene.window.get(), c.toLatin1());
            s.scene.settle(20);
        }
    });
    EXPECT_TRUE(s.editor->text().endsWith(QStringLiteral("0,1,1,1]")));
    EXPECT_GT(s.editor->contentY(), 0);
    // Unoptimised test build: generous, still far below the whole-paragraph layout.
    EXPECT_LT(gaps.busyMs, 150);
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
