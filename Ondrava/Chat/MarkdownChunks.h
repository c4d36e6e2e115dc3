#pragma once

#include <QAbstractListModel>
#include <QList>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class MarkdownDocument;

// One run of `MarkdownChunks::size` consecutive rows of a document, as a list model of its own.
// Rows are answered from the document; a change of the document reaches only the runs it
// touches.
class MarkdownRange : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS
    // Bumped whenever a row of the run changes, so that a guess bound to it is taken again.
    Q_PROPERTY(int revision READ revision NOTIFY revisionChanged)

public:
    MarkdownRange(MarkdownDocument *document, int first, QObject *parent);

    int first() const { return m_first; }
    int revision() const { return m_revision; }

    // The height the run's rows take before they are built, at `width`: the same guess each
    // row makes for itself.
    Q_INVOKABLE double guessedHeight(double width) const;
    static double guessedRowHeight(const QString &kind, int extent, int leftInset, int spacing, double width);
    static double guessedRowHeight(const MarkdownDocument &document, int row, double width);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    // The document's rows from `from` on may have changed and now number `documentRows`.
    void documentChanged(int from, int documentRows);
    void documentRowsChanged(int from, int to, const QList<int> &roles = {});

signals:
    void revisionChanged();

private:
    int wanted(int documentRows) const;

    MarkdownDocument *m_document;
    int m_first;
    int m_count = 0;
    int m_revision = 0;
};

// A document's rows in runs of `size`, each run a row of this model with its own rows model
// (role "range") and its first row ("first"). A view of runs repositions one run's rows when
// a row grows, not the whole reply's, and can leave the runs out of sight unbuilt.
class MarkdownChunks : public QAbstractListModel
{
    Q_OBJECT
    QML_ANONYMOUS

public:
    static constexpr int size = 64;
    enum Roles { RangeRole = Qt::UserRole + 1, FirstRole };

    explicit MarkdownChunks(MarkdownDocument *document);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

private:
    void follow(int from);

    MarkdownDocument *m_document;
    QList<MarkdownRange *> m_ranges;
};
