#include "LongTextEditor.h"

#include "DesktopClipboard.h"

#include <QCursor>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QPainter>
#include <QStyleHints>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// No row is shaped longer than this, whatever the widths: a run of zero-width or hanging
// characters would otherwise make one row of a whole megabyte.
constexpr int maxRowUnits = 1024;
constexpr size_t maxUndoEdits = 1000;
constexpr qsizetype maxUndoUnits = 32 * 1024 * 1024;
// Input methods see this much of the caret's line on either side.
constexpr int surroundingUnits = 512;

// Control characters are drawn as their pictures (U+2400…) so that each stays one visible
// unit; the tab stays a tab.
char32_t shownChar(char32_t c)
{
    if (c == '\t')
        return c;
    if (c < 0x20)
        return 0x2400 + c;
    if (c == 0x7F)
        return 0x2421;
    if (QChar::isSurrogate(c))
        return 0xFFFD;
    return c;
}

// Wide (East Asian) characters, between which a row may break.
bool isWide(char32_t c)
{
    return (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF) || (c >= 0xAC00 && c <= 0xD7A3)
        || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F) || (c >= 0xFF00 && c <= 0xFF60)
        || (c >= 0xFFE0 && c <= 0xFFE6) || (c >= 0x20000 && c <= 0x3FFFD);
}

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c.isMark() || c == QLatin1Char('_');
}

// Backspace is a standard key only on some keyboard schemes.
bool plainBackspace(const QKeyEvent *event)
{
    return event->key() == Qt::Key_Backspace
        && (event->modifiers() & ~(Qt::ShiftModifier | Qt::KeypadModifier)) == Qt::NoModifier;
}

bool isBlankChar(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t');
}

} // namespace

LongTextEditor::LongTextEditor(QQuickItem *parent) : QQuickPaintedItem(parent)
{
    setFlag(ItemAcceptsInputMethod);
    setActiveFocusOnTab(true);
    setAcceptedMouseButtons(Qt::LeftButton);
#if QT_CONFIG(cursor)
    setCursor(Qt::IBeamCursor);
#endif
    m_font.setPixelSize(13);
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
    const bool hadUndo = canUndo() || canRedo();
    m_undo.clear();
    m_redo.clear();
    m_undoChars = 0;
    // An outside change keeps the caret and selection where they still fit.
    const int cursor = m_cursor;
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
    y = std::clamp<qreal>(y, 0, most);
    if (qFuzzyCompare(y + 1, m_contentY + 1))
        return;
    m_contentY = y;
    emit contentYChanged();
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
    applyEditAndPlaceCaret(edit.position, int(edit.inserted.size()), edit.removed, edit.cursorBefore, edit.anchorBefore);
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
    const int after = edit.position + int(edit.inserted.size());
    applyEditAndPlaceCaret(edit.position, int(edit.removed.size()), edit.inserted, after, after);
    m_undoChars += edit.removed.size() + edit.inserted.size();
    m_undo.push_back(std::move(edit));
    emit undoChanged();
    emit textEdited();
}

void LongTextEditor::recordEditFrom(const QString &before)
{
    if (m_readOnly || before == m_text)
        return;
    const qsizetype most = std::min(before.size(), m_text.size());
    qsizetype prefix = 0;
    while (prefix < most && before.at(prefix) == m_text.at(prefix))
        ++prefix;
    qsizetype suffix = 0;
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
    replace(std::min(start, end), std::max(start, end), QString(), otherEdit);
}

// Layout

void LongTextEditor::measureFont()
{
    const QFontMetricsF metrics(m_font);
    m_bmpAdvances.assign(0x10000, -1.0f);
    m_advances.clear();
    m_tabWidth = 4 * metrics.horizontalAdvance(QLatin1Char(' '));
    // Rows that mix Latin and Han text take the taller extent of the fallback font, so every
    // row gets that height and one baseline.
    QTextLayout probe(QStringLiteral("Mg中"), m_font);
    probe.beginLayout();
    const QTextLine line = probe.createLine();
    probe.endLayout();
    const qreal ascent = std::max(metrics.ascent(), line.isValid() ? line.ascent() : 0.0);
    const qreal descent = std::max(metrics.descent(), line.isValid() ? line.descent() : 0.0);
    m_rowHeight = std::ceil(std::max(metrics.lineSpacing(), ascent + descent));
    m_baseline = ascent + (m_rowHeight - ascent - descent) / 2;
}

