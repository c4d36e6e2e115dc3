/*
 * Turns the query, store saves and finished searches into list rows, and keeps the selected row.
 * Each of these triggers ends in `recompute`, which gathers the hits anew and touches the rows
 * only if they differ. A count of the views on show decides when the index is warmed and when a
 * timer may release it. Without a store there is neither index nor message search, and the list
 * stays empty.
 */
#include "GlobalSearchModel.h"

#include "DataStore.h"
#include "GlobalSearchIndex.h"
#include "MessageRecord.h"
#include "MessageSearch.h"

#include <algorithm>

GlobalSearchModel::GlobalSearchModel(GlobalSearchDeps deps, QObject *parent)
    : IncrementalListModel(parent), m_deps(std::move(deps))
{
    // Leaves `m_index` and `m_messages` null together, which is why the other methods test for
    // them.
    if (!m_deps.store)
        return;
    m_index = std::make_unique<GlobalSearchIndex>(*m_deps.store);
    // A heavy store's records take longer than a frame to index: a keystroke never waits for them.
    m_index->buildOffThread([this] { recompute(); });
    m_messages = new MessageSearch(*m_deps.store, this);
    connect(m_messages, &MessageSearch::found, this, &GlobalSearchModel::recompute);
    m_warm.setSingleShot(true);
    connect(&m_warm, &QTimer::timeout, this,
            [this] { m_index->warm(m_deps.selfPerson->id()); });
    // The records' keys of a heavy store weigh tens of megabytes: kept while the search is on show.
    m_release.setSingleShot(true);
    m_release.setInterval(ReleaseAfterHiddenMs);
    connect(&m_release, &QTimer::timeout, this, [this] {
        // A warm-up still waiting would build again what is released here.
        m_warm.stop();
        m_index->release();
    });
    connect(m_deps.store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
        // Comes before the index check, because a save of messages alone outdates no section and
        // would return below without renewing the message matches.
        if (models.contains(MessageRecord::staticSchema().typeName) && !m_query.trimmed().isEmpty())
            m_messages->search(m_query);
        if (!m_index->invalidate(models))
            return;
        recompute();
        // Each save restarts the timer, so a run of saves leads to one warm-up after the last. It
        // is needed for a blank query, where `gather` returns before it starts a build.
        if (m_views > 0)
            m_warm.start(WarmAfterSaveMs);
    });
}

void GlobalSearchModel::setViewShown(bool shown)
{
    // Never falls below zero, so an extra hide cannot cancel a later show. With two views, hiding
    // one leaves 1 and the index is kept.
    m_views = std::max(0, m_views + (shown ? 1 : -1));
    if (!m_index)
        return;
    if (m_views == 0) {
        m_release.start();
        return;
    }
    m_release.stop();
    // The first keystroke would otherwise wait for every record's keys.
    m_index->warm(m_deps.selfPerson->id());
}

qsizetype GlobalSearchModel::indexedCount() const
{
    return m_index ? m_index->entryCount() : 0;
}

GlobalSearchModel::~GlobalSearchModel() = default;

void GlobalSearchModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    emit queryChanged();
    // The message search answers later through `found`; the call below already lists what the
    // index can match.
    if (m_messages)
        m_messages->search(query);
    recompute();
    // A new query selects the top row, after the rows are replaced, so that the change is
    // signalled on the new rows. A recompute after a save leaves the selected number as it was.
    setSelected(0);
}

void GlobalSearchModel::recompute()
{
    QList<SearchHit> next;
    // Both sides must be trimmed text: "tea " and "tea" count as the same query.
    if (m_index) {
        // Matches of another text wait for the search of this one.
        const bool current = m_messages->matchedQuery() == m_query.trimmed();
        next = GlobalSearch::hits(m_query, *m_index, m_deps.selfPerson->id(),
                                  current ? m_messages->matches() : QList<MessageSearch::Match>());
    }
    if (next == m_hits)
        return;
    // Taken before `replaceRows`, which brings `m_hits` up to `next`; afterwards the sizes would
    // no longer differ.
    const bool counted = next.size() != m_hits.size();
    // The row below a changed one may show or drop its section's header.
    replaceRows(m_hits, next, 1);
    if (counted)
        emit countChanged();
}

// Accepts a row outside the list and signals data changes only for rows that exist; `activate`
// checks the range before opening.
void GlobalSearchModel::setSelected(int row)
{
    if (row == m_selected)
        return;
    const int previous = m_selected;
    m_selected = row;
    for (int r : {previous, row}) {
        if (r >= 0 && r < count())
            emit dataChanged(index(r), index(r), {SelectedRole});
    }
    emit selectedChanged();
}

void GlobalSearchModel::moveDown()
{
    // With 3 rows, row 2 stays 2. In an empty list the inner `max` turns -1 into 0, so the
    // selection never becomes negative here.
    setSelected(std::min(m_selected + 1, std::max(count() - 1, 0)));
}

void GlobalSearchModel::moveUp()
{
    setSelected(std::max(m_selected - 1, 0));
}

void GlobalSearchModel::activate()
{
    if (m_selected >= 0 && m_selected < count())
        openAt(m_selected);
}

void GlobalSearchModel::openAt(int row)
{
    if (row < 0 || row >= count())
        return;
    // A copy, because whoever handles `closeRequested` may change the query and with it `m_hits`
    // before the hit is opened.
    const SearchHit hit = m_hits.at(row);
    emit closeRequested();
    if (m_deps.open)
        m_deps.open(hit);
}

int GlobalSearchModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : count();
}

QVariant GlobalSearchModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const int row = index.row();
    const SearchHit &hit = m_hits.at(row);
    switch (role) {
    case HitIdRole:
        return hit.id;
    case IconRole:
        return hit.icon;
    case TitleRole:
        return hit.title;
    case SubtitleRole:
        return hit.subtitle;
    // Depends on the row above as well, so a change in one row can alter the header of the next.
    case HeaderRole:
        // A section's title above its first row.
        if (!hit.section.isEmpty() && (row == 0 || m_hits.at(row - 1).section != hit.section))
            return GlobalSearch::sectionTitle(hit.section);
        return QString();
    case DividerRole:
        return hit.section.isEmpty() && row > 0;
    case SelectedRole:
        return row == m_selected;
    default:
        return {};
    }
}

QHash<int, QByteArray> GlobalSearchModel::roleNames() const
{
    return {{HitIdRole, "hitId"},       {IconRole, "icon"},           {TitleRole, "title"},
            {SubtitleRole, "subtitle"}, {HeaderRole, "sectionHeader"}, {DividerRole, "dividerBefore"},
            {SelectedRole, "isSelected"}};
}
