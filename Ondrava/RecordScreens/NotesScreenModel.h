#pragma once

#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

#include <memory>

class Note;

// Every note, pinned ones first and then newest first, filtered by the search text. A search
// reads the notes' texts in the list's order until its page is full, on a worker over a
// connection of its own; `searching` holds while it runs.
class NotesScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // Role "row": {id, title, subtitle, trailing} per shown note, keyed by id, so a saved note
    // changes its own row and the others keep theirs.
    Q_PROPERTY(KeyedRowsModel *rowModel READ rowModel CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY queryChanged)
    Q_PROPERTY(bool searching READ searching NOTIFY searchingChanged)
    // Whether the list shows no row: there are no notes, or the search found none. The rows
    // shown before a search that found none stay in `rowModel`, for the view to hide, until
    // the next rows take their delegates: a word typed passes through words no note holds.
    Q_PROPERTY(bool empty READ empty NOTIFY emptyChanged)

public:
    explicit NotesScreenModel(RecordDeps deps, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    // The rows shown.
    QVariantList rows() const { return m_nothingFound ? QVariantList() : m_rows.rows(); }
    KeyedRowsModel *rowModel() { return &m_rows; }
    QString emptyText() const;
    bool searching() const { return m_searching; }
    bool empty() const { return m_nothingFound || m_rows.count() == 0; }

    Q_INVOKABLE void openNote(qint64 id);
    // The rows' dates in their widest forms, a line each: the view gives the dates the room of
    // the widest, so that a row given another note keeps its texts' width.
    Q_INVOKABLE QString widestDates() const;

    // How many notes a search reads the texts of at a time.
    static constexpr int searchSlice = 200;
    // A note's row shows lines of its text: fewer fill the window.
    static constexpr int firstPageRows = 9;

signals:
    void queryChanged();
    void searchingChanged();
    void emptyChanged();

protected:
    void loadRecords() override;

private:
    // These rows (at most one more than is shown), in the list's order.
    void show(QVariantList rows);
    // The rows of the notes listed.
    void showListed(const QList<qint64> &ids);
    void setSearching(bool searching);

    QString m_query;
    KeyedRowsModel m_rows{QStringLiteral("id")};
    // The query the rows shown were found by.
    QString m_shownQuery;
    bool m_searching = false;
    // The search found none, and the rows before it stay hidden.
    bool m_nothingFound = false;
    // Moves on at every load, so a search that ends after a newer one began is dropped.
    quint64 m_load = 0;
};
