#include "LongTextEditor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>
#include <limits>

namespace {

// No row is shaped longer than this, whatever the widths: a run of zero-width or hanging
// characters would otherwise make one row of a whole megabyte.
constexpr int maxRowUnits = 1024;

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

} // namespace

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
