/*
 * Serves rendered HTML strings as a flat list model and replaces them row by row.
 */
#include "MarkdownPreviewBlocks.h"

int MarkdownPreviewBlocks::rowCount(const QModelIndex &parent) const
{
    // A valid parent is itself a row, and rows of a flat list have no children.
    return parent.isValid() ? 0 : int(m_blocks.size());
}

QVariant MarkdownPreviewBlocks::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_blocks.size() || role != HtmlRole)
        return {};
    return m_blocks.at(index.row());
}

QHash<int, QByteArray> MarkdownPreviewBlocks::roleNames() const
{
    return {{HtmlRole, "html"}};
}

void MarkdownPreviewBlocks::replace(const QStringList &blocks)
{
    const qsizetype oldCount = m_blocks.size();
    const qsizetype newCount = blocks.size();
    qsizetype head = 0;
    while (head < oldCount && head < newCount && m_blocks.at(head) == blocks.at(head))
        ++head;
    qsizetype tail = 0;
    // The bounds stop short of the head, so no row is counted twice: going from a, a to a, head is
    // 1, tail stays 0 and one row is removed.
    while (tail < oldCount - head && tail < newCount - head &&
           m_blocks.at(oldCount - 1 - tail) == blocks.at(newCount - 1 - tail))
        ++tail;
    const qsizetype oldMiddle = oldCount - head - tail;
    const qsizetype newMiddle = newCount - head - tail;
    // Rows present on both sides change in place; the rest are removed or inserted.
    const qsizetype changed = std::min(oldMiddle, newMiddle);
    for (qsizetype i = head; i < head + changed; ++i)
        m_blocks[i] = blocks.at(i);
    if (changed > 0)
        emit dataChanged(index(int(head)), index(int(head + changed - 1)), {HtmlRole});
    const qsizetype at = head + changed;
    if (oldMiddle > changed) {
        beginRemoveRows({}, int(at), int(at + oldMiddle - changed - 1));
        // Only the surplus rows still differ here, so assigning the whole list drops exactly the
        // rows announced. With head 1, old middle 3 and new middle 1, rows 2 to 3 go.
        m_blocks = blocks;
        endRemoveRows();
    } else if (newMiddle > changed) {
        beginInsertRows({}, int(at), int(at + newMiddle - changed - 1));
        m_blocks = blocks;
        endInsertRows();
    }
}