qreal LongTextEditor::advance(char32_t c)
{
    if (c < 0x10000) {
        float &known = m_bmpAdvances[c];
        if (known < 0)
            known = float(QFontMetricsF(m_font).horizontalAdvance(QString(QChar(char16_t(c)))));
        return known;
    }
    const auto found = m_advances.constFind(c);
    if (found != m_advances.constEnd())
        return *found;
    const qreal width = QFontMetricsF(m_font).horizontalAdvance(QString::fromUcs4(&c, 1));
    m_advances.insert(c, width);
    return width;
}

qreal LongTextEditor::wrapWidth() const
{
    // None before the item has a size (rows then break only at their longest); room for the
    // caret after the last character.
    if (width() <= 0)
        return 0;
    return std::max<qreal>(width() - 2 * m_padding - 2, 2 * m_tabWidth);
}

// Greedy wrapping as a text area does it: a row breaks after blanks or around wide characters
// when it can, anywhere otherwise; blanks may hang past the edge.
// The rows after a break depend only on where it is and the text after it, so after an edit
// that changed `delta` units before `unchanged` (both of the old line), wrapping stops at the
// first new break that is an old one shifted past the edit, and the old rows after it are kept.
void LongTextEditor::wrap(Line &line, int fromRow, const std::vector<int> *oldBreaks, int unchanged, int delta)
{
    fromRow = std::clamp(fromRow, 0, int(line.breaks.size()));
    line.breaks.resize(size_t(fromRow));
    const QChar *data = m_text.constData() + line.start;
    const int count = line.length;
    const qreal limit = m_wrapWidth > 0 ? m_wrapWidth : std::numeric_limits<qreal>::infinity();
    int rowStart = fromRow == 0 ? 0 : line.breaks.back();
    qreal x = 0;
    int lastBreak = -1;
    qreal xAtBreak = 0;
    for (int i = rowStart; i < count;) {
        char32_t c = data[i].unicode();
        int step = 1;
        if (QChar::isHighSurrogate(c) && i + 1 < count && data[i + 1].isLowSurrogate()) {
            c = QChar::surrogateToUcs4(data[i], data[i + 1]);
            step = 2;
        }
        const bool blank = c == ' ' || c == '\t';
        const bool wide = isWide(c);
        qreal w = c == '\t' ? (std::floor(x / m_tabWidth) + 1) * m_tabWidth - x : advance(shownChar(c));
        const bool full = i - rowStart >= maxRowUnits;
        if (i > rowStart && (full || (x + w > limit && (!blank || x > limit)))) {
            if (!full && lastBreak > rowStart) {
                rowStart = lastBreak;
                x -= xAtBreak;
            } else {
                rowStart = i;
                x = 0;
            }
            line.breaks.push_back(rowStart);
            if (oldBreaks && rowStart - delta >= unchanged) {
                const auto same = std::lower_bound(oldBreaks->begin(), oldBreaks->end(), rowStart - delta);
                if (same != oldBreaks->end() && *same == rowStart - delta) {
                    for (auto next = same + 1; next != oldBreaks->end(); ++next)
                        line.breaks.push_back(*next + delta);
                    return;
                }
            }
            lastBreak = -1;
            if (c == '\t')
                w = (std::floor(x / m_tabWidth) + 1) * m_tabWidth - x;
        }
        if (wide && i > rowStart) {
            lastBreak = i;
            xAtBreak = x;
        }
        x += w;
        i += step;
        if (blank || wide) {
            lastBreak = i;
            xAtBreak = x;
        }
    }
}

