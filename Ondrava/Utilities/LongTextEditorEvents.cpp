/*
 * Maps Qt's keyboard, input method, mouse, wheel, focus and resize events onto the editor's caret
 * moves, edits and scrolling. A key can first arrive as a ShortcutOverride, where handlesKey
 * decides whether to claim it ahead of shortcuts, and then as a press, which keyPressEvent carries
 * out or ignores. Text still being composed stays in m_preedit, outside the document, until the
 * input method commits it. The mouse handlers share m_dragging, and m_preferredX carries the
 * column from one vertical move to the next.
 */
#include "LongTextEditor.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>

#include <algorithm>

namespace {

// Backspace is a standard key only on some keyboard schemes.
bool plainBackspace(const QKeyEvent *event)
{
    // Shift and keypad are masked out, so Shift+Backspace counts as well. With Control or Alt held
    // it does not, which leaves such combinations to the standard key matches.
    return event->key() == Qt::Key_Backspace
        && (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

} // namespace

bool LongTextEditor::handlesKey(QKeyEvent *event) const
{
    static const QKeySequence::StandardKey editingKeys[] = {
        QKeySequence::Cut, QKeySequence::Paste, QKeySequence::Undo, QKeySequence::Redo, QKeySequence::Delete,
        QKeySequence::Backspace, QKeySequence::DeleteStartOfWord, QKeySequence::DeleteEndOfWord,
        QKeySequence::InsertParagraphSeparator, QKeySequence::InsertLineSeparator};
    static const QKeySequence::StandardKey keys[] = {
        QKeySequence::Copy, QKeySequence::SelectAll, QKeySequence::MoveToNextChar, QKeySequence::MoveToPreviousChar,
        QKeySequence::MoveToNextWord, QKeySequence::MoveToPreviousWord, QKeySequence::MoveToNextLine,
        QKeySequence::MoveToPreviousLine, QKeySequence::MoveToNextPage, QKeySequence::MoveToPreviousPage,
        QKeySequence::MoveToStartOfLine, QKeySequence::MoveToEndOfLine, QKeySequence::MoveToStartOfDocument,
        QKeySequence::MoveToEndOfDocument, QKeySequence::SelectNextChar, QKeySequence::SelectPreviousChar,
        QKeySequence::SelectNextWord, QKeySequence::SelectPreviousWord, QKeySequence::SelectNextLine,
        QKeySequence::SelectPreviousLine, QKeySequence::SelectNextPage, QKeySequence::SelectPreviousPage,
        QKeySequence::SelectStartOfLine, QKeySequence::SelectEndOfLine, QKeySequence::SelectStartOfDocument,
        QKeySequence::SelectEndOfDocument};
    for (const auto key : keys) {
        if (event->matches(key))
            return true;
    }
    // Read-only text leaves editing keys to the application's shortcuts.
    if (m_readOnly)
        return false;
    for (const auto key : editingKeys) {
        if (event->matches(key))
            return true;
    }
    if (plainBackspace(event))
        return true;
    const Qt::KeyboardModifiers modifiers = event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier);
    // Qt's key codes for characters lie below Key_Escape and those for function and navigation
    // keys from there up. This therefore claims plain typing, with or without Shift, but not
    // Control or Alt combinations.
    return modifiers == Qt::NoModifier && event->key() < Qt::Key_Escape && !event->text().isEmpty();
}

bool LongTextEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handlesKey(key)) {
            // Accepting the override makes Qt deliver the key as an ordinary press instead of
            // firing a matching shortcut, so typing a letter is not taken by a one-letter
            // shortcut.
            key->accept();
            return true;
        }
    }
    return QQuickPaintedItem::event(event);
}

