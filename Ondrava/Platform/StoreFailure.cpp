/*
 * Sorts SQLite result codes into the few reasons the interface distinguishes.
 */
#include "StoreFailure.h"

#include <sqlite3.h>

StoreFailure storeFailureOf(int sqliteCode)
{
    using F = StoreFailure;
    // The low byte is the primary code: SQLITE_IOERR_READ is 266, and 266 & 0xff is 10,
    // SQLITE_IOERR.
    switch (sqliteCode & 0xff) {
    case SQLITE_OK:
    case SQLITE_DONE:
    case SQLITE_ROW: return F::none;
    case SQLITE_NOTADB: return F::notADatabase;
    case SQLITE_CORRUPT: return F::damaged;
    case SQLITE_CANTOPEN:
    case SQLITE_PERM:
    case SQLITE_READONLY:
    case SQLITE_AUTH: return F::noAccess;
    case SQLITE_FULL: return F::diskFull;
    case SQLITE_BUSY:
    case SQLITE_LOCKED: return F::busy;
    case SQLITE_IOERR: return F::ioError;
    default: return F::other;
    }
}
