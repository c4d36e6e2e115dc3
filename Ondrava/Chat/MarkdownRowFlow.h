#pragma once

#include <QPointer>
#include <QQuickItem>
#include <QtQml/qqmlregistration.h>

class MarkdownDocument;

// A later row of a long text, which the document cut where the text has no line break, goes on
// the last line of the row above, as one wrapped paragraph would: its first line begins where
// that row's text ends (after the space the cut took out), and the row moves up by that line.
// Where its first word would not fit there it begins a line of its own, as wrapping would.
// Each row tells the document where its text ends (kept when the row goes, for the row below
// to take when it is made again); the row below follows when that changes.
class MarkdownRowFlow : public QQuickItem
{
    Q_OBJECT
    QML_ELEMENT
    // The row's text item (a TextEdit of rich text).
    Q_PROPERTY(QQuickItem *text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(MarkdownDocument *document READ document WRITE setDocument NOTIFY documentChanged)
    // The row in the document and how it meets the row above (`MarkdownDocument::Join`).
    Q_PROPERTY(int documentRow READ documentRow WRITE setDocumentRow NOTIFY documentRowChanged)
    Q_PROPERTY(int join READ join WRITE setJoin NOTIFY joinChanged)
    // How far the text goes up onto the row above: the height of the line it shares with it.
    Q_PROPERTY(qreal overlap READ overlap NOTIFY overlapChanged)

public:
    explicit MarkdownRowFlow(QQuickItem *parent = nullptr);

    QQuickItem *text() const { return m_text; }
    void setText(QQuickItem *text);
    MarkdownDocument *document() const { return m_document; }
    void setDocument(MarkdownDocument *document);
    int documentRow() const { return m_row; }
    void setDocumentRow(int row);
    int join() const { return m_join; }
    void setJoin(int join);
    qreal overlap() const { return m_overlap; }

signals:
    void textChanged();
    void documentChanged();
    void documentRowChanged();
    void joinChanged();
    void overlapChanged();

protected:
    void updatePolish() override;

private slots:
    void again();

private:
    qreal firstWordWidth() const;

    QPointer<QQuickItem> m_text;
    QPointer<MarkdownDocument> m_document;
    QList<QMetaObject::Connection> m_watch;
    QMetaObject::Connection m_documentWatch;
    int m_row = -1;
    int m_join = 0;
    qreal m_overlap = 0;
    qreal m_indent = 0;
};
