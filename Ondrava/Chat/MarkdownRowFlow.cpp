#include "MarkdownRowFlow.h"

#include "MarkdownDocument.h"

#include <QFontMetricsF>
#include <QQuickTextDocument>
#include <QTextBlock>
#include <QTextBoundaryFinder>
#include <QTextCursor>
#include <QTextDocument>

#include <cmath>

namespace {

QTextDocument *textDocumentOf(QQuickItem *text)
{
    const auto *handle = text ? text->property("textDocument").value<QQuickTextDocument *>() : nullptr;
    return handle ? handle->textDocument() : nullptr;
}

QFont fontAtStart(const QTextDocument &document)
{
    const QTextBlock block = document.firstBlock();
    const QTextBlock::iterator first = block.begin();
    const QFont base = document.defaultFont();
    return first.atEnd() ? base : first.fragment().charFormat().font().resolve(base);
}

} // namespace

MarkdownRowFlow::MarkdownRowFlow(QQuickItem *parent)
    : QQuickItem(parent)
{
}

void MarkdownRowFlow::setText(QQuickItem *text)
{
    if (text == m_text)
        return;
    for (const QMetaObject::Connection &c : std::as_const(m_watch))
        disconnect(c);
    m_watch.clear();
    m_text = text;
    m_indent = 0;
    if (text) {
        // A new text, or one laid out at another width, ends elsewhere; set anew, rich text
        // loses the indent of its first line.
        m_watch << connect(text, SIGNAL(textChanged()), this, SLOT(again()));
        m_watch << connect(text, SIGNAL(fontChanged(QFont)), this, SLOT(again()));
        m_watch << connect(text, &QQuickItem::widthChanged, this, &MarkdownRowFlow::again);
        m_watch << connect(text, &QQuickItem::heightChanged, this, &MarkdownRowFlow::again);
    }
    again();
    emit textChanged();
}

void MarkdownRowFlow::setDocument(MarkdownDocument *document)
{
    if (document == m_document)
        return;
    disconnect(m_documentWatch);
    m_document = document;
    if (document) {
        m_documentWatch = connect(document, &MarkdownDocument::tailChanged, this, [this](int row) {
            if (row == m_row - 1)
                again();
        });
    }
    again();
    emit documentChanged();
}

void MarkdownRowFlow::setDocumentRow(int row)
{
    if (row == m_row)
        return;
    m_row = row;
    again();
    emit documentRowChanged();
}

void MarkdownRowFlow::setJoin(int join)
{
    if (join == m_join)
        return;
    m_join = join;
    again();
    emit joinChanged();
}

// Worked out before the next frame, once whatever changed in this turn is done.
void MarkdownRowFlow::again()
{
    polish();
}

// What must fit after the row above's text for this row to go on its line: its first word,
// or where the cut was inside a word, its first character.
qreal MarkdownRowFlow::firstWordWidth() const
{
    QTextDocument *document = textDocumentOf(m_text);
    if (!document)
        return 0;
    const QString text = document->firstBlock().text();
    if (text.isEmpty())
        return 0;
    QTextBoundaryFinder finder(m_join == MarkdownDocument::InsideWord ? QTextBoundaryFinder::Grapheme
                                                                       : QTextBoundaryFinder::Line,
                               text);
    qsizetype end = finder.toNextBoundary();
    if (end <= 0)
        end = text.size();
    while (end > 1 && text[end - 1].isSpace())
        --end;
    return QFontMetricsF(fontAtStart(*document)).horizontalAdvance(text.left(end));
}

void MarkdownRowFlow::updatePolish()
{
    QTextDocument *document = textDocumentOf(m_text);
    if (!document || !m_document || m_row < 0)
        return;
    const qreal width = m_text->width();
    // Where this row begins: after the row above's text, on its last line, when the row goes on
    // from it and its first word fits there.
    qreal indent = 0;
    qreal overlap = 0;
    if (m_join != MarkdownDocument::OwnLine && width > 0) {
        if (const auto above = m_document->tail(m_row - 1); above && std::abs(above->width - width) < 0.5) {
            qreal lead = above->x;
            if (m_join == MarkdownDocument::AfterSpace)
                lead += QFontMetricsF(fontAtStart(*document)).horizontalAdvance(u' ');
            if (lead + firstWordWidth() <= width + 0.5) {
                indent = lead;
                overlap = above->line;
            }
        }
    }
    if (std::abs(indent - m_indent) >= 0.01 || std::abs(document->firstBlock().blockFormat().textIndent() - indent) >= 0.01) {
        m_indent = indent;
        document->setUndoRedoEnabled(false);
        QTextCursor cursor(document->firstBlock());
        QTextBlockFormat format = cursor.blockFormat();
        format.setTextIndent(indent);
        cursor.setBlockFormat(format);
    }
    if (!qFuzzyCompare(overlap + 1, m_overlap + 1)) {
        m_overlap = overlap;
        emit overlapChanged();
    }
    // Where this row's own text ends, for the row below.
    const int length = m_text->property("length").toInt();
    QRectF end;
    QMetaObject::invokeMethod(m_text, "positionToRectangle", Q_RETURN_ARG(QRectF, end), Q_ARG(int, length));
    if (width > 0 && end.height() > 0)
        m_document->setTail(m_row, {end.x(), end.height(), width});
}
