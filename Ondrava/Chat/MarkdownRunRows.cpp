/*
 * Cuts a rows model down to its first rows, filtering again whenever the limit changes.
 */
#include "MarkdownRunRows.h"

#include <algorithm>

void MarkdownRunRows::setLimit(int limit)
{
    limit = std::max(0, limit);
    if (limit == m_limit)
        return;
    m_limit = limit;
    invalidateRowsFilter();
    emit limitChanged();
}

bool MarkdownRunRows::filterAcceptsRow(int sourceRow, const QModelIndex &) const
{
    return sourceRow < m_limit;
}
