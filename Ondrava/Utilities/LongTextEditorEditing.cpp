/*
 * Turns text changes and caret moves into consistent editor state: the text, its table of lines
 * with their row breaks, the caret and anchor, and the undo history. An edit enters through
 * replace, which records it for undo; applyEdit then changes the text and rewraps the lines it
 * touched, and placeCaret sets the caret and sends the signals. Positions are UTF-16 offsets into
 * m_text, while breaks are offsets from their line's start. The other methods work out targets for
 * character, word and row moves and the window of text shown to input methods.
 */
#include "LongTextEditor.h"

#include <QGuiApplication>
#include <QInputMethod>
#include <QStyleHints>

#include <algorithm>

namespace {

constexpr size_t maxUndoEdits = 1000;
// Counts the UTF-16 units removed and inserted together, so the cap is 64 MiB of text at two bytes
// a unit.
constexpr qsizetype maxUndoUnits = 32 * 1024 * 1024;
// Input methods see this much of the caret's line on either side.
constexpr int surroundingUnits = 512;

// Marks count so that a letter and its combining accent stay in one word. Halves of a surrogate
// pair do not, so word moves pass them along with punctuation.
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

bool isBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

void LongTextEditor::applyEdit(int position, int removeCount, const QString &insert)
{
    const int end = position + removeCount;
    // Both lookups must come before m_text and m_lines change, because position and end are
    // offsets into the old text.
    const int firstLine = lineAt(position);
    const int lastLine = lineAt(end);
    Line &first = m_lines[size_t(firstLine)];
    // Rows of the first line before the edit stay; the row before the edited one is wrapped
    // again, since its break may move onto the edited text.
    const int editRow = int(std::upper_bound(first.breaks.begin(), first.breaks.end(), position - first.start)
                            - first.breaks.begin());
    const int regionStart = first.start;
    const int delta = int(insert.size()) - removeCount;
    // The end of the last touched line, in new offsets: a line that ended at 50 ends at 47 once 4
    // units are replaced by 1. Its own line feed lies outside the region.
    const int regionEnd = m_lines[size_t(lastLine)].start + m_lines[size_t(lastLine)].length + delta;
    const int rowsBefore = rowCount();
    m_text.replace(position, removeCount, insert);

    std::vector<Line> fresh;
    for (int start = regionStart;;) {
        const qsizetype feed = m_text.indexOf(QLatin1Char('\n'), start);
        Line line;
        line.start = start;
        if (feed < 0 || feed >= regionEnd) {
            line.length = regionEnd - start;
            fresh.push_back(std::move(line));
            break;
        }
        line.length = int(feed) - start;
        fresh.push_back(std::move(line));
        start = int(feed) + 1;
    }
    const int fromRow = std::max(0, editRow - 1);
    if (fresh.size() == 1 && firstLine == lastLine) {
        // An edit inside one line (typing): the old rows after it are reused where they line up.
        const std::vector<int> old = std::move(first.breaks);
        // Say the old breaks are 100, 200 and 300 and one character is typed at offset 210:
        // editRow is 2, so only 100 is kept. If wrapping then finds 200 and 301, the latter is old
        // break 300 moved by one, and the breaks after it are copied.
        fresh.front().breaks.assign(old.begin(), old.begin() + std::min<size_t>(size_t(fromRow), old.size()));
        wrap(fresh.front(), fromRow, &old, end - first.start, delta);
    } else {
        fresh.front().breaks = std::move(first.breaks);
        wrap(fresh.front(), fromRow);
        for (size_t i = 1; i < fresh.size(); ++i)
            wrap(fresh[i], 0);
    }

    if (fresh.size() == 1 && firstLine == lastLine) {
        m_lines[size_t(firstLine)] = std::move(fresh.front());
    } else {
        m_lines.erase(m_lines.begin() + firstLine, m_lines.begin() + lastLine + 1);
        m_lines.insert(m_lines.begin() + firstLine, std::make_move_iterator(fresh.begin()),
                       std::make_move_iterator(fresh.end()));
    }
    for (size_t i = size_t(firstLine) + fresh.size(); i < m_lines.size(); ++i)
        m_lines[i].start += delta;
    // Totals up to firstLine still hold, so counting resumes there. The caret code that runs next
    // looks rows up in them.
    recountRows(size_t(firstLine));

    // Replacing 10 to 14 by one unit gives a delta of -3: a caret at 20 moves to 17, one at 12
    // falls back to 10, and one at 5 stays.
    const auto shifted = [&](int p) { return p >= end ? p + delta : (p > position ? position : p); };
    m_cursor = shifted(m_cursor);
    m_anchor = shifted(m_anchor);
    if (rowCount() != rowsBefore) {
        emit contentHeightChanged();
        setContentY(m_contentY);
    }
    emit textChanged();
    update();
}

void LongTextEditor::replace(int start, int end, const QString &with, EditKind kind)
{
    // An empty edit adds no undo step and keeps the redo history. Backspace at the start of the
    // text ends here.
    if (start == end && with.isEmpty())
        return;
    Edit edit;
    edit.position = start;
    edit.removed = m_text.mid(start, end - start);
    edit.inserted = with;
    edit.cursorBefore = m_cursor;
    edit.anchorBefore = m_anchor;
    edit.kind = kind;
    bool merged = false;
    if (!m_undo.empty() && kind != otherEdit && m_undo.back().kind == kind) {
        Edit &last = m_undo.back();
        // Keystrokes in a row undo together, up to a line feed.
        if (kind == typingEdit && last.removed.isEmpty() && edit.removed.isEmpty()
            && last.position + last.inserted.size() == start && !with.contains(QLatin1Char('\n'))
            && !last.inserted.endsWith(QLatin1Char('\n'))) {
            last.inserted += with;
            merged = true;
        } else if (kind == deletingEdit && last.inserted.isEmpty() && with.isEmpty()) {
            // Backspace grows the entry to the left, Delete to the right. After "c" is removed at
            // 2, Backspace removes 1 to 2: end equals last.position, so the entry becomes "bc" at
            // 1.
            if (last.position == end) {
                last.removed.prepend(edit.removed);
                last.position = start;
                merged = true;
            } else if (last.position == start) {
                last.removed += edit.removed;
                merged = true;
            }
        }
    }
    // Must run before edit is moved from. Merged units count too, since capUndo later subtracts
    // the whole entry.
    m_undoChars += edit.removed.size() + edit.inserted.size();
    if (!merged)
        m_undo.push_back(std::move(edit));
    capUndo();
    m_redo.clear();
    const int after = start + int(with.size());
    applyEditAndPlaceCaret(start, end - start, with, after, after);
    emit undoChanged();
    emit textEdited();
}

void LongTextEditor::replaceSelection(const QString &with, EditKind kind)
{
    replace(selectionStart(), selectionEnd(), with, kind);
}

void LongTextEditor::applyEditAndPlaceCaret(int position, int removeCount, const QString &insert, int cursor, int anchor)
{
    const int cursorBefore = m_cursor;
    const int anchorBefore = m_anchor;
    applyEdit(position, removeCount, insert);
    // The remembered x belongs to the caret's old place; -1 makes verticalTarget measure it again.
    m_preferredX = -1;
    placeCaret(cursor, anchor, cursorBefore, anchorBefore);
    ensureCursorVisible();
}

// The oldest edits go first; the latest one stays however large it is.
void LongTextEditor::capUndo()
{
    while (m_undo.size() > 1 && (m_undo.size() > maxUndoEdits || m_undoChars > maxUndoUnits)) {
        m_undoChars -= m_undo.front().removed.size() + m_undo.front().inserted.size();
        m_undo.pop_front();
    }
}

void LongTextEditor::moveCursor(int position, bool keepAnchor)
{
    // m_preferredX is left as it is, so callers that move sideways reset it first.
    setCursorAndAnchor(position, keepAnchor ? m_anchor : position);
    ensureCursorVisible();
}

void LongTextEditor::setCursorAndAnchor(int cursor, int anchor)
{
    placeCaret(cursor, anchor, m_cursor, m_anchor);
}

// An edit has already shifted the caret it kept, so changes are told against where it was before.
void LongTextEditor::placeCaret(int cursor, int anchor, int cursorBefore, int anchorBefore)
{
    cursor = std::clamp(cursor, 0, length());
    anchor = std::clamp(anchor, 0, length());
    const bool cursorMoved = cursor != cursorBefore;
    // Compared as a range, whichever end the caret is on: going from caret 2, anchor 5 to caret 5,
    // anchor 2 signals a cursor move but no selection change.
    const bool selectionMoved = std::min(cursor, anchor) != std::min(cursorBefore, anchorBefore)
        || std::max(cursor, anchor) != std::max(cursorBefore, anchorBefore);
    m_cursor = cursor;
    m_anchor = anchor;
    restartBlink();
    if (cursorMoved)
        emit cursorPositionChanged();
    if (selectionMoved)
        emit selectionChanged();
    announceCursor();
    update();
}

void LongTextEditor::ensureCursorVisible()
{
    if (height() <= 0)
        return;
    // Scrolls no further than needed. With padding 4, rows of 20 and a height of 100, row 6 has
    // its top at 124, so the content moves from 0 to 48 and the row ends 4 above the lower edge.
    const qreal top = m_padding + rowOf(m_cursor) * m_rowHeight;
    if (top < m_contentY + m_padding)
        setContentY(top - m_padding);
    else if (top + m_rowHeight > m_contentY + height() - m_padding)
        setContentY(top + m_rowHeight - height() + m_padding);
}

void LongTextEditor::restartBlink()
{
    m_caretShown = true;
    // The flash time covers a full on and off cycle, so 1000 ms gives a 500 ms timer. At zero or
    // below the timer stops and the caret stays shown.
    const int flash = QGuiApplication::styleHints()->cursorFlashTime();
    if (hasActiveFocus() && !m_readOnly && flash > 0)
        m_blink.start(flash / 2);
    else
        m_blink.stop();
}

void LongTextEditor::announceCursor()
{
    if (hasActiveFocus())
        updateInputMethod(Qt::ImCursorRectangle | Qt::ImAnchorRectangle | Qt::ImCursorPosition | Qt::ImAnchorPosition
                          | Qt::ImSurroundingText | Qt::ImCurrentSelection);
}

int LongTextEditor::previousPosition(int position) const
{
    if (position <= 0)
        return 0;
    // Keeps the caret out of the middle of a surrogate pair: with a pair at 1 and 2, position 3
    // goes back to 1.
    if (position >= 2 && m_text.at(position - 1).isLowSurrogate() && m_text.at(position - 2).isHighSurrogate())
        return position - 2;
    return position - 1;
}

int LongTextEditor::nextPosition(int position) const
{
    if (position >= length())
        return length();
    if (position + 1 < length() && m_text.at(position).isHighSurrogate() && m_text.at(position + 1).isLowSurrogate())
        return position + 2;
    return position + 1;
}

int LongTextEditor::nextWord(int position) const
{
    const int count = length();
    if (position < count && m_text.at(position) == QLatin1Char('\n'))
        return position + 1;
    if (position < count && isWordChar(m_text.at(position))) {
        while (position < count && isWordChar(m_text.at(position)))
            ++position;
    } else {
        while (position < count && !isWordChar(m_text.at(position)) && !m_text.at(position).isSpace())
            ++position;
    }
    // Trailing blanks belong to the move, so in "foo  bar" it goes from 0 to 5. A line feed is not
    // a blank and stops it.
    while (position < count && isBlankChar(m_text.at(position)))
        ++position;
    return position;
}

int LongTextEditor::previousWord(int position) const
{
    while (position > 0 && isBlankChar(m_text.at(position - 1)))
        --position;
    // Going back from the "b" in "a\n  b" skips the indent and crosses the line feed, ending at 1
    // after the "a".
    if (position > 0 && m_text.at(position - 1) == QLatin1Char('\n'))
        return position - 1;
    if (position > 0 && isWordChar(m_text.at(position - 1))) {
        while (position > 0 && isWordChar(m_text.at(position - 1)))
            --position;
    } else {
        while (position > 0 && !isWordChar(m_text.at(position - 1)) && !m_text.at(position - 1).isSpace())
            --position;
    }
    return position;
}

void LongTextEditor::selectWordAt(int position)
{
    int start = position;
    int end = position;
    const auto wordAt = [this](int p) { return p >= 0 && p < length() && isWordChar(m_text.at(p)); };
    // A position just after a word also selects it: 3 in "foo bar" gives 0 to 3. Away from words
    // one character is taken, or nothing at the end of the text.
    if (wordAt(position) || wordAt(position - 1)) {
        while (wordAt(start - 1))
            --start;
        while (wordAt(end))
            ++end;
    } else {
        end = nextPosition(position);
    }
    m_preferredX = -1;
    setCursorAndAnchor(end, start);
}

int LongTextEditor::verticalTarget(int rows)
{
    const int row = rowOf(m_cursor);
    // Measured on the first of a run of vertical moves and then reused, so that passing through a
    // short row does not lose the column.
    if (m_preferredX < 0)
        m_preferredX = xOf(rowAt(row), m_cursor);
    const int target = row + rows;
    if (target < 0)
        return 0;
    if (target >= rowCount())
        return length();
    return positionInRow(rowAt(target), m_preferredX);
}

std::pair<int, int> LongTextEditor::surrounding() const
{
    const Line &line = m_lines[size_t(lineAt(m_cursor))];
    // For a caret at 2000 in a line from 0 to 5000 the window is 1488 to 2512. An end that would
    // split a surrogate pair moves outward by one.
    int start = std::max(line.start, m_cursor - surroundingUnits);
    int end = std::min(line.start + line.length, m_cursor + surroundingUnits);
    if (start > line.start && m_text.at(start).isLowSurrogate())
        --start;
    if (end < line.start + line.length && m_text.at(end).isLowSurrogate())
        ++end;
    return {start, end};
}