void LongTextEditor::relayoutAll()
{
    // Keep the first row in sight on the same text across a new width.
    const int topPosition = m_lines.empty() ? 0 : rowAt(int(m_contentY / m_rowHeight)).start;
    m_wrapWidth = wrapWidth();
    m_lines.clear();
    const int count = length();
    for (int start = 0;;) {
        const qsizetype feed = m_text.indexOf(QLatin1Char('\n'), start);
        Line line;
        line.start = start;
        line.length = int(feed < 0 ? count : feed) - start;
        wrap(line, 0);
        m_lines.push_back(std::move(line));
        if (feed < 0)
            break;
        start = int(feed) + 1;
    }
    recountRows(0);
    emit contentHeightChanged();
    m_contentY = -1;
    setContentY(rowOf(std::min(topPosition, count)) * m_rowHeight);
    update();
}

void LongTextEditor::recountRows(size_t fromLine)
{
    m_rowsBefore.resize(m_lines.size() + 1);
    m_rowsBefore[0] = 0;
    for (size_t i = fromLine; i < m_lines.size(); ++i)
        m_rowsBefore[i + 1] = m_rowsBefore[i] + int(m_lines[i].breaks.size()) + 1;
}

int LongTextEditor::lineAt(int position) const
{
    const auto after = std::upper_bound(m_lines.begin(), m_lines.end(), position,
                                        [](int p, const Line &line) { return p < line.start; });
    return std::max(0, int(after - m_lines.begin()) - 1);
}

LongTextEditor::Row LongTextEditor::rowAt(int row) const
{
    row = std::clamp(row, 0, std::max(0, rowCount() - 1));
    const auto after = std::upper_bound(m_rowsBefore.begin(), m_rowsBefore.end() - 1, row);
    const int index = std::clamp(int(after - m_rowsBefore.begin()) - 1, 0, int(m_lines.size()) - 1);
    const Line &line = m_lines[size_t(index)];
    const int inLine = row - m_rowsBefore[size_t(index)];
    Row result;
    result.line = index;
    result.start = line.start + (inLine == 0 ? 0 : line.breaks[size_t(inLine - 1)]);
    result.end = line.start + (size_t(inLine) < line.breaks.size() ? line.breaks[size_t(inLine)] : line.length);
    return result;
}

int LongTextEditor::rowOf(int position) const
{
    const int index = lineAt(position);
    const Line &line = m_lines[size_t(index)];
    const auto after = std::upper_bound(line.breaks.begin(), line.breaks.end(), position - line.start);
    return m_rowsBefore[size_t(index)] + int(after - line.breaks.begin());
}

QString LongTextEditor::shownText(int start, int end) const
{
    QString shown(m_text.constData() + start, end - start);
    QChar *data = shown.data();
    for (qsizetype i = 0; i < shown.size(); ++i) {
        const char16_t c = data[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < shown.size() && data[i + 1].isLowSurrogate()) {
            ++i;
            continue;
        }
        const char32_t shownUnit = shownChar(c);
        if (shownUnit != c)
            data[i] = QChar(char16_t(shownUnit));
    }
    return shown;
}

void LongTextEditor::layoutRow(QTextLayout &layout, const Row &row, bool withPreedit) const
{
    layout.setText(shownText(row.start, row.end));
    layout.setFont(m_font);
    QTextOption option;
    option.setWrapMode(QTextOption::NoWrap);
    option.setTabStopDistance(m_tabWidth);
    layout.setTextOption(option);
    if (withPreedit && !m_preedit.isEmpty() && m_cursor >= row.start && m_cursor <= row.end)
        layout.setPreeditArea(m_cursor - row.start, m_preedit);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    if (line.isValid())
        line.setLineWidth(1e7);
    layout.endLayout();
}

qreal LongTextEditor::xOf(const Row &row, int position) const
{
    QTextLayout layout;
    const bool preedit = !m_preedit.isEmpty() && position == m_cursor;
    layoutRow(layout, row, preedit);
    const int offset = position - row.start + (preedit ? m_preeditCursor : 0);
    return m_padding + layout.lineAt(0).cursorToX(offset);
}

