#pragma once

#include <QString>

// Files and folders no other user of the machine may read: the data folder and the databases
// in it, the settings file and its folder. SQLite gives a database's write-ahead log and shared-memory file the mode of the
// database itself, so a database made owner-only before it is opened keeps them so too.
namespace OwnerOnly {

// Makes the folder (and its missing parents) and takes every right of others from it
// (0700). False when it could not be made or changed.
bool folder(const QString &path);
// Creates the file when it is missing, with mode 0600, and takes the rights of others from it.
// False when either failed.
bool file(const QString &path);
// Creates the database file when it is missing, with mode 0600, and takes the rights of
// others from it and from its journal, log and shared-memory files where they exist. False
// when any of that failed; opening the database goes ahead either way.
bool database(const QString &path);

} // namespace OwnerOnly
