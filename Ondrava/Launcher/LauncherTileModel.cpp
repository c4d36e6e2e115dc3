/*
 * Serves launcher tiles to the view as one variant map per row, under a single role. setTiles()
 * chooses how a new list replaces the old one: matched by identity or by position.
 */
#include "LauncherTileModel.h"

QString LauncherTile::iconUrl(const QString &appId)
{
    return QStringLiteral("image://appicon/") + appId;
}

QVariantMap LauncherTile::toMap() const
{
    if (isFolder()) {
        return {{QStringLiteral("kind"), QStringLiteral("folder")},
                {QStringLiteral("id"), id},
                {QStringLiteral("name"), name},
                {QStringLiteral("apps"), QVariant(icons)}};
    }
    QVariantMap map{{QStringLiteral("kind"), QStringLiteral("app")},
                    {QStringLiteral("id"), id},
                    {QStringLiteral("name"), name},
                    {QStringLiteral("path"), url.toLocalFile()},
                    {QStringLiteral("icon"), iconUrl(id)}};
    // The key is present for a search hit even when the folder name is empty, and absent for a
    // plain grid tile.
    if (folderName)
        map.insert(QStringLiteral("folderName"), *folderName);
    return map;
}

int LauncherTileModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat: rows have no children, so a valid parent reports none.
    return parent.isValid() ? 0 : int(m_tiles.size());
}

QVariant LauncherTileModel::data(const QModelIndex &index, int role) const
{
    // The row check answers an index that outlived a shrunken list with an empty value.
    if (role != TileRole || !index.isValid() || index.row() >= m_tiles.size())
        return {};
    return m_tiles.at(index.row()).toMap();
}

QHash<int, QByteArray> LauncherTileModel::roleNames() const
{
    return {{TileRole, "tile"}};
}

void LauncherTileModel::setTiles(const QList<LauncherTile> &tiles, bool byKey)
{
    if (!byKey) {
        replaceRows(m_tiles, tiles);
        return;
    }
    // Applications and folders have ids of their own kinds; the kind keeps them apart anyway.
    replaceRowsByKey(m_tiles, tiles, [](const LauncherTile &tile) {
        return std::pair<bool, QString>(tile.isFolder(), tile.id);
    });
}
