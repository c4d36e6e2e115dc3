#include "ZipArchive.h"

#include "TextDecoding.h"

#include <zip.h>
#include <zlib.h>

#include <mutex>

struct ZipArchive::Handle
{
    QByteArray data; // the archive's private copy, which the libzip source reads from
    zip_t *zip = nullptr;
    // libzip keeps per-archive error state, so extractions from copies of one archive take turns.
    std::mutex lock;

    ~Handle()
    {
        if (zip)
            zip_discard(zip);
    }
};

namespace {

void fail(ZipArchive::Failure *out, ZipArchive::Failure failure)
{
    if (out)
        *out = failure;
}

// A libzip error met while opening or reading an entry, in this reader's terms.
ZipArchive::Failure entryFailure(int code, bool encrypted)
{
    switch (code) {
    case ZIP_ER_NOPASSWD:
        return ZipArchive::Failure::needsPassword;
    case ZIP_ER_WRONGPASSWD:
        return ZipArchive::Failure::wrongPassword;
    case ZIP_ER_COMPNOTSUPP:
    case ZIP_ER_ENCRNOTSUPP:
        return ZipArchive::Failure::unsupported;
    case ZIP_ER_INVAL: // libzip's answer to an AES strength other than 1 to 3
        return encrypted ? ZipArchive::Failure::unsupported : ZipArchive::Failure::corrupt;
    default:
        // A wrong password that passes the one-byte check shows up as bad data or a bad CRC.
        return encrypted ? ZipArchive::Failure::wrongPassword : ZipArchive::Failure::corrupt;
    }
}

bool isAes(zip_uint16_t method)
{
    return method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192 || method == ZIP_EM_AES_256;
}

bool supportedEncryption(zip_uint16_t method)
{
    return method == ZIP_EM_TRAD_PKWARE || method == ZIP_EM_AES_128 || method == ZIP_EM_AES_192
           || method == ZIP_EM_AES_256;
}

enum class InflateError { none, bad, tooLarge };

struct Inflated
{
    QByteArray bytes;
    InflateError error = InflateError::none;
    explicit operator bool() const { return error == InflateError::none; }
};

// Raw DEFLATE (no zlib header), refusing output past `cap`.
Inflated inflateRaw(const QByteArray &data, qint64 cap)
{
    Inflated result;
    z_stream stream{};
    if (inflateInit2(&stream, -MAX_WBITS) != Z_OK) {
        result.error = InflateError::bad;
        return result;
    }
    stream.next_in = reinterpret_cast<Bytef *>(const_cast<char *>(data.constData()));
    stream.avail_in = uInt(data.size());
    char buffer[64 * 1024];
    int status = Z_OK;
    while (status != Z_STREAM_END) {
        stream.next_out = reinterpret_cast<Bytef *>(buffer);
        stream.avail_out = sizeof buffer;
        status = inflate(&stream, Z_NO_FLUSH);
        if (status != Z_OK && status != Z_STREAM_END) {
            result.error = InflateError::bad;
            break;
        }
        const qsizetype produced = qsizetype(sizeof buffer - stream.avail_out);
        if (result.bytes.size() + produced > cap) {
            result.error = InflateError::tooLarge;
            break;
        }
        result.bytes.append(buffer, produced);
        if (status == Z_OK && produced == 0 && stream.avail_in == 0) {
            result.error = InflateError::bad; // cut off before the end of the stream
            break;
        }
    }
    inflateEnd(&stream);
    return result;
}

// An end-of-central-directory signature within the last 65,557 bytes (the record and the longest
// comment): without one the bytes are no archive at all, with one a failure means damage.
bool hasEndRecord(const QByteArray &bytes)
{
    const qsizetype from = std::max<qsizetype>(0, bytes.size() - 65'557);
    return QByteArrayView(bytes).sliced(from).lastIndexOf(QByteArrayView("PK\x05\x06")) >= 0;
}

} // namespace

QString ZipArchive::decodeName(const QByteArray &raw)
{
    if (auto name = TextDecoding::utf8OrGb18030(raw))
        return *name;
    return QString::fromUtf8(raw);
}

std::optional<ZipArchive> ZipArchive::open(const QByteArray &bytes, Failure *failure)
{
    if (bytes.size() < 22) {
        fail(failure, Failure::notZip);
        return std::nullopt;
    }
    auto handle = std::make_shared<Handle>();
    handle->data = bytes;
    handle->data.detach();

    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *source = zip_source_buffer_create(handle->data.constData(), zip_uint64_t(handle->data.size()), 0,
                                                    &error);
    if (!source) {
        zip_error_fini(&error);
        fail(failure, Failure::corrupt);
        return std::nullopt;
    }
    handle->zip = zip_open_from_source(source, ZIP_RDONLY, &error);
    if (!handle->zip) {
        zip_source_free(source);
        zip_error_fini(&error);
        fail(failure, hasEndRecord(bytes) ? Failure::corrupt : Failure::notZip);
        return std::nullopt;
    }
    zip_error_fini(&error);

    ZipArchive archive;
    archive.m_handle = handle;
    const zip_int64_t count = std::min<zip_int64_t>(zip_get_num_entries(handle->zip, 0), maxEntries);
    for (zip_int64_t i = 0; i < count; ++i) {
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(handle->zip, zip_uint64_t(i), ZIP_FL_ENC_RAW, &stat) != 0) {
            fail(failure, Failure::corrupt);
            return std::nullopt;
        }
        Entry entry;
        entry.index = zip_uint64_t(i);
        if (stat.valid & ZIP_STAT_NAME)
            entry.name = decodeName(QByteArray(stat.name));
        if (stat.valid & ZIP_STAT_ENCRYPTION_METHOD)
            entry.encrypted = stat.encryption_method != ZIP_EM_NONE;
        if (stat.valid & ZIP_STAT_COMP_METHOD)
            entry.method = quint16(stat.comp_method);
        if (stat.valid & ZIP_STAT_CRC)
            entry.crc = stat.crc;
        if (stat.valid & ZIP_STAT_COMP_SIZE)
            entry.compressedSize = qint64(std::min<zip_uint64_t>(stat.comp_size, INT64_MAX));
        if (stat.valid & ZIP_STAT_SIZE)
            entry.size = qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX));
        archive.m_entries.append(entry);
    }
    return archive;
}

