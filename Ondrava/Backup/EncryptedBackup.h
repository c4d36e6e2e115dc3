#pragma once

#include "BackupData.h"
#include "SecureBytes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <array>
#include <exception>
#include <functional>
#include <optional>

class DataStore;
class QIODevice;

// The encrypted backup file: a plain header (magic, version, JSON header record) and a stream
// of AES-256-GCM records under an Argon2id key, bound to the header, to their index and to the
// final mark. Decrypted, the records form named entries: the manifest, the backup document and
// the images. Writer and reader are owned by one thread each; nothing here touches the GUI.
namespace EncryptedBackup {

inline constexpr char magic[] = "VELMORBK";
inline constexpr quint8 formatVersion = 2;
inline constexpr qint64 chunkSize = 65536;
inline constexpr qint64 tagSize = 16;
inline constexpr qint64 defaultOps = 3;
inline constexpr qint64 defaultMem = 67108864;
// Work factors above these are refused before deriving: a crafted file must not hang or
// exhaust the machine.
inline constexpr qint64 maxOps = 10;
inline constexpr qint64 maxMem = 1024LL * 1024 * 1024;
// The manifest and the document are read whole; larger entries are refused unread.
inline constexpr qint64 maxDocumentBytes = 536870911;
inline constexpr char extension[] = "velmor";

class Failure : public std::exception
{
public:
    enum class Kind { notBackup, wrongPassword, corrupted, newerVersion, missingFile };

    explicit Failure(Kind kind, QString name = {});
    Kind kind() const { return m_kind; }
    QString name() const { return m_name; }
    QString message() const;
    const char *what() const noexcept override { return m_what.constData(); }
    friend bool operator==(const Failure &a, const Failure &b)
    {
        return a.m_kind == b.m_kind && a.m_name == b.m_name;
    }

private:
    Kind m_kind;
    QString m_name;
    QByteArray m_what;
};

// The file system refused a read or a write; the message names what and why.
class FileError : public BackupError
{
public:
    using BackupError::BackupError;
};

class Writer
{
public:
    // Writes the plain header into `out` (open for writing). Throws Failure(corrupted) when
    // the key derivation refuses its parameters.
    Writer(QIODevice &out, const QString &password, qint64 ops, qint64 mem, const QByteArray &salt,
           const QByteArray &prefix);
    Writer(const Writer &) = delete;
    Writer &operator=(const Writer &) = delete;

    void beginEntry(quint8 kind, const QString &name, qint64 size);
    void write(const QByteArray &bytes);
    // Streams exactly `size` bytes of the file as one image entry and checks that they hash to
    // `sha256` (lower-case hex), so that a file changed since it was listed fails the export
    // instead of giving a package that cannot be opened.
    void writeFile(const QString &path, const QString &name, qint64 size, const QString &sha256);
    void finish();

private:
    void sealChunk(bool final);
    void put(const QByteArray &bytes);

    QIODevice &m_out;
    SecureBytes m_key;
    QByteArray m_prefix;
    QByteArray m_headerHash;
    QByteArray m_buffer; // at most one record's plaintext
    quint32 m_counter = 0;
};

struct EntryHeader
{
    quint8 kind = 0;
    QString name;
    qint64 size = 0;
};

class Reader
{
public:
    // Reads and tests the plain header of `in` (open for reading).
    explicit Reader(QIODevice &in);
    Reader(const Reader &) = delete;
    Reader &operator=(const Reader &) = delete;

    void unlock(const QString &password);
    // The next entry, or none at the end marker.
    std::optional<EntryHeader> nextEntry();
    QByteArray read(qint64 count);
    // Writes the next `size` bytes to a new file at `path` (mode 0600); their SHA-256 in hex.
    QString extractFile(qint64 size, const QString &path);
    void skip(qint64 count);

    qint64 ops() const { return m_ops; }
    qint64 mem() const { return m_mem; }

private:
    void nextChunk();
    QByteArray readFile(qint64 count);
    qint64 available() const { return m_plain.size() - m_position; }
    void compact();

