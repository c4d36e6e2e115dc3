#pragma once

#include "RecordScreenModel.h"

#include <QVariantList>

// Every note, pinned ones first and then newest first, filtered by the search text.
class NotesScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString query READ query WRITE setQuery NOTIFY queryChanged)
    // {id, title, subtitle, trailing} per shown note.
    Q_PROPERTY(QVariantList rows READ rows NOTIFY rowsChanged)
    Q_PROPERTY(QString emptyText READ emptyText NOTIFY rowsChanged)

public:
    explicit NotesScreenModel(RecordEnvironment environment, QObject *parent = nullptr);

    QString query() const { return m_query; }
    void setQuery(const QString &query);
    QVariantList rows() const { return m_rows; }
    QString emptyText() const;

    Q_INVOKABLE void openNote(qint64 id);

signals:
    void queryChanged();
    void rowsChanged();

protected:
    void loadRecords() override;

private:
    QString m_query;
    QVariantList m_rows;
};
