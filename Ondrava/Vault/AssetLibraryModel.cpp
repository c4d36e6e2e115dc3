#include "AssetLibraryModel.h"

#include "AssetRepository.h"
#include "DataStore.h"
#include "HorizontalSpace.h"

#include <QDateTime>

#include <algorithm>

AssetLibraryModel::AssetLibraryModel(VaultServices services, QObject *parent)
    : QAbstractListModel(parent), m_services(std::move(services))
{
    connect(m_services.store, &DataStore::didSave, this, &AssetLibraryModel::reload);
    reload();
}

QString AssetLibraryModel::searchText(const QString &query)
{
    return trimmedHorizontalSpace(query).toLower();
}

bool AssetLibraryModel::matches(const Asset &asset, std::optional<AssetKind> kind, bool favoritesOnly,
                                const QString &search)
{
    if (kind && asset.kind != *kind)
        return false;
    if (favoritesOnly && !asset.favorite)
        return false;
    if (search.isEmpty())
        return true;
    if (asset.title.toLower().contains(search) || asset.displayName().toLower().contains(search)
        || asset.login().toLower().contains(search) || asset.notes.toLower().contains(search))
        return true;
    return std::any_of(asset.tags.begin(), asset.tags.end(), [&](const QString &t) { return t.toLower().contains(search); });
}

void AssetLibraryModel::reload()
{
    m_library = m_services.assets->library();
    m_graph = AssetGraph(m_library.assets, m_library.relations);
    m_issueCount = AssetSecurity::issueCount(m_library.assets, m_graph, QDateTime::currentMSecsSinceEpoch());
    refilter();
    emit contentChanged();
}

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
    const auto &assets = m_library.assets;
    std::stable_sort(keyed.begin(), keyed.end(), [&assets](const auto &a, const auto &b) {
        const bool favoriteA = assets.at(a.second).favorite, favoriteB = assets.at(b.second).favorite;
        if (favoriteA != favoriteB)
            return favoriteA;
        return a.first < b.first;
    });
    beginResetModel();
    m_shown.clear();
    m_shown.reserve(keyed.size());
    for (const auto &[key, place] : keyed)
        m_shown << place;
    endResetModel();
}

QList<Asset> AssetLibraryModel::shown() const
{
    QList<Asset> out;
    out.reserve(m_shown.size());
    for (const qsizetype place : m_shown)
        out << m_library.assets.at(place);
    return out;
}

void AssetLibraryModel::setQuery(const QString &query)
{
    if (query == m_query)
        return;
    m_query = query;
    refilter();
    emit filterChanged();
}

void AssetLibraryModel::setKindFilter(int kind)
{
    if (kind == m_kindFilter)
        return;
    m_kindFilter = kind;
    refilter();
    emit filterChanged();
}

void AssetLibraryModel::setFavoritesOnly(bool on)
{
    if (on == m_favoritesOnly)
        return;
    m_favoritesOnly = on;
    refilter();
    emit filterChanged();
}

QStringList AssetLibraryModel::kindLabels() const
{
    QStringList out;
    for (AssetKind kind : AssetKinds::all())
        out << AssetKinds::label(kind);
    return out;
}

int AssetLibraryModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_shown.size());
}

QVariant AssetLibraryModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown.size())
        return {};
    const Asset &asset = m_library.assets.at(m_shown.at(index.row()));
    switch (role) {
    case IdRole: return asset.id;
    case TitleRole: return asset.displayName();
    case LoginRole: return asset.login();
    case KindRole: return AssetKinds::label(asset.kind);
    case ColorRole: return asset.color();
    case LetterRole: return asset.displayName().left(1).toUpper();
    case FavoriteRole: return asset.favorite;
    case DependentsRole: return int(m_graph.incoming.value(asset.id).size());
    }
    return {};
}

QHash<int, QByteArray> AssetLibraryModel::roleNames() const
{
    return {{IdRole, "assetId"},     {TitleRole, "title"},       {LoginRole, "login"},
            {KindRole, "kindLabel"}, {ColorRole, "tint"},        {LetterRole, "letter"},
            {FavoriteRole, "favorite"}, {DependentsRole, "dependents"}};
}