void LongTextEditor::keyPressEvent(QKeyEvent *event)
{
    const auto is = [event](QKeySequence::StandardKey key) { return event->matches(key); };
    const bool editable = !m_readOnly;
    // Accepted up front; the branches that find nothing to do call ignore, which lets the key
    // travel on to a parent item.
    event->accept();
    if (is(QKeySequence::Copy)) {
        copy();
    } else if (is(QKeySequence::Cut)) {
        cut();
    } else if (is(QKeySequence::Paste)) {
        paste();
    } else if (is(QKeySequence::Undo)) {
        if (editable)
            undo();
    } else if (is(QKeySequence::Redo)) {
        if (editable)
            redo();
    } else if (is(QKeySequence::SelectAll)) {
        selectAll();
    } else if (is(QKeySequence::MoveToNextLine) || is(QKeySequence::SelectNextLine)) {
        // The vertical moves are handled ahead of the branch that resets m_preferredX, so repeated
        // presses keep aiming at the same x.
        const int target = verticalTarget(1);
        setCursorAndAnchor(target, is(QKeySequence::SelectNextLine) ? m_anchor : target);
        ensureCursorVisible();
    } else if (is(QKeySequence::MoveToPreviousLine) || is(QKeySequence::SelectPreviousLine)) {
        const int target = verticalTarget(-1);
        setCursorAndAnchor(target, is(QKeySequence::SelectPreviousLine) ? m_anchor : target);
        ensureCursorVisible();
    } else if (is(QKeySequence::MoveToNextPage) || is(QKeySequence::SelectNextPage)
               || is(QKeySequence::MoveToPreviousPage) || is(QKeySequence::SelectPreviousPage)) {
        const bool down = is(QKeySequence::MoveToNextPage) || is(QKeySequence::SelectNextPage);
        // One row less than fits, so that a row of the old page stays in sight: a height of 200
        // with rows of 20 moves by 9. Very low items still move by one.
        const int rows = std::max(1, int(height() / m_rowHeight) - 1);
        const int target = verticalTarget(down ? rows : -rows);
        // The view scrolls by as many rows as the caret moves, which keeps the caret at about the
        // same height on screen. ensureCursorVisible then corrects for the ends of the text.
        setContentY(m_contentY + (down ? rows : -rows) * m_rowHeight);
        setCursorAndAnchor(target, is(QKeySequence::SelectNextPage) || is(QKeySequence::SelectPreviousPage) ? m_anchor : target);
        ensureCursorVisible();
    } else {
        m_preferredX = -1;
        const Row row = rowAt(rowOf(m_cursor));
        const Line &line = m_lines[size_t(row.line)];
        // The end of a wrapped row is also the start of the next, and rowOf counts it there. For a
        // row from 0 to 80 in a longer line the End key therefore goes to 79, or 78 if a surrogate
        // pair ends the row. The last row of a line uses its real end.
        const int rowEnd = row.end < line.start + line.length && row.end > row.start ? previousPosition(row.end) : row.end;
        const int selStart = selectionStart();
        const int selEnd = selectionEnd();
        // With a selection from 3 to 8, Right goes to 8 and Left to 3 without a further step. The
        // deleting keys remove just the selection, as otherEdit, so it stays an undo step of its
        // own; without a selection they use deletingEdit, which can merge with its neighbours.
        const bool selected = selStart != selEnd;
        if (is(QKeySequence::MoveToNextChar))
            moveCursor(selected ? selEnd : nextPosition(m_cursor), false);
        else if (is(QKeySequence::MoveToPreviousChar))
            moveCursor(selected ? selStart : previousPosition(m_cursor), false);
        else if (is(QKeySequence::SelectNextChar))
            moveCursor(nextPosition(m_cursor), true);
        else if (is(QKeySequence::SelectPreviousChar))
            moveCursor(previousPosition(m_cursor), true);
        else if (is(QKeySequence::MoveToNextWord) || is(QKeySequence::SelectNextWord))
            moveCursor(nextWord(m_cursor), is(QKeySequence::SelectNextWord));
        else if (is(QKeySequence::MoveToPreviousWord) || is(QKeySequence::SelectPreviousWord))
            moveCursor(previousWord(m_cursor), is(QKeySequence::SelectPreviousWord));
        else if (is(QKeySequence::MoveToStartOfLine) || is(QKeySequence::SelectStartOfLine))
            moveCursor(row.start, is(QKeySequence::SelectStartOfLine));
        else if (is(QKeySequence::MoveToEndOfLine) || is(QKeySequence::SelectEndOfLine))
            moveCursor(rowEnd, is(QKeySequence::SelectEndOfLine));
        else if (is(QKeySequence::MoveToStartOfDocument) || is(QKeySequence::SelectStartOfDocument))
            moveCursor(0, is(QKeySequence::SelectStartOfDocument));
        else if (is(QKeySequence::MoveToEndOfDocument) || is(QKeySequence::SelectEndOfDocument))
            moveCursor(length(), is(QKeySequence::SelectEndOfDocument));
        else if (!editable)
            event->ignore();
        else if (is(QKeySequence::Backspace) || plainBackspace(event))
            selected ? replaceSelection(QString(), otherEdit)
                     : replace(previousPosition(m_cursor), m_cursor, QString(), deletingEdit);
        else if (is(QKeySequence::Delete))
            selected ? replaceSelection(QString(), otherEdit)
                     : replace(m_cursor, nextPosition(m_cursor), QString(), deletingEdit);
        else if (is(QKeySequence::DeleteStartOfWord))
            selected ? replaceSelection(QString(), otherEdit)
                     : replace(previousWord(m_cursor), m_cursor, QString(), deletingEdit);
        else if (is(QKeySequence::DeleteEndOfWord))
            selected ? replaceSelection(QString(), otherEdit)
                     : replace(m_cursor, nextWord(m_cursor), QString(), deletingEdit);
        else if (is(QKeySequence::InsertParagraphSeparator) || is(QKeySequence::InsertLineSeparator))
            replaceSelection(QStringLiteral("\n"), typingEdit);
        else if (event->key() == Qt::Key_Tab && event->modifiers() == Qt::NoModifier)
            replaceSelection(QStringLiteral("\t"), typingEdit);
        else {
            const QString text = event->text();
            const Qt::KeyboardModifiers modifiers = event->modifiers();
            // Control or Meta marks a command, but Control with Alt does not, because Windows
            // reports AltGr that way and AltGr types characters on many layouts.
            const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
                && !(modifiers & Qt::AltModifier && modifiers & Qt::ControlModifier);
            // The test for empty text is needed because all_of is true for an empty range. Control
            // codes and 0x7F are refused, so a key such as Escape reaches the ignore below.
            const bool printable = !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
                return c.unicode() >= 0x20 && c.unicode() != 0x7F;
            });
            if (printable && !command)
                replaceSelection(text, typingEdit);
            else
                event->ignore();
        }
    }
}

