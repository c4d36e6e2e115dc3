#pragma once

// Why the record store could not be opened or written, for a reason the interface can word.
enum class StoreFailure { none, notADatabase, damaged, noAccess, diskFull, busy, ioError, other };

// The failure of an SQLite result code (extended codes count by their primary code).
StoreFailure storeFailureOf(int sqliteCode);
