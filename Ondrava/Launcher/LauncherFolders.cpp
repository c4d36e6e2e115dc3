/*
 * Keeps the launcher's folders as a list in memory and mirrors it to a JSON file. The constructor
 * reads that file once; lookups then search the list and hand out copies, while create, add,
 * rename, deleteFolder and prune change the list and write the whole file again. removeApp and
 * dropSmallFolders touch memory only, so a caller of removeApp has to call save itself. Placing an
 * application goes through removeApp first, which is what keeps it out of two folders at once.
 */
#include "LauncherFolders.h"

#include "AppLanguage.h"

#include <QFile>
#include <QHash>
#include <QSaveFile>
#include <QTextBoundaryFinder>
#include <QUuid>

#include <nlohmann/json.hpp>

namespace {

// Larger files are no folder list this program wrote.
constexpr qint64 maxFileSize = 4 * 1024 * 1024;

QString folderText()
{
    return localizedText(QStringLiteral("文件夹"));
}

// All or nothing: a missing key, a wrong type or one application id that is not a string discards
// the whole list, never just the bad entry.
QList<LauncherFolder> load(const QString &path)
{
    QFile file(path);
    if (path.isEmpty() || !file.open(QIODevice::ReadOnly) || file.size() > maxFileSize)
        return {};
    const QByteArray data = file.readAll();
    // The last argument switches exceptions off. Broken text then parses to a discarded value,
    // which is not an array, so the next check returns an empty list.
    const nlohmann::json root = nlohmann::json::parse(data.constBegin(), data.constEnd(), nullptr, false);
    if (!root.is_array())
        return {};
    QList<LauncherFolder> folders;
    for (const nlohmann::json &item : root) {
        if (!item.is_object())
            return {};
        const auto id = item.find("id");
        const auto name = item.find("name");
        const auto apps = item.find("apps");
        if (id == item.end() || !id->is_string() || name == item.end() || !name->is_string() || apps == item.end()
            || !apps->is_array())
            return {};
        LauncherFolder folder{QString::fromStdString(id->get<std::string>()),
                              QString::fromStdString(name->get<std::string>()), {}};
        for (const nlohmann::json &app : *apps) {
            if (!app.is_string())
                return {};
            folder.apps << QString::fromStdString(app.get<std::string>());
        }
        folders << folder;
    }
    return folders;
}

} // namespace

// m_path is declared before m_folders, so it is already filled when load reads it. Swapping the
// two declarations would pass load a string that is not constructed yet.
LauncherFolders::LauncherFolders(QString path) : m_path(std::move(path)), m_folders(load(m_path))
{
}

std::optional<LauncherFolder> LauncherFolders::folder(const QString &id) const
{
    for (const LauncherFolder &f : m_folders) {
        if (f.id == id)
            return f;
    }
    return std::nullopt;
}

// The first match is enough, since create and add take an application out of its old folder before
// placing it.
std::optional<LauncherFolder> LauncherFolders::folderContaining(const QString &appId) const
{
    for (const LauncherFolder &f : m_folders) {
        if (f.apps.contains(appId))
            return f;
    }
    return std::nullopt;
}

void LauncherFolders::dropSmallFolders()
{
    m_folders.removeIf([](const LauncherFolder &f) { return f.apps.size() < 2; });
}

void LauncherFolders::removeApp(const QString &appId)
{
    for (LauncherFolder &f : m_folders)
        f.apps.removeAll(appId);
    // Runs after the loop because it erases from the list the loop walks. Taking b out of a folder
    // of a and b leaves one application, so the folder goes and a is loose.
    dropSmallFolders();
}

std::optional<LauncherFolder> LauncherFolders::create(const QStringList &appIds, const QString &proposedName)
{
    // Duplicates go before the count: a, a is one application and returns below without having
    // touched any folder.
    QStringList ids;
    for (const QString &id : appIds) {
        if (!ids.contains(id))
            ids << id;
    }
    if (ids.size() < 2)
        return std::nullopt;
    // The new folder is appended only after this loop; otherwise removeApp would take the
    // applications out of it again and dissolve it.
    for (const QString &id : std::as_const(ids))
        removeApp(id);
    LauncherFolder folder{QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper(), normalizedName(proposedName), ids};
    m_folders << folder;
    save();
    return folder;
}

void LauncherFolders::add(const QString &appId, const QString &folderId)
{
    // Leaving early when the application is already there matters: for a folder of two, removeApp
    // would shrink it to one and dissolve it before the application could be put back.
    const auto target = folder(folderId);
    if (!target || target->apps.contains(appId))
        return;
    removeApp(appId);
    for (LauncherFolder &f : m_folders) {
        if (f.id == folderId) {
            f.apps << appId;
            save();
            return;
        }
    }
}

void LauncherFolders::rename(const QString &folderId, const QString &proposedName)
{
    // Compared after normalizing, so a name that differs only by outer spaces causes no write.
    const QString name = normalizedName(proposedName);
    for (LauncherFolder &f : m_folders) {
        if (f.id != folderId)
            continue;
        if (f.name == name)
            return;
        f.name = name;
        save();
        return;
    }
}

void LauncherFolders::deleteFolder(const QString &folderId)
{
    m_folders.removeIf([&](const LauncherFolder &f) { return f.id == folderId; });
    save();
}

