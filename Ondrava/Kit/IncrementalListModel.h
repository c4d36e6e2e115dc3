#pragma once

#include <QAbstractListModel>
#include <QHash>
#include <QList>
#include <QSet>

#include <algorithm>
#include <functional>
#include <optional>
#include <type_traits>
#include <vector>

// A list model whose rows are replaced keystroke by keystroke: a reset would make the view
// destroy and create every delegate again, so rows that differ are updated in place and only
// the surplus is inserted or removed at the end. Long lists whose rows have an identity (a grid of
// applications rescanned) are updated by key instead: a row that came, went or moved is inserted
// or removed there alone, and every other row keeps its delegate.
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
        // With plain equality every row outside the changed ones equals the new list's: taking
        // the new list whole shares it instead of copying thousands of rows one by one. Rows
        // before an insertion must not change with it, so a longer list is updated first.
        constexpr bool plain = std::is_same_v<Same, std::equal_to<T>>;
        if (plain && newCount <= oldCount && first <= last) {
            rows = next;
        } else {
            for (qsizetype i = first; i <= last; ++i)
                rows[i] = next.at(i);
        }
        if (first <= last) {
            const qsizetype end = std::min(last + dependentRows, common - 1);
            emit dataChanged(index(int(first)), index(int(end)));
        }
        if (newCount > oldCount) {
            beginInsertRows({}, int(oldCount), int(newCount - 1));
            if (plain)
                rows = next;
            else
                rows.append(next.mid(oldCount));
            endInsertRows();
        }
    }

    // Keyed form: rows are matched by `key` (unique in each list; the positional form is used
    // otherwise). Rows gone, and the fewest rows whose order changed, are removed; new and moved
    // rows are inserted where they now stand; a kept row whose content differs is announced
    // changed.
    template<typename T, typename Key, typename Same = std::equal_to<T>>
    void replaceRowsByKey(QList<T> &rows, const QList<T> &next, Key key, Same same = {})
    {
        const auto inOrder = rowsInOrder(rows, next, key);
        if (!inOrder) {
            replaceRows(rows, next, 0, same);
            return;
        }
        const std::vector<bool> &stays = *inOrder;
        // Removals from the end, a contiguous range at a time.
        for (qsizetype i = rows.size() - 1; i >= 0;) {
            if (stays[i]) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !stays[first - 1])
                --first;
            beginRemoveRows({}, int(first), int(i));
            rows.remove(first, i - first + 1);
            endRemoveRows();
            i = first - 1;
        }
        // Now every row is in the new order: insert the missing ones, update the changed ones.
        ChangedRun changed(*this);
        for (qsizetype i = 0; i < next.size();) {
            if (i < rows.size() && key(rows.at(i)) == key(next.at(i))) {
                if (!same(rows.at(i), next.at(i))) {
                    rows[i] = next.at(i);
                    changed.add(i);
                }
                ++i;
                continue;
            }
            changed.flush();
            // A run of rows the list does not have yet, up to the next kept row.
            qsizetype end = i + 1;
            while (end < next.size() && (i >= rows.size() || key(rows.at(i)) != key(next.at(end))))
                ++end;
            beginInsertRows({}, int(i), int(end - 1));
            rows.insert(i, end - i, next.at(i));
            std::copy(next.begin() + i + 1, next.begin() + end, rows.begin() + i + 1);
            endInsertRows();
            i = end;
        }
        changed.flush();
    }

    // Other rows altogether (a search's results for a new query), matched by `key` as above: a
    // row in both lists and in the same order keeps its delegate as it is; every other delegate
    // takes a new row where it stands, or is moved to it, and only the surplus is inserted or
    // removed (from the end). A delegate costs more to make than to fill, and a kept one's
    // texts are not laid out again.
    template<typename T, typename Key, typename Same = std::equal_to<T>>
    void reuseRowsByKey(QList<T> &rows, const QList<T> &next, Key key, Same same = {})
    {
        auto inOrder = rowsInOrder(rows, next, key);
        if (!inOrder) {
            replaceRows(rows, next, 0, same);
            return;
        }
        using K = std::decay_t<decltype(key(next.first()))>;
        // Follows the rows as they move: whether each one keeps its row.
        std::vector<bool> &stays = *inOrder;
        QSet<K> staying;
        for (qsizetype i = 0; i < rows.size(); ++i) {
            if (stays[i])
                staying.insert(key(rows.at(i)));
        }
        qsizetype spare = rows.size() - staying.size();
        const qsizetype wanted = next.size() - staying.size();
        for (qsizetype i = rows.size() - 1; i >= 0 && spare > wanted;) {
            if (stays[i]) {
                --i;
                continue;
            }
            qsizetype first = i;
            while (first > 0 && !stays[first - 1] && spare - (i - first + 1) > wanted)
                --first;
            beginRemoveRows({}, int(first), int(i));
            rows.remove(first, i - first + 1);
            stays.erase(stays.begin() + first, stays.begin() + i + 1);
            endRemoveRows();
            spare -= i - first + 1;
            i = first - 1;
        }
        ChangedRun changed(*this);
        // Every move takes a row up, to the place being filled.
        const auto moveUp = [&](qsizetype from, qsizetype to) {
            changed.flush();
            beginMoveRows({}, int(from), int(from), {}, int(to));
            rows.move(from, to);
            const bool kept = stays[from];
            stays.erase(stays.begin() + from);
            stays.insert(stays.begin() + to, kept);
            endMoveRows();
        };
        const auto fill = [&](qsizetype i) {
            if (same(rows.at(i), next.at(i)))
                return;
            rows[i] = next.at(i);
            changed.add(i);
        };
        // The rows before `i` are the new list's.
        for (qsizetype i = 0; i < next.size(); ++i) {
            const K k = key(next.at(i));
            if (staying.contains(k)) {
                // Only spare rows stand before it: it moves up past them in one step, where
                // moving each of them to the end would shift every row after it as many times.
                qsizetype at = i;
                while (key(rows.at(at)) != k)
                    ++at;
                if (at != i)
                    moveUp(at, i);
                fill(i);
                continue;
            }
            qsizetype from = i;
            while (from < rows.size() && stays[from])
                ++from;
            if (from == rows.size()) {
                changed.flush();
                beginInsertRows({}, int(i), int(i));
                rows.insert(i, next.at(i));
                stays.insert(stays.begin() + i, false);
                endInsertRows();
                continue;
            }
            if (from != i)
                moveUp(from, i);
            fill(i);
        }
        changed.flush();
    }

