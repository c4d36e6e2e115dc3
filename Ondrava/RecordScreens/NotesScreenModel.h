#pragma once

#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

// Every note, pinned ones first and then newest first, filtered by the search text.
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

public:
    explicit NotesScreenModel(RecordEnvironment environment, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QVariantList rows() const { return m_rows.rows(); }
    KeyedRowsModel *rowModel() { return &m_rows; }
    QString emptyText() const;

    Q_INVOKABLE void openNote(qint64 id);

signals:
    void queryChanged();

protected:
    void loadRecords() override;

private:
    QString m_query;
    KeyedRowsModel m_rows{QStringLiteral("id")};
};
