/*
 * Registers a default SQLite VFS that passes calls on to the former default, but refuses writes
 * while the full flag is set and declines memory mapping. xOpen puts a small wrapper in front of
 * the real file and gives it kMethods, so later calls on that file arrive here and real() finds
 * where to send them. The state lies in globals, and the constructor takes the current default as
 * the real VFS, so one FullDisk must be gone before the next is made.
 */
#include "FullDisk.h"

#include <sqlite3.h>

#include <cstring>

std::atomic<bool> FullDisk::s_full = false;
std::atomic<int> FullDisk::s_refused = 0;

namespace {

// SQLite calls plain functions that get no FullDisk, so what they need lies here. The constructor
// points the last two at the class's private statics, which these functions cannot name
// themselves.
sqlite3_vfs *g_real = nullptr;
std::atomic<bool> *g_full = nullptr;
std::atomic<int> *g_refused = nullptr;

// Our file comes first, the real VFS's file right after it.
struct File
{
    // Must stay the first member: SQLite sees a File only as a sqlite3_file, and real() casts that
    // pointer back.
    sqlite3_file base;
    sqlite3_file *real;
};

sqlite3_file *real(sqlite3_file *file)
{
    return reinterpret_cast<File *>(file)->real;
}

int xClose(sqlite3_file *f) { return real(f)->pMethods->xClose(real(f)); }
int xRead(sqlite3_file *f, void *buffer, int amount, sqlite3_int64 offset)
{
    return real(f)->pMethods->xRead(real(f), buffer, amount, offset);
}
int xWrite(sqlite3_file *f, const void *buffer, int amount, sqlite3_int64 offset)
{
    // Refused before the real write, so not even part of the data reaches the file.
    if (*g_full) {
        ++*g_refused;
        return SQLITE_FULL;
    }
    return real(f)->pMethods->xWrite(real(f), buffer, amount, offset);
}
// The flag is not looked at here or in the calls below: truncating, syncing and locking go on
// while the disk is full.
int xTruncate(sqlite3_file *f, sqlite3_int64 size) { return real(f)->pMethods->xTruncate(real(f), size); }
int xSync(sqlite3_file *f, int flags) { return real(f)->pMethods->xSync(real(f), flags); }
int xFileSize(sqlite3_file *f, sqlite3_int64 *size) { return real(f)->pMethods->xFileSize(real(f), size); }
int xLock(sqlite3_file *f, int level) { return real(f)->pMethods->xLock(real(f), level); }
int xUnlock(sqlite3_file *f, int level) { return real(f)->pMethods->xUnlock(real(f), level); }
int xCheckReservedLock(sqlite3_file *f, int *out) { return real(f)->pMethods->xCheckReservedLock(real(f), out); }
int xFileControl(sqlite3_file *f, int op, void *arg) { return real(f)->pMethods->xFileControl(real(f), op, arg); }
int xSectorSize(sqlite3_file *f) { return real(f)->pMethods->xSectorSize(real(f)); }
int xDeviceCharacteristics(sqlite3_file *f) { return real(f)->pMethods->xDeviceCharacteristics(real(f)); }
int xShmMap(sqlite3_file *f, int region, int size, int extend, void volatile **out)
{
    return real(f)->pMethods->xShmMap(real(f), region, size, extend, out);
}
int xShmLock(sqlite3_file *f, int offset, int n, int flags) { return real(f)->pMethods->xShmLock(real(f), offset, n, flags); }
void xShmBarrier(sqlite3_file *f) { real(f)->pMethods->xShmBarrier(real(f)); }
int xShmUnmap(sqlite3_file *f, int deleteFlag) { return real(f)->pMethods->xShmUnmap(real(f), deleteFlag); }
int xFetch(sqlite3_file *f, sqlite3_int64 offset, int amount, void **out)
{
    // Pages are read, never handed out mapped: every write goes through xWrite.
    *out = nullptr;
    (void)f, (void)offset, (void)amount;
    // SQLITE_OK with a null page makes SQLite fall back on xRead.
    return SQLITE_OK;
}
int xUnfetch(sqlite3_file *f, sqlite3_int64 offset, void *page) { return real(f)->pMethods->xUnfetch(real(f), offset, page); }

// Version 3 announces the shared-memory methods, which WAL needs, and the fetch pair. They are
// forwarded unchecked, so the real VFS's files must have them.
const sqlite3_io_methods kMethods = {3, xClose, xRead, xWrite, xTruncate, xSync, xFileSize, xLock, xUnlock,
                                     xCheckReservedLock, xFileControl, xSectorSize, xDeviceCharacteristics, xShmMap,
                                     xShmLock, xShmBarrier, xShmUnmap, xFetch, xUnfetch};

int xOpen(sqlite3_vfs *, sqlite3_filename name, sqlite3_file *file, int flags, int *outFlags)
{
    auto *ours = reinterpret_cast<File *>(file);
    ours->real = reinterpret_cast<sqlite3_file *>(ours + 1);
    // Stays null when the real open fails, which tells SQLite not to call xClose on this file.
    ours->base.pMethods = nullptr;
    const int rc = g_real->xOpen(g_real, name, ours->real, flags, outFlags);
    if (rc == SQLITE_OK && ours->real->pMethods)
        ours->base.pMethods = &kMethods;
    return rc;
}
// Each VFS function ignores the pointer it is given, which is g_vfs, and passes g_real, the object
// the real functions expect.
int xDelete(sqlite3_vfs *, const char *name, int syncDir) { return g_real->xDelete(g_real, name, syncDir); }
int xAccess(sqlite3_vfs *, const char *name, int flags, int *out) { return g_real->xAccess(g_real, name, flags, out); }
int xFullPathname(sqlite3_vfs *, const char *name, int size, char *out)
{
    return g_real->xFullPathname(g_real, name, size, out);
}
void *xDlOpen(sqlite3_vfs *, const char *name) { return g_real->xDlOpen(g_real, name); }
void xDlError(sqlite3_vfs *, int size, char *out) { g_real->xDlError(g_real, size, out); }
void (*xDlSym(sqlite3_vfs *, void *handle, const char *symbol))(void) { return g_real->xDlSym(g_real, handle, symbol); }
void xDlClose(sqlite3_vfs *, void *handle) { g_real->xDlClose(g_real, handle); }
int xRandomness(sqlite3_vfs *, int size, char *out) { return g_real->xRandomness(g_real, size, out); }
int xSleep(sqlite3_vfs *, int micro) { return g_real->xSleep(g_real, micro); }
int xCurrentTime(sqlite3_vfs *, double *out) { return g_real->xCurrentTime(g_real, out); }
int xGetLastError(sqlite3_vfs *, int size, char *out) { return g_real->xGetLastError(g_real, size, out); }
int xCurrentTimeInt64(sqlite3_vfs *, sqlite3_int64 *out) { return g_real->xCurrentTimeInt64(g_real, out); }

sqlite3_vfs g_vfs;

} // namespace

