/*
 * Implements the editor's property setters, clipboard commands and undo history. Most setters
 * return early on an unchanged value, so bindings that write the same value back set off no
 * signals or relayout. Setting the whole text drops the history, while undo and redo move Edit
 * records between two stacks and apply them to the text in opposite directions. m_undoChars counts
 * the characters held by the undo stack alone, so each move between the stacks has to adjust it.
 */
#include "LongTextEditor.h"

#include "DesktopClipboard.h"

#include <QCursor>

#include <algorithm>

LongTextEditor::LongTextEditor(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemAcceptsInputMethod);
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton);
#if QT_CONFIG(cursor)
    setCursor(Qt::IBeamCursor);
#endif
    m_font.setPixelSize(13);
    // Measured before the layout, because rows are wrapped from character advances.
    measureFont();
    relayoutAll();
    connect(&m_blink, &QTimer::timeout, this, [this] {
        m_caretShown = !m_caretShown;
        update();
    });
}

LongTextEditor::~LongTextEditor() = default;

void LongTextEditor::setText(const QString &text)
{
    if (text == m_text)
        return;
    m_text = text;
    m_preedit.clear();
    // Read before the stacks are cleared, so that undoChanged goes out only if there was history
    // to lose.
    const bool hadUndo = canUndo() || canRedo();
    m_undo.clear();
    m_redo.clear();
    m_undoChars = 0;
    // An outside change keeps the caret and selection where they still fit.
    const int cursor = m_cursor;
    // The selection is derived from caret and anchor, so its old ends must be saved before those
    // are clamped. With caret 10, anchor 4 and a new text of 6 characters, the selection shrinks
    // from 4..10 to 4..6 and both signals are emitted.
    const int selStart = selectionStart();
    const int selEnd = selectionEnd();
    m_cursor = std::min(m_cursor, length());
    m_anchor = std::min(m_anchor, length());
    relayoutAll();
    emit textChanged();
    if (m_cursor != cursor)
        emit cursorPositionChanged();
    if (selectionStart() != selStart || selectionEnd() != selEnd)
        emit selectionChanged();
    announceCursor();
    if (hadUndo)
        emit undoChanged();
}

void LongTextEditor::setReadOnly(bool readOnly)
{
    if (readOnly == m_readOnly)
        return;
    m_readOnly = readOnly;
    emit readOnlyChanged();
    if (hasActiveFocus())
        updateInputMethod(Qt::ImEnabled);
    update();
}

void LongTextEditor::setFont(const QFont &font)
{
    if (font == m_font)
        return;
    m_font = font;
    measureFont();
    relayoutAll();
    emit fontChanged();
}

void LongTextEditor::setColor(const QColor &color)
{
    if (color == m_color)
        return;
    m_color = color;
    emit colorsChanged();
    update();
}

void LongTextEditor::setSelectionColor(const QColor &color)
{
    if (color == m_selectionColor)
        return;
    m_selectionColor = color;
    emit colorsChanged();
    update();
}

void LongTextEditor::setSelectedTextColor(const QColor &color)
{
    if (color == m_selectedTextColor)
        return;
    m_selectedTextColor = color;
    emit colorsChanged();
    update();
}

void LongTextEditor::setPadding(qreal padding)
{
    if (qFuzzyCompare(padding, m_padding))
        return;
    m_padding = padding;
    relayoutAll();
    emit paddingChanged();
}

void LongTextEditor::setCursorPosition(int position)
{
    m_preferredX = -1;
    setCursorAndAnchor(position, position);
    ensureCursorVisible();
}

QString LongTextEditor::selectedText() const
{
    return m_text.mid(selectionStart(), selectionEnd() - selectionStart());
}

void LongTextEditor::setContentY(qreal y)
{
    const qreal most = std::max<qreal>(0, contentHeight() - height());
    // Text shorter than the item gives a range of 0..0. With a content height of 500 and a height
    // of 200, a request for 350 ends at 300.
    y = std::clamp<qreal>(y, 0, most);
    // qFuzzyCompare is relative and hardly tolerates any difference from 0, hence the 1 added to
    // both sides.
    if (qFuzzyCompare(y + 1, m_contentY + 1))
        return;
    m_contentY = y;
    emit contentYChanged();
    // Scrolling moves the caret within the item although its text position is unchanged.
    if (hasActiveFocus())
        updateInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle);
    update();
}

qreal LongTextEditor::contentHeight() const
{
    return rowCount() * m_rowHeight + 2 * m_padding;
}

