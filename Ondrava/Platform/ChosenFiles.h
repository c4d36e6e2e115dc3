#pragma once

#include <QList>
#include <QString>
#include <QUrl>

// The one check every reader and writer of a file the user chose passes before it opens
// anything (a file dialog, a drop, a paste, a file handed over at start, a folder for calendars
// or contacts): nothing inside the application's data folder, and none of the files a record
// store of this process has open, wherever they lie. SQLite's POSIX locks belong to the process
// and go with the first close() of any descriptor of the file, whoever opened it; a write there
// replaces the live records. Paths are compared canonically (links followed), open stores by
// device and inode as well; nothing is opened.
namespace ChosenFiles {

// The absolute, clean path of a local address (also a bare absolute path, as Qt's own dialog
// hands out for a typed name); empty for a remote or a relative one, which is never taken as
// relative to the working directory.
QString localPath(const QUrl &address);

// Whether the path (links followed; it need not exist) is the data folder or lies inside it.
bool inDataFolder(const QString &path);

// Why the file must not be read, as a sentence for the user; empty when it may be.
QString readRefusal(const QString &path);
// The first refusal among the addresses; empty when every one may be read.
QString readRefusal(const QList<QUrl> &addresses);
// Why nothing may be written at `path`, which may not exist yet; empty when it may.
QString saveRefusal(const QString &path);
// Why the folder may not hold calendars, contacts or task lists; empty when it may.
QString folderRefusal(const QString &path);

// A database file this process opens: it, its log, shared memory and journal are refused too,
// wherever they lie. Counted: each `protect` is undone by one `release`.
void protect(const QString &databasePath);
void release(const QString &databasePath);

} // namespace ChosenFiles