void LongTextEditor::inputMethodEvent(QInputMethodEvent *event)
{
    if (m_readOnly) {
        event->ignore();
        return;
    }
    // The commit goes in before the new preedit is stored, since the preedit belongs at the caret
    // as the commit leaves it. A replacement length with no commit text is a plain deletion.
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        int start = selectionStart();
        int end = selectionEnd();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            // replacementStart counts from the caret: with the caret at 10, a start of -3 and a
            // length of 3 replace 7 to 10. Clamping keeps a request that reaches past the text
            // within it.
            start = std::clamp(m_cursor + event->replacementStart(), 0, length());
            end = std::clamp(start + event->replacementLength(), 0, length());
        }
        replace(start, end, event->commitString(), typingEdit);
    }
    const QString preedit = event->preeditString();
    // Composing over a selection deletes it at once, as its own undo step. After a commit the
    // selection is already collapsed, so this does nothing.
    if (!preedit.isEmpty() && selectionStart() != selectionEnd())
        replaceSelection(QString(), otherEdit);
    // An empty preedit also lands here and ends the composition on screen.
    m_preedit = preedit;
    // The caret sits after the composed text unless a Cursor attribute places it elsewhere.
    m_preeditCursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(attribute.start, 0, int(preedit.size()));
    }
    restartBlink();
    // Needed even if replace has already announced the caret, because the cursor rectangle
    // includes m_preeditCursor, which has only now been set.
    announceCursor();
    update();
    event->accept();
}

QVariant LongTextEditor::inputMethodQuery(Qt::InputMethodQuery query) const
{
    switch (query) {
    case Qt::ImEnabled:
        return !m_readOnly;
    case Qt::ImReadOnly:
        return m_readOnly;
    case Qt::ImHints:
        return int(Qt::ImhMultiLine | Qt::ImhNoAutoUppercase);
    case Qt::ImFont:
        return m_font;
    case Qt::ImCursorRectangle:
        return positionToRectangle(m_cursor);
    case Qt::ImAnchorRectangle:
        return positionToRectangle(m_anchor);
    case Qt::ImAbsolutePosition:
        return m_cursor;
    case Qt::ImCursorPosition:
        // Relative to the start of the surrounding text, unlike ImAbsolutePosition, which counts
        // from the start of the document. The position, anchor and text queries must use the same
        // window to agree.
        return m_cursor - surrounding().first;
    case Qt::ImAnchorPosition: {
        const auto [start, end] = surrounding();
        // The anchor may lie outside the window. With a window from 1488 to 2512, an anchor at 100
        // is reported as 0.
        return std::clamp(m_anchor, start, end) - start;
    }
    case Qt::ImSurroundingText: {
        const auto [start, end] = surrounding();
        return m_text.mid(start, end - start);
    }
    case Qt::ImTextBeforeCursor: {
        const int start = surrounding().first;
        return m_text.mid(start, m_cursor - start);
    }
    case Qt::ImTextAfterCursor: {
        const int end = surrounding().second;
        return m_text.mid(m_cursor, end - m_cursor);
    }
    case Qt::ImCurrentSelection:
        return selectedText();
    default:
        return QQuickPaintedItem::inputMethodQuery(query);
    }
}

