#include "LauncherModel.h"

#include "AppCatalog.h"
#include "DesktopApplications.h"
#include "LauncherFolders.h"
#include "LauncherUsage.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// Bounded work per keystroke whatever is pasted into the field.
constexpr int MaxQueryLength = 200;

} // namespace

LauncherModel::LauncherModel(LauncherEnvironment environment, QObject *parent)
    : QObject(parent), m_env(std::move(environment))
{
    if (!m_env.now)
        m_env.now = [] { return QDateTime::currentDateTimeUtc(); };
    connect(m_env.catalog, &AppCatalog::appsChanged, this, &LauncherModel::rebuild);
    connect(m_env.catalog, &AppCatalog::scanApplied, this, [this](bool complete) {
        // Only a scan that listed every folder may drop folder members as uninstalled.
        if (!complete || m_env.catalog->apps().isEmpty())
            return;
        QSet<QString> ids;
        for (const InstalledApp &app : m_env.catalog->apps())
            ids.insert(app.id);
        const auto before = m_env.folders->folders();
        m_env.folders->prune(ids);
        if (m_env.folders->folders() != before) {
            m_env.folders->save();
            foldersChanged();
        }
    });
    rebuild();
}

bool LauncherModel::installed(const QString &appId) const
{
    return m_env.catalog->app(appId).has_value();
}

QVariantMap LauncherModel::appItem(const QString &appId) const
{
    const auto app = m_env.catalog->app(appId);
    if (!app)
        return {};
    return {{QStringLiteral("kind"), QStringLiteral("app")},
            {QStringLiteral("id"), app->id},
            {QStringLiteral("name"), app->name},
            {QStringLiteral("icon"), QStringLiteral("image://appicon/") + app->id}};
}

void LauncherModel::setQuery(const QString &query)
{
    const QString bounded = query.left(MaxQueryLength);
    if (m_query == bounded)
        return;
    m_query = bounded;
    emit queryChanged();
    rebuild();
}

void LauncherModel::rebuild()
{
    QVariantList items;
    const LauncherUsage::Snapshot usage = m_env.usage->snapshot(m_env.now());
    if (!m_query.trimmed().isEmpty()) {
        for (const InstalledApp &app : LauncherSearch::search(m_env.catalog->apps(), m_query.trimmed(), usage))
            items << appItem(app.id);
    } else {
        // Folders and loose applications together in name order.
        QSet<QString> inFolders;
        QList<QPair<QString, QVariantMap>> entries;
        for (const LauncherFolder &folder : m_env.folders->folders()) {
            QVariantList icons;
            for (const QString &id : folder.apps) {
                inFolders.insert(id);
                if (icons.size() < 4 && installed(id))
                    icons << QStringLiteral("image://appicon/") + id;
            }
            entries.append({SearchKeys(folder.name, {}).sortKey,
                            {{QStringLiteral("kind"), QStringLiteral("folder")},
                             {QStringLiteral("id"), folder.id},
                             {QStringLiteral("name"), folder.name},
                             {QStringLiteral("apps"), icons}}});
        }
        QList<InstalledApp> apps = m_env.catalog->apps();
        std::sort(apps.begin(), apps.end(), InstalledApp::alphabeticalOrder);
        for (const InstalledApp &app : apps) {
            if (!inFolders.contains(app.id))
                entries.append({app.keys.sortKey, appItem(app.id)});
        }
        std::stable_sort(entries.begin(), entries.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
        for (const auto &entry : entries)
            items << entry.second;
    }
    QVariantList recent;
    if (m_query.trimmed().isEmpty()) {
        for (const QString &id : usage.recent(RecentLimit * 2)) {
            if (recent.size() < RecentLimit && installed(id))
                recent << appItem(id);
        }
    }
    m_items = items;
    m_recent = recent;
    emit itemsChanged();
    setSelected(m_query.trimmed().isEmpty() || m_items.isEmpty() ? -1 : 0);
}

void LauncherModel::foldersChanged()
{
    if (!m_openFolder.isEmpty() && !m_env.folders->folder(m_openFolder))
        m_openFolder.clear();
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

void LauncherModel::moveSelection(int step)
{
    if (m_items.isEmpty())
        return;
    setSelected(std::clamp(m_selected < 0 ? 0 : m_selected + step, 0, int(m_items.size()) - 1));
}

void LauncherModel::activate()
{
    if (m_selected < 0 || m_selected >= m_items.size())
        return;
    const QVariantMap item = m_items.at(m_selected).toMap();
    if (item.value(QStringLiteral("kind")) == QLatin1String("folder"))
        enterFolder(item.value(QStringLiteral("id")).toString());
    else
        launch(item.value(QStringLiteral("id")).toString());
}

bool LauncherModel::launch(const QString &appId)
{
    const auto app = m_env.catalog->app(appId);
    if (!app)
        return false;
    if (const auto error = m_env.launcher->launch(app->url.toLocalFile())) {
        // Not counted and the launcher stays: the user sees why.
        if (m_env.notify)
            m_env.notify(QCoreApplication::translate("LauncherModel", "无法打开「%1」：%2").arg(app->name, *error));
        return false;
    }
    m_env.usage->record(appId, m_env.now());
    m_env.usage->save();
    rebuild();
    emit launched(appId);
    return true;
}

QString LauncherModel::openFolderName() const
{
    const auto folder = m_env.folders->folder(m_openFolder);
    return folder ? folder->name : QString();
}

QVariantList LauncherModel::folderItems() const
{
    QVariantList items;
    if (const auto folder = m_env.folders->folder(m_openFolder)) {
        for (const QString &id : folder->apps) {
            if (installed(id))
                items << appItem(id);
        }
    }
    return items;
}

void LauncherModel::enterFolder(const QString &folderId)
{
    if (!m_env.folders->folder(folderId) || m_openFolder == folderId)
        return;
    m_openFolder = folderId;
    emit openFolderChanged();
}

void LauncherModel::closeFolder()
{
    if (m_openFolder.isEmpty())
        return;
    m_openFolder.clear();
    emit openFolderChanged();
}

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
        categories << m_env.catalog->app(id)->category;
    const auto folder = m_env.folders->create(ids, LauncherFolders::defaultName(categories));
    if (!folder)
        return {};
    m_env.folders->save();
    foldersChanged();
    return folder->id;
}

void LauncherModel::renameFolder(const QString &folderId, const QString &name)
{
    m_env.folders->rename(folderId, name);
    m_env.folders->save();
    foldersChanged();
}

void LauncherModel::addToFolder(const QString &appId, const QString &folderId)
{
    if (!installed(appId))
        return;
    m_env.folders->add(appId, folderId);
    m_env.folders->save();
    foldersChanged();
}

void LauncherModel::removeFromFolder(const QString &appId)
{
    m_env.folders->removeApp(appId);
    m_env.folders->save();
    foldersChanged();
}

void LauncherModel::dissolveFolder(const QString &folderId)
{
    m_env.folders->deleteFolder(folderId);
    m_env.folders->save();
    foldersChanged();
}

void LauncherModel::removeFromRecent(const QString &appId)
{
    m_env.usage->removeFromRecent(appId);
    m_env.usage->save();
    rebuild();
}

void LauncherModel::reveal(const QString &appId)
{
    if (const auto app = m_env.catalog->app(appId))
        m_env.launcher->reveal(app->url.toLocalFile());
}

void LauncherModel::prepare()
{
    m_env.catalog->startQuery();
    m_env.catalog->refresh(60);
    closeFolder();
    setQuery(QString());
}