void LauncherFolders::prune(const QSet<QString> &installed)
{
    // Against an empty set every application would count as uninstalled and all folders would
    // dissolve.
    if (installed.isEmpty())
        return;
    bool changed = false;
    for (LauncherFolder &f : m_folders) {
        const qsizetype before = f.apps.size();
        f.apps.removeIf([&](const QString &id) { return !installed.contains(id); });
        changed = changed || f.apps.size() != before;
    }
    // Compared as well as `changed`, because a folder read from the file with fewer than two
    // applications is dropped without any id having been removed.
    const qsizetype count = m_folders.size();
    dropSmallFolders();
    if (changed || m_folders.size() != count)
        save();
}

void LauncherFolders::save()
{
    if (m_path.isEmpty())
        return;
    nlohmann::json root = nlohmann::json::array();
    for (const LauncherFolder &f : std::as_const(m_folders)) {
        nlohmann::json apps = nlohmann::json::array();
        for (const QString &id : f.apps)
            apps.push_back(id.toStdString());
        root.push_back({{"id", f.id.toStdString()}, {"name", f.name.toStdString()}, {"apps", std::move(apps)}});
    }
    // A reader never sees a half-written file; a failed write keeps the folders in memory.
    QSaveFile file(m_path);
    if (!file.open(QIODevice::WriteOnly))
        return;
    const std::string text = root.dump();
    file.write(text.data(), qint64(text.size()));
    // Only commit puts the new text in place of the old file; without it QSaveFile throws the
    // written data away.
    file.commit();
}

QString LauncherFolders::normalizedName(const QString &proposed)
{
    const QString trimmed = proposed.trimmed();
    if (trimmed.isEmpty())
        return folderText();
    // Counts what a reader sees as one character: a letter with a combining accent or a joined
    // emoji is one step and is never cut in half. `position` counts UTF-16 units, which is what
    // left() takes.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, trimmed);
    int count = 0;
    qsizetype position = 0;
    while ((position = finder.toNextBoundary()) > 0) {
        // A name of exactly 24 is returned whole and one of 25 loses its last. Shorter names run
        // until toNextBoundary returns -1, which ends the loop.
        if (++count == 24)
            return trimmed.left(position);
    }
    return trimmed;
}

// An unknown category gives nothing instead of its raw text, and defaultName then falls back to
// the general name.
std::optional<QString> LauncherFolders::categoryName(const QString &category)
{
    // The table holds source texts that are only marked for translation; localizedText runs at
    // each return, not when the table is built.
    static const QHash<QString, const char *> names = {
        {u"productivity"_qs, QT_TRANSLATE_NOOP("Ondrava", "效率")},
        {u"developer-tools"_qs, QT_TRANSLATE_NOOP("Ondrava", "开发工具")},
        {u"utilities"_qs, QT_TRANSLATE_NOOP("Ondrava", "实用工具")},
        {u"social-networking"_qs, QT_TRANSLATE_NOOP("Ondrava", "社交")},
        {u"music"_qs, QT_TRANSLATE_NOOP("Ondrava", "音乐")},
        {u"video"_qs, QT_TRANSLATE_NOOP("Ondrava", "视频")},
        {u"photography"_qs, QT_TRANSLATE_NOOP("Ondrava", "摄影")},
        {u"graphics-design"_qs, QT_TRANSLATE_NOOP("Ondrava", "图形与设计")},
        {u"entertainment"_qs, QT_TRANSLATE_NOOP("Ondrava", "娱乐")},
        {u"business"_qs, QT_TRANSLATE_NOOP("Ondrava", "商务")},
        {u"education"_qs, QT_TRANSLATE_NOOP("Ondrava", "教育")},
        {u"finance"_qs, QT_TRANSLATE_NOOP("Ondrava", "财务")},
        {u"news"_qs, QT_TRANSLATE_NOOP("Ondrava", "新闻")},
        {u"reference"_qs, QT_TRANSLATE_NOOP("Ondrava", "参考资料")},
        {u"lifestyle"_qs, QT_TRANSLATE_NOOP("Ondrava", "生活")},
        {u"travel"_qs, QT_TRANSLATE_NOOP("Ondrava", "旅游")},
        {u"weather"_qs, QT_TRANSLATE_NOOP("Ondrava", "天气")},
        {u"sports"_qs, QT_TRANSLATE_NOOP("Ondrava", "体育")},
        {u"healthcare-fitness"_qs, QT_TRANSLATE_NOOP("Ondrava", "健康健美")},
        {u"medical"_qs, QT_TRANSLATE_NOOP("Ondrava", "医疗")},
    };
    // "public.app-category.Puzzle-Games" becomes "puzzle-games", and the ending alone decides, so
    // all kinds of games share one name.
    const QString rest = category.toLower().remove(u"public.app-category."_qs);
    if (rest.endsWith(u"games"))
        return localizedText(QStringLiteral("游戏"));
    const auto it = names.constFind(rest);
    if (it == names.constEnd())
        return std::nullopt;
    return localizedText(QString::fromUtf8(*it));
}

QString LauncherFolders::defaultName(const QList<std::optional<QString>> &categories)
{
    // Names are compared, not categories: "puzzle-games" and "action-games" agree, while "music"
    // and "video" give the general name. One application without a known category is enough for
    // the general name, and so is an empty list.
    std::optional<QString> shared;
    for (qsizetype i = 0; i < categories.size(); ++i) {
        const auto name = categories.at(i) ? categoryName(*categories.at(i)) : std::nullopt;
        if (!name || (i > 0 && name != shared))
            return folderText();
        shared = name;
    }
    return shared.value_or(folderText());
}
