/*
 * Lists one folder as model rows and turns a typed name into a file to save. start(), open() and
 * up() go through setFolder(), which moves the watcher, clears the pending state and lists again.
 * save() ends in a problem, a question held in m_replacing, or `chosen`; replace() and keep()
 * settle the question. A new name or folder drops problem and question alike, so neither outlives
 * the path it was about.
 */
#include "SaveChooserModel.h"

#include "ChosenFiles.h"
#include "DialogFolder.h"
#include "KitLanguage.h"

#include <QDir>

SaveChooserModel::SaveChooserModel(QObject *parent)
    : QAbstractListModel(parent)
{
    connect(&m_watch, &QFileSystemWatcher::directoryChanged, this, &SaveChooserModel::refresh);
}

int SaveChooserModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant SaveChooserModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const QFileInfo &entry = m_entries.at(index.row());
    switch (role) {
    case NameRole:
        return entry.fileName();
    case FolderRole:
        return entry.isDir();
    default:
        return {};
    }
}

QHash<int, QByteArray> SaveChooserModel::roleNames() const
{
    return {{NameRole, "name"}, {FolderRole, "folder"}};
}

bool SaveChooserModel::canGoUp() const
{
    return !m_folder.isEmpty() && !QDir(m_folder).isRoot();
}

void SaveChooserModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit nameChanged();
    setState({}, {});
}

void SaveChooserModel::start(const QUrl &proposed)
{
    const QString path = ChosenFiles::localPath(proposed);
    setFolder(DialogFolder::start(path));
    setName(path.isEmpty() ? QString() : QFileInfo(path).fileName());
    setState({}, {});
}

void SaveChooserModel::open(int row)
{
    if (row < 0 || row >= m_entries.size())
        return;
    // Copied, not referenced: setFolder() lists again and replaces m_entries while the entry is
    // still in use.
    const QFileInfo entry = m_entries.at(row);
    if (entry.isDir())
        setFolder(entry.absoluteFilePath());
    else
        setName(entry.fileName());
}

void SaveChooserModel::up()
{
    // Relies on the cleaned path having no trailing slash: "/a/b" gives "/a", while "/a/b/" would
    // give "/a/b" again.
    if (canGoUp())
        setFolder(QFileInfo(m_folder).absolutePath());
}

void SaveChooserModel::refresh()
{
    beginResetModel();
    // Names, types and sizes from the directory alone: nothing is opened to tell a file's type.
    m_entries = m_folder.isEmpty() ? QFileInfoList()
                                   : QDir(m_folder).entryInfoList(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot,
                                                                  QDir::DirsFirst | QDir::Name | QDir::IgnoreCase);
    endResetModel();
}

void SaveChooserModel::setFolder(const QString &folder)
{
    // Cleaned so that one folder has one spelling: "/a/c/../b/" and "/a/b" compare equal and leave
    // the watcher alone. It is watched before refresh() reads it, so a change in between brings
    // another listing.
    const QString clean = QDir::cleanPath(folder);
    if (clean != m_folder) {
        if (!m_folder.isEmpty())
            m_watch.removePath(m_folder);
        m_folder = clean;
        if (!m_folder.isEmpty())
            m_watch.addPath(m_folder);
        emit folderChanged();
    }
    setState({}, {});
    refresh();
}

void SaveChooserModel::setState(const QString &problem, const QString &replacing)
{
    if (problem == m_problem && replacing == m_replacing)
        return;
    m_problem = problem;
    m_replacing = replacing;
    emit stateChanged();
}

void SaveChooserModel::save()
{
    const QString name = m_name.trimmed();
    if (name.isEmpty() || m_folder.isEmpty())
        return;
    // Keeps the file directly in the folder shown: "../x" would leave it, and QDir::filePath()
    // returns an absolute name such as "/x" without the folder.
    if (name.contains(u'/') || name == u"." || name == u"..") {
        setState(kitText(QStringLiteral("文件名里不能有“/”，也不能是“.”或“..”。")), {});
        return;
    }
    const QString path = QDir(m_folder).filePath(name);
    if (const QString refusal = ChosenFiles::saveRefusal(path); !refusal.isEmpty()) {
        setState(refusal, {});
        return;
    }
    const QFileInfo target(path);
    if (target.isDir()) {
        setState(kitText(QStringLiteral("“%1”是一个文件夹，请换一个文件名。")).arg(name), {});
        return;
    }
    // exists() follows links and is false for one whose target is gone, so the link itself is
    // asked about too.
    if (target.exists() || target.isSymLink()) {
        setState({}, path);
        return;
    }
    DialogFolder::remember(m_folder);
    emit chosen(QUrl::fromLocalFile(path), false);
}

void SaveChooserModel::replace()
{
    if (m_replacing.isEmpty())
        return;
    // Taken before setState() clears m_replacing. m_folder is still this path's folder, since a
    // change of folder would have dropped the question.
    const QString path = m_replacing;
    setState({}, {});
    // Asked again in case the file became something else meanwhile.
    if (const QString refusal = ChosenFiles::saveRefusal(path); !refusal.isEmpty()) {
        setState(refusal, {});
        return;
    }
    DialogFolder::remember(m_folder);
    emit chosen(QUrl::fromLocalFile(path), true);
}

void SaveChooserModel::keep()
{
    setState({}, {});
}