void LongTextEditor::mousePressEvent(QMouseEvent *event)
{
    if (!hasActiveFocus())
        forceActiveFocus(Qt::MouseFocusReason);
    // Commits the composition while the caret is still where it was typed; after the move it would
    // land at the clicked place. The click is turned into a position only afterwards, so it refers
    // to the text including the commit.
    if (!m_preedit.isEmpty())
        QGuiApplication::inputMethod()->commit();
    m_preferredX = -1;
    m_dragging = true;
    // Stops an ancestor such as a Flickable from taking over the drag; the release handler gives
    // this up again.
    setKeepMouseGrab(true);
    // Shift keeps the anchor, so a shifted click extends the selection.
    moveCursor(positionAt(event->position().x(), event->position().y()), event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void LongTextEditor::dragTo(const QPointF &point)
{
    // Dragging past an edge scrolls a row at a time.
    if (point.y() < 0)
        setContentY(m_contentY - m_rowHeight);
    else if (point.y() > height())
        setContentY(m_contentY + m_rowHeight);
    // The pointer is brought back into view after the scroll, so the caret lands on the edge row
    // just revealed. The inner max keeps the clamp's bounds in order when the item has no height.
    const qreal y = std::clamp<qreal>(point.y(), 0, std::max<qreal>(0, height() - 1));
    m_preferredX = -1;
    setCursorAndAnchor(positionAt(point.x(), y), m_anchor);
}

void LongTextEditor::mouseMoveEvent(QMouseEvent *event)
{
    if (m_dragging)
        dragTo(event->position());
    event->accept();
}

void LongTextEditor::mouseReleaseEvent(QMouseEvent *event)
{
    m_dragging = false;
    setKeepMouseGrab(false);
    event->accept();
}

void LongTextEditor::mouseDoubleClickEvent(QMouseEvent *event)
{
    selectWordAt(positionAt(event->position().x(), event->position().y()));
    // Ends the drag that a press began, so that a small movement before the release does not
    // replace the word selection.
    m_dragging = false;
    event->accept();
}

void LongTextEditor::wheelEvent(QWheelEvent *event)
{
    // Pixel deltas are used as they are when present. Otherwise 120 units, one notch on a common
    // wheel, scroll three rows: 60 pixels with rows of 20. A positive delta moves towards the
    // start of the text.
    const qreal delta = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                      : event->angleDelta().y() / 120.0 * 3 * m_rowHeight;
    const qreal before = m_contentY;
    setContentY(m_contentY - delta);
    // A wheel turn that moves nothing is passed on, so an outer view can scroll once this one
    // reaches its limit. One is added to both sides because qFuzzyCompare does not work well near
    // zero.
    event->setAccepted(!qFuzzyCompare(before + 1, m_contentY + 1));
}

void LongTextEditor::focusInEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusInEvent(event);
    restartBlink();
    update();
}

void LongTextEditor::focusOutEvent(QFocusEvent *event)
{
    QQuickPaintedItem::focusOutEvent(event);
    // No timer is needed without focus, since paint draws the caret only while the item has it.
    m_blink.stop();
    update();
}

void LongTextEditor::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    // Wrapping depends on the width alone, so the costly pass over the whole text is kept for a
    // changed wrap width. That pass sets the scroll position itself; a new height only has it
    // applied again.
    if (!qFuzzyCompare(wrapWidth(), m_wrapWidth))
        relayoutAll();
    else if (newGeometry.height() != oldGeometry.height())
        setContentY(m_contentY);
}
