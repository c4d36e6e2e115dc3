#pragma once

#include <QByteArray>
#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>
#include <optional>

// A read-only ZIP archive held in memory (statement archives, workbook packages), over libzip.
// Nothing is ever extracted to disk: entry names are only compared, and an entry's bytes come
// back in memory, bounded by its declared size and by `maxEntrySize`.
class ZipArchive
{
public:
    // `tooLarge`: an entry that declares or inflates to more than `maxEntrySize` (or a workbook
    // whose cells pass the reader's bounds).
    enum class Failure { notZip, needsPassword, wrongPassword, unsupported, corrupt, tooLarge };

    struct Entry
    {
        QString name;
        bool encrypted = false;
        quint16 method = 0; // 0 stored, 8 deflate, anything else unsupported
        quint32 crc = 0;
        qint64 compressedSize = 0;
        qint64 size = 0;
        quint64 index = 0; // position in the central directory
    };

    // The most entries walked: the end record's 16-bit count.
    static constexpr qint64 maxEntries = 65'535;
    // An entry that inflates past this is refused as too large; one that inflates past the
    // size it declares is corrupt.
    static constexpr qint64 maxEntrySize = 64LL * 1024 * 1024;

    // Opens the archive; none with `notZip` or `corrupt` in `failure`.
    static std::optional<ZipArchive> open(const QByteArray &bytes, Failure *failure = nullptr);

    const QList<Entry> &entries() const { return m_entries; }
    // The first entry whose name equals `name` exactly.
    const Entry *entry(const QString &name) const;
    // The entry's uncompressed bytes. Leaves the archive as it was on failure, so another
    // entry or another password can be tried.
    std::optional<QByteArray> extract(const Entry &entry, const std::optional<QString> &password,
                                      Failure *failure = nullptr) const;

    // Raw name bytes as UTF-8, else GB18030, else UTF-8 with replacement characters.
    static QString decodeName(const QByteArray &raw);

private:
    struct Handle;
    std::shared_ptr<Handle> m_handle;
    QList<Entry> m_entries;
};
