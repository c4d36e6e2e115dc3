#pragma once

#include <QAbstractListModel>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QList>
#include <QString>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The save dialog's state: the folder it lists (its folders first, then its files), the name the
// user types, and what 保存 leads to. The file saved is always the folder shown with the name
// typed: picking a file's row only puts its name into the field, and neither a change of folder
// nor a change in the folder's listing touches the name. A file that exists is replaced only once
// the user has confirmed it by its full path; the data folder (see ChosenFiles) is refused with
// the reason. The listing reads names and types alone: no file is opened.
class SaveChooserModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString folder READ folder NOTIFY folderChanged)
    Q_PROPERTY(bool canGoUp READ canGoUp NOTIFY folderChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)
    // Why 保存 did not save, for the user; empty when nothing is wrong.
    Q_PROPERTY(QString problem READ problem NOTIFY stateChanged)
    // The full path of a file that exists, waiting for the user to say whether to replace it.
    Q_PROPERTY(QString replacing READ replacing NOTIFY stateChanged)

public:
    enum Role { NameRole = Qt::UserRole + 1, FolderRole };

    explicit SaveChooserModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    QString folder() const { return m_folder; }
    bool canGoUp() const;
    QString name() const { return m_name; }
    void setName(const QString &name);
    bool canSave() const { return !m_name.trimmed().isEmpty(); }
    QString problem() const { return m_problem; }
    QString replacing() const { return m_replacing; }

    // Starts over with the proposed file: its name, in its folder where that can be shown (else
    // where the application's dialogs start).
    Q_INVOKABLE void start(const QUrl &proposed);
    // A folder's row goes into it; a file's row puts its name into the field.
    Q_INVOKABLE void open(int row);
    Q_INVOKABLE void up();
    // Lists the folder again.
    Q_INVOKABLE void refresh();
    // 保存: `chosen` with the file, a question when it exists, or a problem.
    Q_INVOKABLE void save();
    // The answers to the question.
    Q_INVOKABLE void replace();
    Q_INVOKABLE void keep();

signals:
    void folderChanged();
    void nameChanged();
    void stateChanged();
    // The file to write, and whether the user confirmed replacing the file there.
    void chosen(const QUrl &file, bool replace);

private:
    void setFolder(const QString &folder);
    void setState(const QString &problem, const QString &replacing);

    QString m_folder;
    QString m_name;
    QString m_problem;
    QString m_replacing;
    QFileInfoList m_entries;
    // The listing follows the folder while it is shown; the name never does.
    QFileSystemWatcher m_watch;
};
