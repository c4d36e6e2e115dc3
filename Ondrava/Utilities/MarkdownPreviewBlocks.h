#pragma once

#include <QAbstractListModel>
#include <QStringList>

// The Markdown preview in blocks of safe rich text, so that the view lays out only the blocks
// in sight and an edit replaces only the blocks it changed.
class MarkdownPreviewBlocks : public QAbstractListModel
{
    Q_OBJECT

public:
    enum Role { HtmlRole = Qt::UserRole + 1 };

    using QAbstractListModel::QAbstractListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QStringList &blocks() const { return m_blocks; }
    // Keeps the blocks the new list shares at its start and end, and replaces only those between.
    void replace(const QStringList &blocks);

private:
    QStringList m_blocks;
};
