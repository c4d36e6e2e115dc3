#pragma once

// What the files of the record sync source share among themselves. Not for use outside it.

#include <QString>

#include <optional>

namespace RecordSyncSourceInternals {

// A store that could not be read fails the whole export or apply.
[[noreturn]] void unreadable();
// "sha256:" and 64 lower-case hex digits: anything else never names a file or a blob.
std::optional<QString> imageHash(const QString &reference);

} // namespace RecordSyncSourceInternals