int LongTextEditor::positionInRow(const Row &row, qreal x) const
{
    QTextLayout layout;
    layoutRow(layout, row, false);
    int position = row.start + layout.lineAt(0).xToCursor(x - m_padding);
    // The end of a wrapped row is the start of the next one: stay on this row.
    const Line &line = m_lines[size_t(row.line)];
    if (row.end < line.start + line.length && position >= row.end && row.end > row.start)
        position = previousPosition(row.end);
    return std::clamp(position, row.start, row.end);
}

int LongTextEditor::positionAt(qreal x, qreal y) const
{
    const int row = int(std::floor((y + m_contentY - m_padding) / m_rowHeight));
    return positionInRow(rowAt(row), x);
}

QRectF LongTextEditor::positionToRectangle(int position) const
{
    position = std::clamp(position, 0, length());
    const int row = rowOf(position);
    return QRectF(xOf(rowAt(row), position), m_padding + row * m_rowHeight - m_contentY, 1, m_rowHeight);
}

void LongTextEditor::paint(QPainter *painter)
{
    if (m_lines.empty())
        return;
    painter->setFont(m_font);
    const int first = std::max(0, int(std::floor((m_contentY - m_padding) / m_rowHeight)));
    const int last = std::min(rowCount() - 1, int(std::floor((m_contentY + height() - m_padding) / m_rowHeight)));
    const int selStart = selectionStart();
    const int selEnd = selectionEnd();
    const bool caret = !m_readOnly && hasActiveFocus() && m_caretShown;
    const int caretRow = rowOf(m_cursor);
    for (int index = first; index <= last; ++index) {
        const Row row = rowAt(index);
        const Line &line = m_lines[size_t(row.line)];
        const bool lineEnd = row.end == line.start + line.length;
        const bool preedit = !m_preedit.isEmpty() && index == caretRow;
        QTextLayout layout;
        layoutRow(layout, row, preedit);
        const QTextLine textLine = layout.lineAt(0);
        const qreal top = m_padding + index * m_rowHeight - m_contentY;
        QList<QTextLayout::FormatRange> formats;
        if (selStart < selEnd && selStart <= row.end && selEnd >= row.start) {
            const int from = std::max(selStart, row.start) - row.start;
            const int to = std::min(selEnd, row.end) - row.start;
            qreal left = textLine.cursorToX(from);
            qreal right = textLine.cursorToX(to);
            if (left > right)
                std::swap(left, right);
            // A selected line feed shows as a space's width.
            if (lineEnd && selEnd > row.end)
                right += m_tabWidth / 4;
            painter->fillRect(QRectF(m_padding + left, top, right - left, m_rowHeight), m_selectionColor);
            if (to > from) {
                QTextLayout::FormatRange range;
                range.start = from;
                range.length = to - from;
                range.format.setForeground(m_selectedTextColor);
                formats << range;
            }
        }
        if (preedit) {
            QTextLayout::FormatRange range;
            range.start = m_cursor - row.start;
            range.length = int(m_preedit.size());
            range.format.setFontUnderline(true);
            formats << range;
        }
        painter->setPen(m_color);
        layout.draw(painter, QPointF(m_padding, top + m_baseline - textLine.ascent()), formats);
        if (caret && index == caretRow) {
            const int offset = m_cursor - row.start + (preedit ? m_preeditCursor : 0);
            const qreal x = std::round(m_padding + textLine.cursorToX(offset));
            painter->fillRect(QRectF(x, top, 1, m_rowHeight), m_color);
        }
    }
}

// Editing

void LongTextEditor::applyEdit(int position, int removeCount, const QString &insert)
{
    const int end = position + removeCount;
    const int firstLine = lineAt(position);
    const int lastLine = lineAt(end);
    Line &first = m_lines[size_t(firstLine)];
    // Rows of the first line before the edit stay; the row before the edited one is wrapped
    // again, since its break may move onto the edited text.
    const int editRow = int(std::upper_bound(first.breaks.begin(), first.breaks.end(), position - first.start)
                            - first.breaks.begin());
    const int regionStart = first.start;
    const int delta = int(insert.size()) - removeCount;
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
    recountRows(size_t(firstLine));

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
    const qreal top = m_padding + rowOf(m_cursor) * m_rowHeight;
    if (top < m_contentY + m_padding)
        setContentY(top - m_padding);
    else if (top + m_rowHeight > m_contentY + height() - m_padding)
        setContentY(top + m_rowHeight - height() + m_padding);
}

