/*
 * Reads the library on a worker, keeps the result and offers it as list rows that are filtered,
 * sorted and paged. startReading() yields a Loaded, showWhenRead() lets only the newest one
 * through, and show() stores it and has refilter() rebuild m_shown. Those entries are positions in
 * m_library.assets, so replacing the assets calls for a refilter before rows are read again.
 * Changing the query, kind or favourites goes back to the first page and reruns only refilter(),
 * while showMore() just moves m_pageEnd.
 */
#include "AssetLibraryModel.h"

#include "AssetRepository.h"
#include "DataStore.h"
#include "HorizontalSpace.h"

#include <QDateTime>
#include <QPointer>

#include <QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>

AssetLibraryModel::AssetLibraryModel(VaultDeps services, QObject *parent, std::optional<QFuture<Loaded>> reading)
    : QAbstractListModel(parent), m_services(std::move(services))
{
    // Registered before the first read is shown or started, so a save that arrives meanwhile
    // starts a newer read and the older answer is dropped.
    m_services.store->onSavesOf(AssetRepository::libraryModels(), this, [this] { reload(); });
    if (reading)
        showWhenRead(*reading);
    else
        reload();
}

QFuture<AssetLibraryModel::Loaded> AssetLibraryModel::startReading(const VaultDeps &services)
{
    // Taken on the calling thread, so the issues are counted as of the moment the read was asked
    // for, however long the worker waits.
    const qint64 nowMs = QDateTime::currentMSecsSinceEpoch();
    return services.store->readOffThread([nowMs](DataStore &reader) {
        // The issues are counted from the same assets and graph that are returned, so the three
        // agree with each other.
        Loaded loaded{AssetRepository::indexedLibrary(reader), 0};
        loaded.issueCount = AssetSecurity::issueCount(loaded.indexed.library.assets, loaded.indexed.graph, nowMs);
        return loaded;
    });
}

// Both the filter and showsFigures() go through here, so a query of nothing but spaces counts as
// no search. "  GitHub " becomes "github".
QString AssetLibraryModel::searchText(const QString &query)
{
    return trimmedHorizontalSpace(query).toLower();
}

// `search` must come from searchText(): only the asset's side is lower-cased here, so a capital
// letter in it would match nothing.
bool AssetLibraryModel::matches(const Asset &asset, std::optional<AssetKind> kind, bool favoritesOnly,
                                const QString &search)
{
    if (kind && asset.kind != *kind)
        return false;
    if (favoritesOnly && !asset.favorite)
        return false;
    if (search.isEmpty())
        return true;
    // Notes and values other than the login are not searched: notes may hold what a glance
    // over the shoulder should not find.
    if (asset.title.toLower().contains(search) || asset.login().toLower().contains(search))
        return true;
    if (std::any_of(asset.tags.begin(), asset.tags.end(), [&](const QString &t) { return t.toLower().contains(search); }))
        return true;
    // The catalogue's name can differ from the title, so an asset the user has renamed is still
    // found by its service.
    return asset.displayName().toLower().contains(search);
}

void AssetLibraryModel::reload()
{
    showWhenRead(startReading(m_services));
}

void AssetLibraryModel::showWhenRead(QFuture<Loaded> reading)
{
    // Numbered before the finished check, so a result shown at once also outdates reads that are
    // still running.
    const quint64 load = ++m_load;
    // A finished read is shown without a trip through the event loop, so a model constructed with
    // one already has its rows.
    if (reading.isFinished()) {
        show(reading.result());
        return;
    }
    // Everything is passed as a parameter because parameters are copied into the coroutine's
    // frame; captures would die with the temporary lambda at the first suspension. The QPointer
    // covers the model being deleted during the wait.
    [](QPointer<AssetLibraryModel> self, QFuture<Loaded> reading, quint64 load) -> QCoro::Task<void> {
        co_await reading;
        if (self && load == self->m_load)
            self->show(reading.result());
    }(this, reading, load);
}