private:
    // Rows changed one after another, announced together.
    class ChangedRun
    {
    public:
        explicit ChangedRun(IncrementalListModel &model) : m_model(model) {}
        void add(qsizetype row)
        {
            if (m_first < 0 || m_last != row - 1) {
                flush();
                m_first = row;
            }
            m_last = row;
        }
        void flush()
        {
            if (m_first >= 0)
                emit m_model.dataChanged(m_model.index(int(m_first)), m_model.index(int(m_last)));
            m_first = m_last = -1;
        }

    private:
        IncrementalListModel &m_model;
        qsizetype m_first = -1;
        qsizetype m_last = -1;
    };

    // Whether each row stays where it is among the rows kept: the longest run of them already
    // in the new order. None when a key repeats in either list.
    template<typename T, typename Key>
    static std::optional<std::vector<bool>> rowsInOrder(const QList<T> &rows, const QList<T> &next, Key key)
    {
        using K = std::decay_t<decltype(key(next.first()))>;
        QHash<K, qsizetype> target;
        target.reserve(next.size());
        for (qsizetype i = 0; i < next.size(); ++i) {
            const qsizetype before = target.size();
            target.insert(key(next.at(i)), i);
            if (target.size() == before)
                return std::nullopt;
        }
        // Each kept row's place in the new list; -1 for a row that goes.
        std::vector<qsizetype> place(rows.size(), -1);
        QSet<K> seen;
        seen.reserve(rows.size());
        for (qsizetype i = 0; i < rows.size(); ++i) {
            const K k = key(rows.at(i));
            const qsizetype before = seen.size();
            seen.insert(k);
            if (seen.size() == before)
                return std::nullopt;
            place[i] = target.value(k, -1);
        }
        std::vector<qsizetype> tails; // row of the smallest last place of each run length
        std::vector<qsizetype> previous(rows.size(), -1);
        for (qsizetype i = 0; i < qsizetype(place.size()); ++i) {
            if (place[i] < 0)
                continue;
            const auto at = std::lower_bound(tails.begin(), tails.end(), place[i],
                                             [&](qsizetype row, qsizetype p) { return place[row] < p; });
            previous[i] = at == tails.begin() ? -1 : *(at - 1);
            if (at == tails.end())
                tails.push_back(i);
            else
                *at = i;
        }
        std::vector<bool> stays(rows.size(), false);
        for (qsizetype i = tails.empty() ? -1 : tails.back(); i >= 0; i = previous[i])
            stays[i] = true;
        return stays;
    }
};
