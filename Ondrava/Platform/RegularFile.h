#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// Reading a file that came from outside (a drop, a link, a picker).
namespace RegularFile {

// The bytes of the regular file at `path` (symbolic links followed), at most `limit` of them.
// None for anything else: a folder, a FIFO or device (never waited on), a missing or unreadable
// file, one larger than `limit`, or one ChosenFiles refuses (never opened).
std::optional<QByteArray> read(const QString &path, qint64 limit);

} // namespace RegularFile
