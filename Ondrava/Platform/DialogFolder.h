#pragma once

#include <QString>

// Where the application's file and folder dialogs start: the folder the user last chose in
// any of them, else Downloads, else home. Never the process's working directory, and never the
// application's data folder: a dialog listing the store's files may read their first bytes to
// tell their type, and the store's SQLite locks go with the first close of any descriptor of
// its files, whoever opened it.
namespace DialogFolder {

inline constexpr const char *lastKey = "dialogs.last_folder";

// The folder a dialog opens in. `preset`, a folder or a file proposed by the caller, is used
// (its folder, for a file) when it is an existing folder outside the data folder.
QString start(const QString &preset = QString());
// Remembers where the user chose a file (its folder) or a folder, for the next dialog.
void remember(const QString &chosen);

} // namespace DialogFolder
