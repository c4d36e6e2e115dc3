/*
 * Holds the state behind the launcher panel: the query, the recent row, the grid of folders and
 * applications, the selection and the open folder. rebuild derives the recent row and the grid
 * from catalogue, folders, usage and query, and runs after a change to any of them. One index runs
 * through both parts, recent row first and then the grid, and selection, movement and opening all
 * use it. Folder edits go to LauncherFolders, are saved, and then pass through foldersChanged,
 * which drops an open folder that no longer exists and rebuilds.
 */
#include "LauncherModel.h"

#include "AppCatalog.h"
#include "AppIconCache.h"
#include "DesktopApplications.h"
#include "LauncherFolders.h"
#include "LauncherUsage.h"

#include <QCoreApplication>
#include <QHash>
#include <QSet>

namespace {

// Bounded work per keystroke whatever is pasted into the field.
constexpr int MaxQueryLength = 200;

} // namespace

LauncherModel::LauncherModel(LauncherDeps deps, QObject *parent)
    : QObject(parent), m_deps(std::move(deps)), m_grid(new LauncherTileModel(this))
{
    connect(m_deps.catalog, &AppCatalog::appsChanged, this, [this] { rebuild(); });
    connect(m_deps.catalog, &AppCatalog::scanApplied, this, [this](bool complete) {
        // Only a scan that listed every folder may drop folder members as uninstalled.
        if (!complete || m_deps.catalog->apps().isEmpty())
            return;
        QSet<QString> ids;
        ids.reserve(m_deps.catalog->apps().size());
        for (const InstalledApp &app : m_deps.catalog->apps())
            ids.insert(app.id);
        // `auto` makes a copy although folders() returns a reference, so prune cannot change it
        // and the comparison below sees what was dropped. QList shares its data until one side is
        // written, so the copy is cheap.
        const auto before = m_deps.folders->folders();
        m_deps.folders->prune(ids);
        if (m_deps.folders->folders() != before) {
            m_deps.folders->save();
            foldersChanged();
        }
    });
    rebuild();
}

// The limits come first and the area last, so the minimum size cannot push the panel off a small
// screen. An area of 1920 by 1080 gives 1344 by 778; one of 700 by 480 is first raised to 760 by
// 500, then cut back to 700 by 480.
QSize LauncherModel::panelSize(const QRect &area)
{
    const int width = std::min(1480, std::max(760, qRound(0.7 * area.width())));
    const int height = std::min(1000, std::max(500, qRound(0.72 * area.height())));
    return {std::min(width, area.width()), std::min(height, area.height())};
}

bool LauncherModel::installed(const QString &appId) const
{
    return m_deps.catalog->app(appId).has_value();
}

// An unknown application gives an empty map.
QVariantMap LauncherModel::appItem(const QString &appId) const
{
    const auto app = m_deps.catalog->app(appId);
    return app ? appTile(*app).toMap() : QVariantMap();
}

LauncherTile LauncherModel::appTile(const InstalledApp &app)
{
    LauncherTile tile;
    tile.id = app.id;
    tile.name = app.name;
    tile.url = app.url;
    return tile;
}

QVariantList LauncherModel::items() const
{
    QVariantList items;
    items.reserve(tiles().size());
    for (const LauncherTile &tile : tiles())
        items << tile.toMap();
    return items;
}

void LauncherModel::setQuery(const QString &query)
{
    // Cut before comparing, so text typed beyond the limit changes nothing and costs no rebuild.
    const QString bounded = query.left(MaxQueryLength);
    if (m_query == bounded)
        return;
    m_query = bounded;
    emit queryChanged();
    rebuild(false);
    closeFolder();
    // Comes last because closeFolder may select the closed folder's tile; new results start at the
    // first item.
    setSelected(0);
}