    QIODevice &m_in;
    QByteArray m_headerHash;
    QString m_salt;
    QString m_nonce;
    qint64 m_ops = 0;
    qint64 m_mem = 0;
    std::optional<SecureBytes> m_key;
    QByteArray m_prefix;
    QByteArray m_box;
    QByteArray m_plain;
    std::array<QByteArray, 2> m_labels; // the associated data of a record, by its flag
    qint64 m_position = 0;
    quint32 m_counter = 0;
    bool m_sawFinal = false;
};

QByteArray chunkNonce(const QByteArray &prefix, quint32 index);

struct FileEntry
{
    QString name;
    QString kind;
    QString mime;
    qint64 size = 0;
    QString sha256;
    friend bool operator==(const FileEntry &, const FileEntry &) = default;
};

struct Manifest
{
    qint64 format = 2;
    qint64 exportedAt = 0;
    QString app;
    QString platform;
    QString device;
    QMap<QString, qint64> counts;
    bool hasAssets = false;
    QList<FileEntry> files;
    friend bool operator==(const Manifest &, const Manifest &) = default;

    QByteArray encode() const;
    // Throws Failure(corrupted) for anything but the eight keys with their types.
    static Manifest decode(const QByteArray &bytes);
};

struct SnapshotFile
{
    QString name;
    QString path;
    qint64 size = 0;
};

struct Snapshot
{
    BackupData data;
    QList<SnapshotFile> files;
};

struct ExportResult
{
    Manifest manifest;
    // Images that could not be read: left out, and their names taken out of the document.
    QStringList skipped;
};

using Progress = std::function<void(qint64 done, qint64 total)>;

QString mimeType(const QString &name);
QMap<QString, qint64> counts(const BackupData &data, qint64 files);
// Whether an entry name can become a file of the images folder: one path component, not
// empty, ".", "..", no control character, at most 255 bytes.
bool isSafeImageName(const QString &name);

// The records and the images they name, on the store's thread. Names whose files are missing
// are taken out of the document. `progress` hears the records read.
Snapshot snapshot(DataStore &store, bool includeFiles, const QString &imagesFolder, const Progress &progress = {});
QList<SnapshotFile> imageFiles(const BackupData &data, const QString &imagesFolder);

// Writes the package to `out`. Any thread.
ExportResult exportPackage(Snapshot snapshot, QIODevice &out, const QString &password, const QString &device,
                           const QString &platform, const QString &app, qint64 ops, qint64 mem,
                           const Progress &progress = {});
// The same into a new file at `path`, removed again when the export fails.
ExportResult exportPackage(Snapshot snapshot, const QString &path, const QString &password, const QString &device,
                           const QString &platform, const QString &app, qint64 ops, qint64 mem,
                           const Progress &progress = {});

bool isBackup(const QString &path);
Manifest readManifest(const QString &path, const QString &password);

struct Opened
{
    Manifest manifest;
    QByteArray data;
};
// Unlocks the file, reads manifest and document and extracts every listed image into
// `staging` (created 0700), each checked against the manifest. Any thread.
Opened open(const QString &path, const QString &password, const QString &staging, const Progress &progress = {});

// Moves the staged images into `imagesFolder` (never over an existing file); the names it
// moved. Throws FileError when one could not be moved, after taking out those it had moved.
// Any thread.
QStringList placeImages(const Manifest &manifest, const QString &staging, const QString &imagesFolder);
// Takes images of `placeImages` out again.
void removeImages(const QStringList &names, const QString &imagesFolder);

// Places the staged images and replaces the records. When the records cannot be replaced the
// moved images are taken out again and the store holds what it held. Main thread.
BackupData restore(DataStore &store, const Manifest &manifest, const QByteArray &data, const QString &staging,
                   const QString &imagesFolder);

} // namespace EncryptedBackup