const ZipArchive::Entry *ZipArchive::entry(const QString &name) const
{
    for (const Entry &entry : m_entries) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

std::optional<QByteArray> ZipArchive::extract(const Entry &entry, const std::optional<QString> &password,
                                              Failure *failure) const
{
    if (!m_handle) {
        fail(failure, Failure::corrupt);
        return std::nullopt;
    }
    const bool hasPassword = password && !password->isEmpty();
    if (entry.encrypted && !hasPassword) {
        fail(failure, Failure::needsPassword);
        return std::nullopt;
    }
    if (entry.method != ZIP_CM_STORE && entry.method != ZIP_CM_DEFLATE) {
        fail(failure, Failure::unsupported);
        return std::nullopt;
    }

    std::lock_guard guard(m_handle->lock);
    zip_t *zip = m_handle->zip;
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_stat_index(zip, entry.index, 0, &stat) != 0) {
        const int code = zip_error_code_zip(zip_get_error(zip));
        zip_error_clear(zip);
        fail(failure, code == ZIP_ER_ENCRNOTSUPP || code == ZIP_ER_COMPNOTSUPP ? Failure::unsupported
                                                                              : Failure::corrupt);
        return std::nullopt;
    }
    if (entry.encrypted && (!(stat.valid & ZIP_STAT_ENCRYPTION_METHOD) || !supportedEncryption(stat.encryption_method))) {
        fail(failure, Failure::unsupported);
        return std::nullopt;
    }

    const QByteArray secret = hasPassword ? password->toUtf8() : QByteArray();
    // libzip compares the CRC of WinZip AES entries whose writer left it out (AE-2 stores 0 and
    // authenticates the data instead), so AES data is taken decrypted but still compressed and
    // inflated and checked here; libzip still checks the authentication code.
    const bool aes = entry.encrypted && isAes(stat.encryption_method);
    const zip_flags_t openFlags = aes ? ZIP_FL_COMPRESSED : 0;
    zip_file_t *file = entry.encrypted ? zip_fopen_index_encrypted(zip, entry.index, openFlags, secret.constData())
                                       : zip_fopen_index(zip, entry.index, 0);
    if (!file) {
        const int code = zip_error_code_zip(zip_get_error(zip));
        zip_error_clear(zip);
        fail(failure, entryFailure(code, entry.encrypted));
        return std::nullopt;
    }

    // The declared size bounds what is inflated: a bomb that claims a small size stops there.
    const bool sizeKnown = stat.valid & ZIP_STAT_SIZE;
    const qint64 declared = sizeKnown ? qint64(std::min<zip_uint64_t>(stat.size, INT64_MAX)) : maxEntrySize;
    // Refused before anything is inflated, with a failure of its own that the screens can name.
    if (declared > maxEntrySize) {
        zip_fclose(file);
        zip_error_clear(zip);
        fail(failure, Failure::tooLarge);
        return std::nullopt;
    }
    const qint64 cap = declared;
    const bool inflateHere = aes && entry.method == ZIP_CM_DEFLATE;
    const qint64 readCap = inflateHere ? std::max<qint64>(entry.compressedSize, 0) : cap;
    QByteArray out;
    out.reserve(qsizetype(std::min<qint64>(readCap, 1 << 20)));
    char buffer[64 * 1024];
    std::optional<Failure> readFailure;
    for (;;) {
        const zip_int64_t n = zip_fread(file, buffer, sizeof buffer);
        if (n < 0) {
            const int code = zip_error_code_zip(zip_file_get_error(file));
            // A stored AES entry without a CRC (AE-2) has all its bytes delivered before
            // libzip's CRC complaint.
            if (!(aes && !inflateHere && code == ZIP_ER_CRC && entry.crc == 0))
                readFailure = entryFailure(code, entry.encrypted);
            break;
        }
        if (n == 0)
            break;
        if (out.size() + n > readCap) {
            readFailure = inflateHere ? Failure::wrongPassword : sizeKnown ? Failure::corrupt : Failure::tooLarge;
            break;
        }
        out.append(buffer, qsizetype(n));
    }
    zip_fclose(file);
    zip_error_clear(zip);
    if (!readFailure && inflateHere) {
        auto inflated = inflateRaw(out, cap);
        if (!inflated)
            readFailure = inflated.error != InflateError::tooLarge ? Failure::wrongPassword
                          : sizeKnown                               ? Failure::corrupt
                                                                    : Failure::tooLarge;
        else
            out = std::move(inflated.bytes);
    }
    if (!readFailure && aes && entry.crc != 0
        && quint32(crc32(0L, reinterpret_cast<const Bytef *>(out.constData()), uInt(out.size()))) != entry.crc)
        readFailure = Failure::wrongPassword;
    if (readFailure) {
        fail(failure, *readFailure);
        return std::nullopt;
    }
    return out;
}
