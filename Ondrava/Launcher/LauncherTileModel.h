#pragma once

#include "IncrementalListModel.h"

#include <QStringList>
#include <QUrl>
#include <QVariantMap>

#include <optional>

// One tile of the launcher: an application or a folder.
struct LauncherTile
{
    enum class Kind { app, folder };

    Kind kind = Kind::app;
    QString id;
    QString name;
    // An application's desktop entry file (shared with the catalogue: no text made per tile).
    QUrl url;
    // A folder's first icons.
    QStringList icons;
    // A search hit: the name of the folder holding it, empty when loose.
    std::optional<QString> folderName;

    bool isFolder() const { return kind == Kind::folder; }
    // What the view reads: {kind: "app"|"folder", id, name, path, icon, apps, folderName}.
    QVariantMap toMap() const;
    static QString iconUrl(const QString &appId);

    bool operator==(const LauncherTile &other) const = default;
};

// The launcher's grid. A rescan changes the rows by identity: a tile that came or went is inserted
// or removed alone and every other tile keeps its delegate, icon and state. A keystroke's hits are
// another list: they fill the delegates already made, place by place.
class LauncherTileModel : public IncrementalListModel
{
    Q_OBJECT
public:
    enum Role { TileRole = Qt::UserRole + 1 };

    using IncrementalListModel::IncrementalListModel;

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    const QList<LauncherTile> &tiles() const { return m_tiles; }
    // `byKey` false: the tiles are updated place by place, for a list that is not the same one
    // changed (the hits of another query).
    void setTiles(const QList<LauncherTile> &tiles, bool byKey = true);

private:
    QList<LauncherTile> m_tiles;
};