void LauncherModel::rebuild(bool byKey)
{
    QList<LauncherTile> tiles;
    const LauncherUsage::Snapshot usage = m_deps.usage->snapshot(m_deps.clock->now().toUTC());
    // A query of spaces only counts as none and shows the normal grid.
    if (!m_query.trimmed().isEmpty()) {
        // A hit inside a folder says which folder holds it.
        QHash<QString, QString> folderNames;
        for (const LauncherFolder &folder : m_deps.folders->folders()) {
            for (const QString &id : folder.apps)
                folderNames.insert(id, folder.name);
        }
        for (const InstalledApp &app : LauncherSearch::search(m_deps.catalog->apps(), m_query.trimmed(), usage)) {
            LauncherTile tile = appTile(app);
            tile.folderName = folderNames.value(app.id);
            tiles << tile;
        }
    } else {
        // Folder tiles first, by name; then the loose applications in name order.
        QSet<QString> inFolders;
        QList<QPair<QString, LauncherTile>> folderTiles;
        for (const LauncherFolder &folder : m_deps.folders->folders()) {
            LauncherTile tile;
            tile.kind = LauncherTile::Kind::folder;
            tile.id = folder.id;
            tile.name = folder.name;
            for (const QString &id : folder.apps) {
                // Recorded for every member, also those beyond the four icons, since this set
                // keeps them out of the loose applications below. An uninstalled member takes up
                // none of the four icon places.
                inFolders.insert(id);
                if (tile.icons.size() < 4 && installed(id))
                    tile.icons << LauncherTile::iconUrl(id);
            }
            // The folder name gets a sort key the same way names elsewhere do, so the order does
            // not follow the raw text. Folders with equal keys keep their stored order, as the
            // sort is stable.
            folderTiles.append({SearchKeys(folder.name, {}).sortKey, tile});
        }
        std::stable_sort(folderTiles.begin(), folderTiles.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        tiles.reserve(folderTiles.size() + m_deps.catalog->appsByName().size());
        for (const auto &tile : folderTiles)
            tiles << tile.second;
        for (const InstalledApp &app : m_deps.catalog->appsByName()) {
            if (!inFolders.contains(app.id))
                tiles << appTile(app);
        }
    }
    QVariantList recent;
    if (m_query.trimmed().isEmpty()) {
        // The last eight launched; one since uninstalled leaves its place empty.
        for (const QString &id : usage.recent(RecentLimit)) {
            if (installed(id))
                recent << appItem(id);
        }
    }
    m_grid->setTiles(tiles, byKey);
    emit itemsChanged();
    // The recent row's tiles are made again only when it changed.
    if (recent != m_recent) {
        m_recent = recent;
        emit recentChanged();
    }
    // The selection stays where it was: past the end it selects nothing until the next move.
}

// Needed after every change to the folders. openFolderChanged is emitted even when the same folder
// stays open, because its name or its contents may have changed.
void LauncherModel::foldersChanged()
{
    if (!m_openFolder.isEmpty() && !m_deps.folders->folder(m_openFolder)) {
        m_openFolder.clear();
        setRenaming(false);
    }
    emit openFolderChanged();
    rebuild();
}

void LauncherModel::setSelected(int index)
{
    if (m_selected == index)
        return;
    m_selected = index;
    emit selectedChanged();
}

int LauncherModel::appCount() const
{
    return int(m_deps.catalog->apps().size());
}

void LauncherModel::setColumns(int columns)
{
    // At least one column, so row arithmetic has a divisor.
    columns = std::max(1, columns);
    if (m_columns == columns)
        return;
    m_columns = columns;
    emit columnsChanged();
}

void LauncherModel::setRenaming(bool renaming)
{
    if (m_renaming == renaming)
        return;
    m_renaming = renaming;
    emit renamingChanged();
}

// Gives the index one row up or down, or `current` when there is no row that way. With 8 recent
// tiles in 5 columns the grid starts at 8: down from 6 leads to 9, the same column of the grid's
// first row, and down from 4 leads to 7, as the second row is short.
int LauncherModel::moveRowOnce(int current, bool down) const
{
    // The recent row, then the grid (or the hits alone): each a grid of `m_columns` of its own.
    struct Section
    {
        int start, count;
    };
    QList<Section> sections;
    if (!m_recent.isEmpty())
        sections.append({0, int(m_recent.size())});
    sections.append({int(m_recent.size()), int(tiles().size())});
    const int n = std::max(1, m_columns);
    qsizetype at = 0;
    // Stops at the last section at the latest, so an index past the end is treated as part of the
    // grid.
    while (at < sections.size() - 1 && current >= sections[at].start + sections[at].count)
        ++at;
    const Section &section = sections[at];
    const int local = current - section.start;
    const int row = local / n;
    const int column = local % n;
    if (!down) {
        if (row > 0)
            return current - n;
        if (at == 0)
            return current;
        // The same column in the last row above, or its last tile when that row is shorter.
        const Section &above = sections[at - 1];
        // Up from 12 in that example: column 4, `last` is 7, its row starts at 5, and 5 + 4 = 9 is
        // limited to 7.
        const int last = above.count - 1;
        return above.start + std::min(last / n * n + column, last);
    }
    // Rounds up, so a partly filled last row counts: 8 tiles in 5 columns are 2 rows.
    const int rows = (section.count + n - 1) / n;
    if (row < rows - 1)
        return section.start + std::min(local + n, section.count - 1);
    if (at == sections.size() - 1)
        return current;
    const Section &below = sections[at + 1];
    // The grid can be empty below a recent row; the selection then stays.
    return below.count > 0 ? below.start + std::min(column, below.count - 1) : current;
}

void LauncherModel::moveRow(int rows)
{
    const int total = itemCount();
    if (total == 0 || rows == 0)
        return;
    // rebuild may leave the selection past the end, so it is brought into range before moving. The
    // steps run on a local value, and selectedChanged fires once at most.
    int target = std::clamp(m_selected, 0, total - 1);
    for (int step = 0; step < std::abs(rows); ++step)
        target = moveRowOnce(target, rows > 0);
    setSelected(target);
}

int LauncherModel::itemCount() const
{
    return int(m_recent.size() + tiles().size());
}

// Counts from 1: quickOpen(1) opens the item at index 0, and smaller numbers do nothing.
void LauncherModel::quickOpen(int n)
{
    if (n >= 1)
        openAt(n - 1);
}

void LauncherModel::openAt(int index)
{
    if (index < 0 || index >= itemCount())
        return;
    // Indexes below the size of the recent row belong to it; for the rest that size is subtracted
    // to get the grid's row. With 8 recent tiles, index 10 is grid tile 2.
    if (index < m_recent.size()) {
        launch(m_recent.at(index).toMap().value(QStringLiteral("id")).toString());
        return;
    }
    const LauncherTile &tile = tiles().at(index - m_recent.size());
    if (tile.isFolder())
        enterFolder(tile.id);
    else
        launch(tile.id);
}

// Undoes one layer per call: first the renaming, then the open folder. False means there was
// nothing to undo here, so the caller can act on the key itself.
bool LauncherModel::cancel()
{
    if (m_renaming) {
        setRenaming(false);
        return true;
    }
    if (!m_openFolder.isEmpty()) {
        closeFolder();
        return true;
    }
    return false;
}

void LauncherModel::moveSelection(int step)
{
    const int total = itemCount();
    if (total == 0)
        return;
    // Through the recent row and the grid as one list, across the boundary, never wrapping.
    setSelected(std::clamp(std::clamp(m_selected, 0, total - 1) + step, 0, total - 1));
}

void LauncherModel::activate()
{
    openAt(m_selected);
}

// A failed start reports its error and leaves usage, recent row and signals alone. On success the
// launch is recorded and the lists rebuilt before `launched` goes out, so a receiver already finds
// the new recent row.
bool LauncherModel::launch(const QString &appId)
{
    const auto app = m_deps.catalog->app(appId);
    if (!app)
        return false;
    if (const auto error = m_deps.launcher->launch(app->url.toLocalFile())) {
        // Not counted and the launcher stays: the user sees why.
        if (m_deps.notify)
            m_deps.notify(QCoreApplication::translate("LauncherModel", "无法打开「%1」：%2").arg(app->name, *error));
        return false;
    }
    m_deps.usage->record(appId, m_deps.clock->now().toUTC());
    m_deps.usage->save();
    rebuild();
    emit launched(appId);
    return true;
}

QString LauncherModel::openFolderName() const
{
    const auto folder = m_deps.folders->folder(m_openFolder);
    return folder ? folder->name : QString();
}

QVariantList LauncherModel::folderItems() const
{
    QVariantList items;
    if (const auto folder = m_deps.folders->folder(m_openFolder)) {
        for (const QString &id : folder->apps) {
            // Members that are not installed stay in the folder's list and are only left out here,
            // until prune removes them.
            if (installed(id))
                items << appItem(id);
        }
    }
    return items;
}

void LauncherModel::enterFolder(const QString &folderId)
{
    if (!m_deps.folders->folder(folderId) || m_openFolder == folderId)
        return;
    m_openFolder = folderId;
    setRenaming(false);
    emit openFolderChanged();
}

// The id is kept aside because clearing m_openFolder loses it, and it is needed to find the tile.
// If the grid shows no such tile, as during a search, the selection stays as it is.
void LauncherModel::closeFolder()
{
    if (m_openFolder.isEmpty())
        return;
    const QString closed = m_openFolder;
    m_openFolder.clear();
    setRenaming(false);
    emit openFolderChanged();
    // The closed folder's tile is selected again where it now stands.
    for (int i = 0; i < tiles().size(); ++i) {
        if (tiles().at(i).isFolder() && tiles().at(i).id == closed) {
            setSelected(int(m_recent.size()) + i);
            return;
        }
    }
}

// Puts the application in a new folder with a neighbour, opens it and starts renaming. The partner
// is the first free candidate whose sort key is greater, else the first free one: among b, c and
// d, c is paired with d, and d with b. Recent applications are tried before those in the grid.
void LauncherModel::newFolder(const QString &appId)
{
    if (!installed(appId))
        return;
    const QString key = m_deps.catalog->app(appId)->keys.sortKey;
    std::optional<InstalledApp> first;
    std::optional<InstalledApp> partner;
    QStringList candidates;
    for (const QVariant &value : std::as_const(m_recent))
        candidates << value.toMap().value(QStringLiteral("id")).toString();
    for (const LauncherTile &tile : tiles()) {
        if (!tile.isFolder())
            candidates << tile.id;
    }
    for (const QString &id : std::as_const(candidates)) {
        // Recent tiles and search hits can already sit in a folder; skipping them keeps the new
        // folder from pulling a member out of another.
        if (id == appId || m_deps.folders->folderContaining(id))
            continue;
        const auto app = m_deps.catalog->app(id);
        if (!app)
            continue;
        if (!first)
            first = app;
        if (app->keys.sortKey > key) {
            partner = app;
            break;
        }
    }
    if (!partner)
        partner = first;
    if (!partner)
        return;
    // createFolder may move the application out of an earlier folder, as create removes it there
    // first.
    const QString folder = createFolder({appId, partner->id});
    if (folder.isEmpty())
        return;
    enterFolder(folder);
    // Has to follow enterFolder, which switches renaming off.
    setRenaming(true);
}

// Leaves out the folder that already holds the application, since moving it there would do
// nothing.
QVariantList LauncherModel::folderTargets(const QString &appId) const
{
    const auto holder = m_deps.folders->folderContaining(appId);
    QVariantList targets;
    for (const LauncherFolder &folder : m_deps.folders->folders()) {
        if (holder && holder->id == folder.id)
            continue;
        targets << QVariantMap{{QStringLiteral("id"), folder.id}, {QStringLiteral("name"), folder.name}};
    }
    return targets;
}

QString LauncherModel::folderOf(const QString &appId) const
{
    const auto holder = m_deps.folders->folderContaining(appId);
    return holder ? holder->id : QString();
}

bool LauncherModel::dropOnTile(const QString &draggedId, const QString &targetKind, const QString &targetId)
{
    // Drops carry text from anywhere: only installed applications go into folders.
    if (!installed(draggedId) || draggedId == targetId)
        return false;
    if (targetKind == QLatin1String("folder")) {
        if (!m_deps.folders->folder(targetId))
            return false;
        addToFolder(draggedId, targetId);
        return true;
    }
    if (targetKind != QLatin1String("app") || !installed(targetId))
        return false;
    // A recent tile or search hit may be an application inside a folder. The dragged one then
    // joins that folder, and no new folder takes the target away from it.
    if (const auto holder = m_deps.folders->folderContaining(targetId)) {
        addToFolder(draggedId, holder->id);
        return true;
    }
    // The target comes first in the new folder, the dragged application second.
    return !createFolder({targetId, draggedId}).isEmpty();
}

// Dragging out of the open folder: accepted only for an application which that folder holds, so
// other drops on the backdrop are refused.
bool LauncherModel::dropOnBackdrop(const QString &appId)
{
    const auto folder = m_deps.folders->folder(m_openFolder);
    if (!folder || !folder->apps.contains(appId))
        return false;
    removeFromFolder(appId);
    return true;
}

// Returns the new folder's id, or an empty string when fewer than two distinct installed
// applications remain. Filtering first also means that the lookup of each category below finds its
// application.
QString LauncherModel::createFolder(const QStringList &appIds)
{
    QStringList ids;
    for (const QString &id : appIds) {
        if (installed(id) && !ids.contains(id))
            ids << id;
    }
    if (ids.size() < 2)
        return {};
    QList<std::optional<QString>> categories;
    for (const QString &id : ids)
        categories << m_deps.catalog->app(id)->category;
    const auto folder = m_deps.folders->create(ids, LauncherFolders::defaultName(categories));
    if (!folder)
        return {};
    m_deps.folders->save();
    foldersChanged();
    return folder->id;
}

void LauncherModel::renameFolder(const QString &folderId, const QString &name)
{
    m_deps.folders->rename(folderId, name);
    m_deps.folders->save();
    setRenaming(false);
    foldersChanged();
}

void LauncherModel::addToFolder(const QString &appId, const QString &folderId)
{
    if (!installed(appId))
        return;
    m_deps.folders->add(appId, folderId);
    m_deps.folders->save();
    foldersChanged();
}

void LauncherModel::removeFromFolder(const QString &appId)
{
    m_deps.folders->removeApp(appId);
    // removeApp changes memory only; without this call the removal would be lost at the next
    // start.
    m_deps.folders->save();
    foldersChanged();
    clampSelection();
}

void LauncherModel::dissolveFolder(const QString &folderId)
{
    // Cleared before the deletion, so no call in between looks up a folder that is gone;
    // foldersChanged then emits the signal for it.
    if (m_openFolder == folderId)
        m_openFolder.clear();
    m_deps.folders->deleteFolder(folderId);
    m_deps.folders->save();
    foldersChanged();
    clampSelection();
}

// Pulls a selection past the end back to the last item, or to 0 when there are no items.
void LauncherModel::clampSelection()
{
    setSelected(std::min(m_selected, std::max(0, itemCount() - 1)));
}

void LauncherModel::removeFromRecent(const QString &appId)
{
    m_deps.usage->removeFromRecent(appId);
    m_deps.usage->save();
    rebuild();
}

void LauncherModel::reveal(const QString &appId)
{
    if (const auto app = m_deps.catalog->app(appId))
        m_deps.launcher->reveal(app->url.toLocalFile());
}

// The icon address of an empty id serves as the prefix; what follows it in `source` is the key
// looked up in the cache. Other addresses, or having no cache, give false.
bool LauncherModel::iconReady(const QString &source) const
{
    const QString prefix = LauncherTile::iconUrl(QString());
    return m_deps.icons && source.startsWith(prefix) && m_deps.icons->contains(source.mid(prefix.size()));
}

// Puts the launcher into its starting state before it is shown. The final setSelected has to stay
// last, as closeFolder may have moved the selection to a folder tile.
void LauncherModel::prepare()
{
    m_deps.catalog->startQuery();
    m_deps.catalog->refresh(60);
    closeFolder();
    // The recent row as the launches since the last showing left it.
    if (m_query.isEmpty())
        rebuild();
    else
        setQuery(QString());
    // Return at once opens the first tile: the most recent application.
    setSelected(0);
}
