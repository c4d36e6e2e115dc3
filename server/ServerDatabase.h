#pragma once

#include <QSqlDatabase>
#include <QSqlError>
#include <QString>

#include <optional>

// Opens the server's database under its own connection name: PostgreSQL for a
// "postgres://" address (several server processes share it), else an SQLite file.
std::optional<QSqlDatabase> openServerDatabase(const QString &url, bool postgres, const QString &connection,
                                               QString *error);

// Whether a statement failed because the disk (or the database) is full: SQLite's
// SQLITE_FULL, PostgreSQL's disk_full.
bool isDiskFull(const QSqlError &error, bool postgres);