void LongTextEditor::restartBlink()
{
    m_caretShown = true;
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
    while (position < count && isBlankChar(m_text.at(position)))
        ++position;
    return position;
}

int LongTextEditor::previousWord(int position) const
{
    while (position > 0 && isBlankChar(m_text.at(position - 1)))
        --position;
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
    int start = std::max(line.start, m_cursor - surroundingUnits);
    int end = std::min(line.start + line.length, m_cursor + surroundingUnits);
    if (start > line.start && m_text.at(start).isLowSurrogate())
        --start;
    if (end < line.start + line.length && m_text.at(end).isLowSurrogate())
        ++end;
    return {start, end};
}

// Events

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
    return modifiers == Qt::NoModifier && event->key() < Qt::Key_Escape && !event->text().isEmpty();
}

bool LongTextEditor::event(QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (handlesKey(key)) {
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
        const int rows = std::max(1, int(height() / m_rowHeight) - 1);
        const int target = verticalTarget(down ? rows : -rows);
        setContentY(m_contentY + (down ? rows : -rows) * m_rowHeight);
        setCursorAndAnchor(target, is(QKeySequence::SelectNextPage) || is(QKeySequence::SelectPreviousPage) ? m_anchor : target);
        ensureCursorVisible();
    } else {
        m_preferredX = -1;
        const Row row = rowAt(rowOf(m_cursor));
        const Line &line = m_lines[size_t(row.line)];
        const int rowEnd = row.end < line.start + line.length && row.end > row.start ? previousPosition(row.end) : row.end;
        const int selStart = selectionStart();
        const int selEnd = selectionEnd();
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
            const bool command = (modifiers & (Qt::ControlModifier | Qt::MetaModifier))
                && !(modifiers & Qt::AltModifier && modifiers & Qt::ControlModifier);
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
    if (!event->commitString().isEmpty() || event->replacementLength() > 0) {
        int start = selectionStart();
        int end = selectionEnd();
        if (event->replacementLength() > 0 || event->replacementStart() != 0) {
            start = std::clamp(m_cursor + event->replacementStart(), 0, length());
            end = std::clamp(start + event->replacementLength(), 0, length());
        }
        replace(start, end, event->commitString(), typingEdit);
    }
    const QString preedit = event->preeditString();
    if (!preedit.isEmpty() && selectionStart() != selectionEnd())
        replaceSelection(QString(), otherEdit);
    m_preedit = preedit;
    m_preeditCursor = int(preedit.size());
    for (const QInputMethodEvent::Attribute &attribute : event->attributes()) {
        if (attribute.type == QInputMethodEvent::Cursor)
            m_preeditCursor = std::clamp(attribute.start, 0, int(preedit.size()));
    }
    restartBlink();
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
        return m_cursor - surrounding().first;
    case Qt::ImAnchorPosition: {
        const auto [start, end] = surrounding();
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
    if (!m_preedit.isEmpty())
        QGuiApplication::inputMethod()->commit();
    m_preferredX = -1;
    m_dragging = true;
    setKeepMouseGrab(true);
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
    m_dragging = false;
    event->accept();
}

void LongTextEditor::wheelEvent(QWheelEvent *event)
{
    const qreal delta = !event->pixelDelta().isNull() ? event->pixelDelta().y()
                                                      : event->angleDelta().y() / 120.0 * 3 * m_rowHeight;
    const qreal before = m_contentY;
    setContentY(m_contentY - delta);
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
    m_blink.stop();
    update();
}

void LongTextEditor::geometryChange(const QRectF &newGeometry, const QRectF &oldGeometry)
{
    QQuickPaintedItem::geometryChange(newGeometry, oldGeometry);
    if (!qFuzzyCompare(wrapWidth(), m_wrapWidth))
        relayoutAll();
    else if (newGeometry.height() != oldGeometry.height())
        setContentY(m_contentY);
}