void AssetLibraryModel::show(Loaded loaded)
{
    m_library = std::move(loaded.indexed.library);
    m_graph = std::move(loaded.indexed.graph);
    m_issueCount = loaded.issueCount;
    m_loaded = true;
    // m_pageEnd is left alone, so a reload keeps as many pages open as the user had reached.
    refilter();
    emit contentChanged();
    emit chipsChanged();
    emit filterChanged(); // what is shown of them
}

// Rebuilds m_shown and the counts per kind from the whole library. The counts cover every match,
// including rows beyond the current page.
void AssetLibraryModel::refilter()
{
    const QString search = searchText(m_query);
    const std::optional<AssetKind> kind =
        m_kindFilter >= 0 && m_kindFilter < AssetKinds::all().size() ? std::optional(AssetKinds::all().at(m_kindFilter)) : std::nullopt;
    // Code-point order of the composed texts, each converted once rather than per comparison.
    // Places rather than copies: an asset is a dozen shared texts and lists.
    QList<std::pair<QList<uint>, qsizetype>> keyed;
    for (qsizetype i = 0; i < m_library.assets.size(); ++i) {
        const Asset &asset = m_library.assets.at(i);
        if (matches(asset, kind, m_favoritesOnly, search))
            keyed.append({asset.title.toLower().normalized(QString::NormalizationForm_C).toUcs4(), i});
    }
    // The sort is stable, so assets with equal titles keep the library's own order: creation time,
    // then id.
    const auto &assets = m_library.assets;
    // Sections by kind in the kinds' order; within one, favourites first, then by title.
    std::stable_sort(keyed.begin(), keyed.end(), [&assets](const auto &a, const auto &b) {
        const Asset &first = assets.at(a.second), &second = assets.at(b.second);
        if (first.kind != second.kind)
            return int(first.kind) < int(second.kind);
        if (first.favorite != second.favorite)
            return first.favorite;
        return a.first < b.first;
    });
    // Filtering and sorting worked on a local list, so the reset encloses only the exchange of the
    // rows.
    beginResetModel();
    m_shown.clear();
    m_shownPerKind.clear();
    m_shown.reserve(keyed.size());
    for (const auto &[key, place] : keyed) {
        m_shown << place;
        ++m_shownPerKind[int(assets.at(place).kind)];
    }
    endResetModel();
}

void AssetLibraryModel::showMore()
{
    if (!hasMore())
        return;
    // The page's end goes on by a page, past the rows there are: rows a save adds show too.
    const int first = rowCount();
    // Must be announced before m_pageEnd moves, since rowCount() depends on it. With 30 matches
    // and 12 rows shown, rows 12 to 29 are inserted and the end becomes 37. The hasMore() check
    // above keeps this range from being empty.
    beginInsertRows({}, first, int(std::min(m_shown.size(), m_pageEnd + rowsPerPage)) - 1);
    m_pageEnd += rowsPerPage;
    endInsertRows();
    emit filterChanged();
}

void AssetLibraryModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    m_pageEnd = firstPageRows;
    refilter();
    emit filterChanged();
}

// A kind and the favourites never narrow the list together: choosing one lets go of the other.
void AssetLibraryModel::setKindFilter(int kind)
{
    // Any value that is not a place in the list of kinds, such as a chip's -2, becomes -1, no
    // kind.
    kind = kind >= 0 && kind < AssetKinds::all().size() ? kind : -1;
    // Asking for no kind when none is set returns here and leaves the favourites switch as it is.
    if (kind == m_kindFilter && (kind < 0 || !m_favoritesOnly))
        return;
    m_kindFilter = kind;
    m_pageEnd = firstPageRows;
    if (kind >= 0)
        m_favoritesOnly = false;
    refilter();
    emit filterChanged();
    emit chipsChanged();
}