FullDisk::FullDisk()
{
    // Looked up before registering; afterwards the default would be g_vfs itself.
    m_previous = sqlite3_vfs_find(nullptr);
    g_real = m_previous;
    g_full = &s_full;
    g_refused = &s_refused;
    // Static, so values from an earlier FullDisk would otherwise carry over.
    s_full = false;
    s_refused = 0;
    std::memset(&g_vfs, 0, sizeof g_vfs);
    g_vfs.iVersion = 2;
    // SQLite allocates this many bytes per open file, and xOpen splits them. With 8-byte pointers
    // File takes 16, so a real file of 120 bytes makes 136.
    g_vfs.szOsFile = int(sizeof(File)) + g_real->szOsFile;
    g_vfs.mxPathname = g_real->mxPathname;
    g_vfs.zName = "ondrava-full-disk";
    g_vfs.xOpen = xOpen;
    g_vfs.xDelete = xDelete;
    g_vfs.xAccess = xAccess;
    g_vfs.xFullPathname = xFullPathname;
    g_vfs.xDlOpen = xDlOpen;
    g_vfs.xDlError = xDlError;
    g_vfs.xDlSym = xDlSym;
    g_vfs.xDlClose = xDlClose;
    g_vfs.xRandomness = xRandomness;
    g_vfs.xSleep = xSleep;
    g_vfs.xCurrentTime = xCurrentTime;
    g_vfs.xGetLastError = xGetLastError;
    g_vfs.xCurrentTimeInt64 = xCurrentTimeInt64;
    // The 1 makes it the default, so databases opened without naming a VFS use it.
    sqlite3_vfs_register(&g_vfs, 1);
}

FullDisk::~FullDisk()
{
    // Cleared first, so a connection still open through the wrapper can write again.
    s_full = false;
    sqlite3_vfs_unregister(&g_vfs);
    // Unregistering the default leaves SQLite to pick another one arbitrarily, so the former
    // default is named again.
    if (m_previous)
        sqlite3_vfs_register(m_previous, 1);
}
