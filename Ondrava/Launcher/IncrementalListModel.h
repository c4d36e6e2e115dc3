#pragma once

#include <QAbstractListModel>
#include <QList>

#include <algorithm>
#include <functional>

// A list model whose rows are replaced keystroke by keystroke: a reset would make the view
// destroy and create every delegate again, so rows that differ are updated in place and only
// the surplus is inserted or removed at the end.
class IncrementalListModel : public QAbstractListModel
{
public:
    using QAbstractListModel::QAbstractListModel;

protected:
    // `dependentRows`: how many rows after a changed one show something of it (a section
    // header drawn from the row before) and change with it.
    template<typename T, typename Same = std::equal_to<T>>
    void replaceRows(QList<T> &rows, const QList<T> &next, int dependentRows = 0, Same same = {})
    {
        const qsizetype oldCount = rows.size();
        const qsizetype newCount = next.size();
        const qsizetype common = std::min(oldCount, newCount);
        qsizetype first = 0;
        while (first < common && same(rows.at(first), next.at(first)))
            ++first;
        qsizetype last = common - 1;
        while (last >= first && same(rows.at(last), next.at(last)))
            --last;
        if (newCount < oldCount) {
            beginRemoveRows({}, int(newCount), int(oldCount - 1));
            rows.resize(newCount);
            endRemoveRows();
        }
        for (qsizetype i = first; i <= last; ++i)
            rows[i] = next.at(i);
        if (first <= last) {
            const qsizetype end = std::min(last + dependentRows, common - 1);
            emit dataChanged(index(int(first)), index(int(end)));
        }
        if (newCount > oldCount) {
            beginInsertRows({}, int(oldCount), int(newCount - 1));
            rows.append(next.mid(oldCount));
            endInsertRows();
        }
    }
};