void AssetLibraryModel::setFavoritesOnly(bool on)
{
    if (on == m_favoritesOnly && (!on || m_kindFilter < 0))
        return;
    m_favoritesOnly = on;
    m_pageEnd = firstPageRows;
    if (on)
        m_kindFilter = -1;
    refilter();
    emit filterChanged();
    emit chipsChanged();
}

// Counts the whole library rather than the matches, so typing a query does not change the chips
// and setQuery() need not announce them.
QVariantList AssetLibraryModel::chips() const
{
    QHash<int, int> perKind;
    int favorites = 0;
    for (const Asset &asset : m_library.assets) {
        ++perKind[int(asset.kind)];
        favorites += asset.favorite;
    }
    const auto chip = [](const QString &label, int count, int kind, bool selected) {
        return QVariantMap{{QStringLiteral("text"), label + QLatin1Char(' ') + QString::number(count)},
                           {QStringLiteral("kind"), kind},
                           {QStringLiteral("selected"), selected}};
    };
    QVariantList out{chip(tr("全部"), total(), -1, m_kindFilter < 0 && !m_favoritesOnly),
                     chip(tr("收藏"), favorites, -2, m_favoritesOnly)};
    for (int i = 0; i < AssetKinds::all().size(); ++i) {
        if (perKind.value(i) > 0)
            out << chip(AssetKinds::label(AssetKinds::all().at(i)), perKind.value(i), i, m_kindFilter == i);
    }
    return out;
}

// A quota without a usable limit has no percentage and falls through to the dependents; a quota at
// 0 still shows "0%".
QString AssetLibraryModel::badge(const Asset &asset, int dependents)
{
    if (asset.quota) {
        if (const auto percent = asset.quota->percent())
            return QString::number(*percent) + QLatin1Char('%');
    }
    if (dependents > 0)
        return tr("被 %n 个依赖", nullptr, dependents);
    return {};
}

int AssetLibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(std::min(m_shown.size(), m_pageEnd));
}

QVariant AssetLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Asset &asset = m_library.assets.at(m_shown.at(index.row()));
    switch (role) {
    case IdRole: return asset.id;
    case TitleRole: return asset.title.isEmpty() ? tr("未命名") : asset.title;
    case StoredTitleRole: return asset.title;
    case LoginRole: return asset.login();
    case SubtitleRole: {
        const QString login = asset.login();
        return login.isEmpty() ? AssetKinds::label(asset.kind) : login;
    }
    case KindRole: return AssetKinds::label(asset.kind);
    case ColorRole: return asset.color();
    case TileTextRole: return asset.displayName();
    case ServiceRole: return asset.serviceId.value_or(QString());
    case FavoriteRole: return asset.favorite;
    case DependentsRole: return int(m_graph.incoming.value(asset.id).size());
    case BadgeRole: return badge(asset, int(m_graph.incoming.value(asset.id).size()));
    case FirstInSectionRole:
        // Comparing with the row before is enough because refilter() keeps the assets of one kind
        // together.
        return index.row() == 0 || m_library.assets.at(m_shown.at(index.row() - 1)).kind != asset.kind;
    case SectionRole:
        return AssetKinds::label(asset.kind) + QStringLiteral(" \u00b7 ") + QString::number(m_shownPerKind.value(int(asset.kind)));
    }
    return {};
}

QHash<int, QByteArray> AssetLibraryModel::roleNames() const
{
    return {{IdRole, "assetId"},         {TitleRole, "title"},         {LoginRole, "login"},     {KindRole, "kindLabel"},
            {ColorRole, "tint"},          {FavoriteRole, "favorite"}, {DependentsRole, "dependents"},
            {StoredTitleRole, "storedTitle"}, {SubtitleRole, "subtitle"}, {BadgeRole, "badge"},     {SectionRole, "section"},
            {TileTextRole, "tileText"},   {ServiceRole, "serviceId"}, {FirstInSectionRole, "firstInSection"}};
}