void LongTextEditor::select(int start, int end)
{
    m_preferredX = -1;
    // The end becomes the caret and the start the anchor, so select(8, 3) selects 3..8 with the
    // caret at 3.
    setCursorAndAnchor(end, start);
    ensureCursorVisible();
}

void LongTextEditor::selectAll()
{
    m_preferredX = -1;
    setCursorAndAnchor(length(), 0);
}

void LongTextEditor::copy() const
{
    if (selectionStart() == selectionEnd())
        return;
    DesktopClipboard::setText(selectedText());
}

void LongTextEditor::cut()
{
    if (m_readOnly || selectionStart() == selectionEnd())
        return;
    // Must come before the replacement, which takes the selected text away.
    copy();
    replaceSelection(QString(), otherEdit);
}

void LongTextEditor::paste()
{
    if (m_readOnly)
        return;
    QString text = DesktopClipboard::text();
    if (text.isEmpty())
        return;
    // Pairs go first; otherwise the next step would turn each "\r\n" into two line feeds.
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    replaceSelection(text, otherEdit);
}

void LongTextEditor::undo()
{
    if (m_undo.empty())
        return;
    Edit edit = std::move(m_undo.back());
    m_undo.pop_back();
    m_undoChars -= edit.removed.size() + edit.inserted.size();
    // Swaps the inserted text for the removed one. If "cat" at 5 had become "do", this takes out 2
    // characters at 5 and puts 3 back.
    applyEditAndPlaceCaret(edit.position, int(edit.inserted.size()), edit.removed, edit.cursorBefore, edit.anchorBefore);
    // A record that is later redone returns as a plain edit, no longer as typing or deleting.
    edit.kind = otherEdit;
    m_redo.push_back(std::move(edit));
    emit undoChanged();
    emit textEdited();
}

void LongTextEditor::redo()
{
    if (m_redo.empty())
        return;
    Edit edit = std::move(m_redo.back());
    m_redo.pop_back();
    // Redo leaves the caret behind the inserted text with nothing selected.
    const int after = edit.position + int(edit.inserted.size());
    applyEditAndPlaceCaret(edit.position, int(edit.removed.size()), edit.inserted, after, after);
    m_undoChars += edit.removed.size() + edit.inserted.size();
    m_undo.push_back(std::move(edit));
    emit undoChanged();
    emit textEdited();
}

// Finds the changed middle by trimming the common start and end. The text already holds the
// change, so it is only recorded, not applied.
void LongTextEditor::recordEditFrom(const QString &before)
{
    if (m_readOnly || before == m_text)
        return;
    const qsizetype most = std::min(before.size(), m_text.size());
    qsizetype prefix = 0;
    while (prefix < most && before.at(prefix) == m_text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
    // The bound keeps the suffix from overlapping the prefix. From "aa" to "aaa" the prefix is 2
    // and the suffix 0, which records one "a" inserted at 2.
    while (suffix < most - prefix && before.at(before.size() - 1 - suffix) == m_text.at(m_text.size() - 1 - suffix))
        ++suffix;
    // Never split a surrogate pair between the kept and the changed text.
    if (prefix > 0 && m_text.at(prefix - 1).isHighSurrogate())
        --prefix;
    if (suffix > 0 && m_text.at(m_text.size() - suffix).isLowSurrogate())
        --suffix;
    Edit edit;
    edit.position = int(prefix);
    edit.removed = before.mid(prefix, before.size() - prefix - suffix);
    edit.inserted = m_text.mid(prefix, m_text.size() - prefix - suffix);
    // Undone, the replaced text comes back selected, as after a paste over a selection.
    edit.anchorBefore = edit.position;
    edit.cursorBefore = edit.position + int(edit.removed.size());
    m_undoChars += edit.removed.size() + edit.inserted.size();
    m_undo.push_back(std::move(edit));
    capUndo();
    // Redo records hold positions in a text that this edit has replaced.
    m_redo.clear();
    emit undoChanged();
}

void LongTextEditor::insert(int position, const QString &text)
{
    position = std::clamp(position, 0, length());
    replace(position, position, text, otherEdit);
}

void LongTextEditor::remove(int start, int end)
{
    start = std::clamp(start, 0, length());
    end = std::clamp(end, 0, length());
    // Accepts the ends in either order: remove(9, 4) on 6 characters clamps to 6 and 4 and removes
    // 4..6.
    replace(std::min(start, end), std::max(start, end), QString(), otherEdit);
}
