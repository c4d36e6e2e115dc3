/*
 * Packs the record store's document and its images into a password-encrypted file, and reads such
 * a file back. On export the images are hashed and listed first; then a Writer emits a plain
 * header and sealed chunks that carry the manifest, the document, the images and a closing marker,
 * in that order. On import a Reader checks the header, has to be unlocked, and then serves the
 * chunks as one continuous plaintext, so entries may cross chunk borders. open() unpacks images
 * into a staging folder, and restore() moves them into the image folder before it replaces the
 * records. Both sides count chunks from the start to build nonces and bind the hash of the plain
 * header into each chunk, so they must agree byte for byte.
 */
#include "EncryptedBackup.h"

#include "AssetCrypto.h"
#include "Base64Url.h"
#include "DataStore.h"
#include "RecordReplacement.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QSet>
#include <QStringDecoder>

#include <nlohmann/json.hpp>

#include <limits>

using json = nlohmann::json;

namespace EncryptedBackup {

namespace {

constexpr qint64 headerPrefixSize = 13;
// The reader rejects a longer JSON header, which also bounds the buffer allocated before anything
// has been authenticated.
constexpr qint64 maxHeaderLength = 65535;
// Images are hashed and copied in pieces of 1 MiB, so memory use does not grow with the size of an
// image.
constexpr qint64 fileReadPiece = 1048576;
// GCM ciphertext is as long as its plaintext, so a box holds between tagSize bytes (empty
// plaintext) and this many.
constexpr qint64 maxRecordLength = chunkSize + tagSize;

[[noreturn]] void fail(Failure::Kind kind)
{
    throw Failure(kind);
}

// Appends the lowest `bytes` bytes of the value, highest first: 300 in 4 bytes becomes 00 00 01
// 2c. Higher bits are dropped without notice, so the width has to fit the value.
void putBigEndian(QByteArray &out, quint64 value, int bytes)
{
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
}

// The cast to quint8 matters: where char is signed, a byte such as 0xff would otherwise widen to
// all ones and overwrite the higher bytes. 01 2c gives 1 * 256 + 44 = 300; no bytes give 0.
quint64 bigEndian(const QByteArray &bytes)
{
    quint64 value = 0;
    for (char c : bytes)
        value = (value << 8) | quint8(c);
    return value;
}

// Reads exactly `count` bytes into `out`, or fewer at the end of the file; how many it read.
// A read error is a FileError.
qint64 readInto(QIODevice &in, char *out, qint64 count)
{
    qint64 got = 0;
    // A device may return fewer bytes than asked for before its end, so one read is not enough.
    // Callers recognise a truncated file by comparing the result with `count`.
    while (got < count) {
        const qint64 n = in.read(out + got, count - got);
        if (n < 0)
            throw FileError(QCoreApplication::translate("Backup", "读取文件失败：%1").arg(in.errorString()));
        if (n == 0)
            break;
        got += n;
    }
    return got;
}

// The buffer is allocated at full size before the read and shrunk afterwards, so `count` must be
// bounded by the caller.
QByteArray readUpTo(QIODevice &in, qint64 count)
{
    QByteArray out;
    out.resize(count);
    out.resize(readInto(in, out.data(), count));
    return out;
}

std::optional<SecureBytes> deriveKey(const QString &password, const QByteArray &salt, qint64 ops, qint64 mem)
{
    return AssetCrypto::deriveVaultKey(password, salt, ops, mem);
}

// The JSON library stores parsed non-negative integers as unsigned and negative ones as signed, so
// both cases are needed. 5 and -5 pass; 9223372036854775808 is one too large and 3.0 is a float,
// so both are refused. After this check get<qint64>() cannot wrap.
bool isInt64(const json &v)
{
    if (v.is_number_integer() && !v.is_number_unsigned())
        return true;
    return v.is_number_unsigned() && v.get<std::uint64_t>() <= std::uint64_t(std::numeric_limits<qint64>::max());
}

// The value must be a string, otherwise get() throws a JSON exception; callers test the type
// first.
QString jsonText(const json &v)
{
    return QString::fromStdString(v.get<std::string>());
}

QString hex(const QByteArray &bytes)
{
    return QString::fromLatin1(bytes.toHex());
}

} // namespace

// The UTF-8 text is built once and kept in the exception. message() reads m_kind and m_name, so
// both have to be set before this body runs.
Failure::Failure(Kind kind, QString name) : m_kind(kind), m_name(std::move(name))
{
    m_what = message().toUtf8();
}

QString Failure::message() const
{
    switch (m_kind) {
    case Kind::notBackup: return QCoreApplication::translate("Backup", "这不是岚朵的备份文件");
    case Kind::wrongPassword: return QCoreApplication::translate("Backup", "密码不对");
    case Kind::corrupted: return QCoreApplication::translate("Backup", "备份文件不完整或被改动过");
    case Kind::newerVersion: return QCoreApplication::translate("Backup", "这份备份来自更新版本的岚朵，请先升级");
    case Kind::missingFile: return QCoreApplication::translate("Backup", "备份里缺少文件：%1").arg(m_name);
    }
    return {};
}

// The 8 byte prefix and the 4 byte index give the 12 byte nonce that GCM normally takes; index 1
// ends in 00 00 00 01. An index must not be used twice with the same key and prefix, because GCM
// loses its protection when a nonce repeats.
QByteArray chunkNonce(const QByteArray &prefix, quint32 index)
{
    QByteArray nonce = prefix;
    putBigEndian(nonce, index, 4);
    return nonce;
}

// Writer

Writer::Writer(QIODevice &out, const QString &password, qint64 ops, qint64 mem, const QByteArray &salt,
               const QByteArray &prefix)
    : m_out(out), m_prefix(prefix)
{
    auto key = deriveKey(password, salt, ops, mem);
    if (!key || prefix.size() != 8)
        fail(Failure::Kind::corrupted);
    m_key = std::move(*key);
    m_buffer.reserve(chunkSize);
    // These values stay unencrypted because the reader needs them before it has a key: it repeats
    // the derivation with the same salt, ops and mem, and rebuilds the nonces from the prefix.
    const json header = {
        {"kdf", "argon2id"},
        {"salt", Base64Url::encode(salt).toStdString()},
        {"ops", ops},
        {"mem", mem},
        {"cipher", "aes-256-gcm-stream"},
        {"chunk", chunkSize},
        {"nonce", Base64Url::encode(prefix).toStdString()},
    };
    const std::string headerText = header.dump();
    QByteArray plain(magic, 8);
    plain.append(char(formatVersion));
    putBigEndian(plain, headerText.size(), 4);
    plain.append(headerText.data(), qsizetype(headerText.size()));
    // The hash covers every plain byte from the magic to the end of the JSON. It is authenticated
    // with each chunk, so a change to any header byte stops all chunks from opening.
    m_headerHash = AssetCrypto::sha256(plain);
    put(plain);
}

void Writer::put(const QByteArray &bytes)
{
    if (m_out.write(bytes) != bytes.size())
        throw FileError(QCoreApplication::translate("Backup", "写入备份文件失败：%1").arg(m_out.errorString()));
}

// An entry starts with kind (1 byte), name length (2), the UTF-8 name and payload size (8); for
// "manifest.json" that is 1 + 2 + 13 + 8 = 24 bytes. The caller must then write exactly `size`
// bytes, since no count is kept here and the reader would take the next bytes for the wrong thing.
void Writer::beginEntry(quint8 kind, const QString &name, qint64 size)
{
    const QByteArray utf8 = name.toUtf8();
    QByteArray header;
    header.append(char(kind));
    putBigEndian(header, quint64(utf8.size()) & 0xffff, 2);
    header.append(utf8.left(0xffff));
    putBigEndian(header, quint64(size), 8);
    write(header);
}

void Writer::write(const QByteArray &bytes)
{
    // A full record waits for the next bytes (or finish), so the final one is never empty
    // unless the whole stream is.
    qsizetype at = 0;
    // Input is cut wherever the buffer fills. With 10 bytes of room left and 25 coming in, the
    // first round takes 10, the second seals the full chunk and takes the other 15.
    while (at < bytes.size()) {
        if (m_buffer.size() == chunkSize)
            sealChunk(false);
        const qsizetype take = qMin<qsizetype>(chunkSize - m_buffer.size(), bytes.size() - at);
        m_buffer.append(bytes.constData() + at, take);
        at += take;
    }
}

// The manifest with this size and hash is already in the output when the image is copied, so the
// file must still hold the bytes that were hashed in the first pass.
void Writer::writeFile(const QString &path, const QString &name, qint64 size, const QString &sha256)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QCoreApplication::translate("Backup", "读取图片失败：%1").arg(name));
    beginEntry(3, name, size);
    AssetCrypto::Sha256Stream hash;
    qint64 remaining = size;
    while (remaining > 0) {
        const QByteArray piece = file.read(qMin(remaining, fileReadPiece));
        // An empty piece while bytes are still due means that the file became shorter or could not
        // be read on.
        if (piece.isEmpty())
            throw BackupError(QCoreApplication::translate("Backup", "图片在导出时被改动了：%1，请重新导出").arg(name));
        hash.add(piece);
        write(piece);
        remaining -= piece.size();
    }
    // By now the image's bytes have gone to the writer, so a mismatch can only abandon the whole
    // package; the exception does that.
    if (hex(hash.finish()) != sha256)
        throw BackupError(QCoreApplication::translate("Backup", "图片在导出时被改动了：%1，请重新导出").arg(name));
}

// The flag travels in the clear but is also appended to the authenticated header hash, so an
// ordinary chunk cannot pass as the final one or the reverse. The nonce takes the counter before
// it is incremented, which makes the first chunk number 0.
void Writer::sealChunk(bool final)
{
    const char flag = final ? 1 : 0;
    const QByteArray box = AssetCrypto::sealBytes(m_key, chunkNonce(m_prefix, m_counter), m_buffer, m_headerHash + flag);
    m_buffer.resize(0); // keeps its capacity for the next record
    QByteArray record;
    record.reserve(box.size() + 5);
    record.append(flag);
    putBigEndian(record, quint64(box.size()), 4);
    record.append(box);
    put(record);
    ++m_counter;
}

// Seals what is left, even if that is nothing, as the final chunk. It has to be the last call,
// after the closing marker; without a final chunk the reader runs into the end of the file and
// reports corruption.
void Writer::finish()
{
    sealChunk(true);
}

// Reader

Reader::Reader(QIODevice &in) : m_in(in)
{
    // Only the plain header is read here, so a foreign file or an unsupported format is recognised
    // without a password. A file shorter than the magic also counts as not a backup.
    const QByteArray start = readUpTo(m_in, 8);
    if (start != QByteArray(magic, 8))
        fail(Failure::Kind::notBackup);
    const QByteArray version = readUpTo(m_in, 1);
    if (version.isEmpty())
        fail(Failure::Kind::notBackup);
    // The version is judged before the rest of the header is interpreted, so that a newer layout
    // is reported as newer rather than as damaged.
    if (quint8(version.at(0)) > formatVersion)
        fail(Failure::Kind::newerVersion);
    const QByteArray lengthBytes = readUpTo(m_in, 4);
    if (lengthBytes.size() < 4)
        fail(Failure::Kind::corrupted);
    const quint64 length = bigEndian(lengthBytes);
    if (length == 0 || length > quint64(maxHeaderLength))
        fail(Failure::Kind::corrupted);
    const QByteArray headerText = readUpTo(m_in, qint64(length));
    if (headerText.size() < qsizetype(length))
        fail(Failure::Kind::corrupted);
    json header;
    try {
        header = json::parse(headerText.constBegin(), headerText.constEnd());
    } catch (const json::exception &) {
        fail(Failure::Kind::corrupted);
    }
    auto has = [&](const char *key, bool integer) {
        const auto it = header.find(key);
        return it != header.end() && (integer ? isInt64(*it) : it->is_string());
    };
    if (!header.is_object() || !has("kdf", false) || !has("salt", false) || !has("ops", true) || !has("mem", true)
        || !has("cipher", false) || !has("chunk", true) || !has("nonce", false))
        fail(Failure::Kind::corrupted);
    // The header is well formed at this point. Another algorithm or chunk size is therefore
    // reported as a newer format, not as corruption.
    if (header.at("kdf") != "argon2id" || header.at("cipher") != "aes-256-gcm-stream"
        || header.at("chunk").get<qint64>() != chunkSize)
        fail(Failure::Kind::newerVersion);
    m_salt = jsonText(header.at("salt"));
    m_nonce = jsonText(header.at("nonce"));
    m_ops = header.at("ops").get<qint64>();
    m_mem = header.at("mem").get<qint64>();
    // The bytes are hashed as they were read. Dumping the parsed JSON again could change spacing
    // or key order and would give a different hash from the writer's.
    m_headerHash = AssetCrypto::sha256(start + version + lengthBytes + headerText);
    // The authenticated label for each flag value, used as index: 0 for ordinary chunks, 1 for the
    // final one.
    m_labels = {m_headerHash + char(0), m_headerHash + char(1)};
}

void Reader::unlock(const QString &password)
{
    const auto salt = Base64Url::decode(m_salt);
    if (!salt)
        fail(Failure::Kind::corrupted);
    const auto prefix = Base64Url::decode(m_nonce);
    if (!prefix || prefix->size() != 8)
        fail(Failure::Kind::corrupted);
    // The header has not been authenticated yet, so its cost values are bounded before the
    // derivation spends that much time and memory.
    if (m_ops > maxOps || m_mem > maxMem)
        fail(Failure::Kind::newerVersion);
    auto key = deriveKey(password, *salt, m_ops, m_mem);
    if (!key)
        fail(Failure::Kind::corrupted);
    m_key = std::move(*key);
    m_prefix = *prefix;
    // Opening the first chunk is the password check; the format has no separate one. Its plaintext
    // stays buffered for the first entry.
    try {
        nextChunk();
    } catch (const Failure &failure) {
        // A wrong key and damage to the first chunk look the same, so both are reported as a wrong
        // password. The counter tells later trouble apart: if a lone first chunk opens but extra
        // bytes follow it, the counter is already 1 and the error stays "corrupted".
        if (failure.kind() == Failure::Kind::corrupted && m_counter == 0) {
            m_key.reset();
            fail(Failure::Kind::wrongPassword);
        }
        throw;
    }
}

QByteArray Reader::readFile(qint64 count)
{
    return readUpTo(m_in, count);
}

// The consumed front is removed only once it makes up at least half of the buffer: of 100 bytes,
// 40 consumed stay in place and 50 are dropped. This keeps the moving of unread bytes in
// proportion to the bytes consumed.
void Reader::compact()
{
    if (m_position > 0 && m_position >= m_plain.size() / 2) {
        m_plain.remove(0, m_position);
        m_position = 0;
    }
}

// Adds the plaintext of one more record to the buffer. It needs a successful key derivation, and a
// call after the final chunk fails, which is how an entry claiming more bytes than the stream
// holds is caught.
void Reader::nextChunk()
{
    if (!m_key || m_sawFinal)
        fail(Failure::Kind::corrupted);
    // The record's flag and length in one read.
    char head[5];
    if (readInto(m_in, head, 5) < 5 || quint8(head[0]) > 1)
        fail(Failure::Kind::corrupted);
    const char flag = head[0];
    // The raw view copies nothing; it is used only within this call, while `head` is alive.
    const quint64 length = bigEndian(QByteArray::fromRawData(head + 1, 4));
    if (length < quint64(tagSize) || length > quint64(maxRecordLength))
        fail(Failure::Kind::corrupted);
    // Two buffers serve every record: the box is opened in its own memory and becomes the
    // plaintext; the one it replaces takes the next box.
    m_box.resize(qsizetype(length));
    if (readInto(m_in, m_box.data(), qint64(length)) < qint64(length))
        fail(Failure::Kind::corrupted);
    try {
        // The label follows the flag the record claims, and the nonce follows the record's
        // position. A changed flag, a reordered record or a dropped one therefore fails
        // authentication.
        AssetCrypto::openPlainInPlace(*m_key, chunkNonce(m_prefix, m_counter), m_box, m_labels[flag == 1 ? 1 : 0]);
    } catch (const AssetCrypto::CryptoError &) {
        fail(Failure::Kind::corrupted);
    }
    // With nothing unread the buffers just trade places. Otherwise the unread tail must stay in
    // front of the new plaintext, because a read may span two chunks.
    if (available() == 0) {
        m_plain.swap(m_box);
        m_position = 0;
    } else {
        compact();
        m_plain.append(m_box);
    }
    // Counted only after the record has opened; unlock() relies on this to recognise a failure in
    // the first one.
    ++m_counter;
    if (flag == 1) {
        m_sawFinal = true;
        // The final record must end the file, so any byte after it is treated as damage.
        if (!readFile(1).isEmpty())
            fail(Failure::Kind::corrupted);
    }
}

// Returns exactly `count` bytes or throws, so callers may index the result without checking its
// length. The whole amount gathers in memory, which is why large image payloads go through
// extractFile() or skip() instead.
QByteArray Reader::read(qint64 count)
{
    if (count <= 0)
        return {};
    while (available() < count)
        nextChunk();
    const QByteArray out = m_plain.mid(m_position, count);
    m_position += count;
    return out;
}

// Reads the header of the next entry and leaves the position at its payload. The caller has to
// consume exactly entry.size bytes before calling again, or payload bytes would be parsed as a
// header.
std::optional<EntryHeader> Reader::nextEntry()
{
    EntryHeader entry;
    entry.kind = quint8(read(1).at(0));
    if (entry.kind > 3)
        fail(Failure::Kind::newerVersion);
    const qint64 nameLength = qint64(bigEndian(read(2)));
    const QByteArray name = read(nameLength);
    // Stateless decoding makes a character cut off at the end of the name an error instead of
    // holding it back for further input.
    QStringDecoder decoder(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    entry.name = decoder.decode(name);
    if (decoder.hasError())
        fail(Failure::Kind::corrupted);
    const quint64 size = bigEndian(read(8));
    // A size of 2^63 or more would turn negative in the signed field.
    if (size >= (quint64(1) << 63))
        fail(Failure::Kind::corrupted);
    entry.size = qint64(size);
    if (entry.kind == 0) {
        // The marker may close the last full record, with an empty final record behind it.
        if (!m_sawFinal && available() == 0)
            nextChunk();
        // The stream ends only where the marker, the final chunk and the last plaintext byte
        // coincide; anything left over is corruption.
        if (m_sawFinal && available() == 0)
            return std::nullopt;
        fail(Failure::Kind::corrupted);
    }
    return entry;
}

// Writes the payload straight from the plaintext buffer and returns the hex hash of what was
// written. Comparing it is left to the caller, and the file stays on disk either way. A size of 0
// creates an empty file.
QString Reader::extractFile(qint64 size, const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QCoreApplication::translate("Backup", "写入临时文件失败：%1").arg(file.errorString()));
    // Restricted to the owner before the first decrypted byte is written.
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    AssetCrypto::Sha256Stream hash;
    qint64 remaining = size;
    while (remaining > 0) {
        if (available() == 0)
            nextChunk();
        const qint64 take = qMin(available(), remaining);
        const char *data = m_plain.constData() + m_position;
        hash.add(data, take);
        if (file.write(data, take) != take)
            throw FileError(QCoreApplication::translate("Backup", "写入临时文件失败：%1").arg(file.errorString()));
        m_position += take;
        remaining -= take;
    }
    file.close();
    return hex(hash.finish());
}

// Skipped bytes are still decrypted and authenticated chunk by chunk, so damage inside an ignored
// entry is noticed too.
void Reader::skip(qint64 count)
{
    qint64 remaining = count;
    while (remaining > 0) {
        if (available() == 0)
            nextChunk();
        const qint64 take = qMin(available(), remaining);
        m_position += take;
        remaining -= take;
    }
}

// Manifest

QByteArray Manifest::encode() const
{
    // Created explicitly as an object, and the file list below as an array: a default JSON value
    // is null, which decode() would refuse for a backup without counts or files.
    json countsObject = json::object();
    for (auto it = counts.cbegin(); it != counts.cend(); ++it)
        countsObject[it.key().toStdString()] = it.value();
    json fileList = json::array();
    for (const FileEntry &f : files)
        fileList.push_back({{"name", f.name.toStdString()},
                            {"kind", f.kind.toStdString()},
                            {"mime", f.mime.toStdString()},
                            {"size", f.size},
                            {"sha256", f.sha256.toStdString()}});
    const json doc = {
        {"format", format},       {"exportedAt", exportedAt}, {"app", app.toStdString()},
        {"platform", platform.toStdString()}, {"device", device.toStdString()}, {"counts", countsObject},
        {"hasAssets", hasAssets}, {"files", fileList},
    };
    // Writes one compact line. Invalid UTF-8 is substituted with the replacement character, where
    // the default handler would throw.
    const std::string out = doc.dump(-1, ' ', false, json::error_handler_t::replace);
    return QByteArray(out.data(), qsizetype(out.size()));
}

Manifest Manifest::decode(const QByteArray &bytes)
{
    json doc;
    try {
        // Limits nesting while parsing; the manifest itself needs just three levels (object, file
        // list, file). The Failure thrown here is not a JSON exception, so it passes the handler
        // below unchanged.
        doc = json::parse(bytes.constBegin(), bytes.constEnd(), [](int depth, json::parse_event_t, json &) {
            if (depth > 16)
                fail(Failure::Kind::corrupted);
            return true;
        });
    } catch (const json::exception &) {
        fail(Failure::Kind::corrupted);
    }
    // Returns a reference into the parsed document after checking that the key exists and has the
    // right type. Missing keys and wrong types are corruption, while unknown extra keys are
    // ignored.
    auto need = [&](const json &object, const char *key, auto check) -> const json & {
        const auto it = object.find(key);
        if (it == object.end() || !check(*it))
            fail(Failure::Kind::corrupted);
        return *it;
    };
    const auto isString = [](const json &v) { return v.is_string(); };
    if (!doc.is_object())
        fail(Failure::Kind::corrupted);
    Manifest m;
    m.format = need(doc, "format", isInt64).get<qint64>();
    m.exportedAt = need(doc, "exportedAt", isInt64).get<qint64>();
    m.app = jsonText(need(doc, "app", isString));
    m.platform = jsonText(need(doc, "platform", isString));
    m.device = jsonText(need(doc, "device", isString));
    const json &countsObject = need(doc, "counts", [](const json &v) { return v.is_object(); });
    for (auto it = countsObject.begin(); it != countsObject.end(); ++it) {
        if (!isInt64(it.value()))
            fail(Failure::Kind::corrupted);
        m.counts.insert(QString::fromStdString(it.key()), it.value().get<qint64>());
    }
    m.hasAssets = need(doc, "hasAssets", [](const json &v) { return v.is_boolean(); }).get<bool>();
    for (const json &f : need(doc, "files", [](const json &v) { return v.is_array(); })) {
        if (!f.is_object())
            fail(Failure::Kind::corrupted);
        FileEntry entry;
        entry.name = jsonText(need(f, "name", isString));
        entry.kind = jsonText(need(f, "kind", isString));
        entry.mime = jsonText(need(f, "mime", isString));
        entry.size = need(f, "size", isInt64).get<qint64>();
        entry.sha256 = jsonText(need(f, "sha256", isString));
        m.files << entry;
    }
    return m;
}

// Package

QString mimeType(const QString &name)
{
    // Goes by the text after the last dot, in any case: "a.b.PNG" is image/png. A name without an
    // extension, or with an unlisted one, counts as JPEG.
    const qsizetype dot = name.lastIndexOf(u'.');
    const QString ext = dot < 0 ? QString() : name.mid(dot + 1).toLower();
    if (ext == QLatin1String("png"))
        return QStringLiteral("image/png");
    if (ext == QLatin1String("heic"))
        return QStringLiteral("image/heic");
    if (ext == QLatin1String("webp"))
        return QStringLiteral("image/webp");
    if (ext == QLatin1String("gif"))
        return QStringLiteral("image/gif");
    return QStringLiteral("image/jpeg");
}

// Counts the entries of selected arrays for the manifest; the number of files is passed in because
// the document does not know which images travel.
QMap<QString, qint64> counts(const BackupData &data, qint64 files)
{
    QMap<QString, qint64> out;
    for (const char *key : {"documents", "people", "memories", "messages", "notes", "reminders", "expenses", "health",
                            "plans", "assets"})
        out.insert(QLatin1String(key), qint64(data.array(key).size()));
    out.insert(QStringLiteral("files"), files);
    return out;
}

// Decides whether a name may be joined to a folder path and stay inside that folder. Two dots are
// refused anywhere, so "a..b.png" fails as well. The length limit counts UTF-8 bytes: 85
// three-byte characters make 255 and pass, 86 make 258 and fail.
bool isSafeImageName(const QString &name)
{
    if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..") || name.contains(u'/')
        || name.contains(QLatin1String("..")) || name.toUtf8().size() > 255)
        return false;
    for (QChar c : name)
        if (c.category() == QChar::Other_Control)
            return false;
    return true;
}

namespace {

// Keeps only the image names in `found` in the document's records.
void keepImages(BackupData &data, const QSet<QString> &found)
{
    // Drops an image path that is not a string or not in `found`, and filters the extra images in
    // their order, possibly down to an empty list. The type test comes first because jsonText()
    // accepts strings only. The extra list is looked up after the erase, which could invalidate an
    // earlier iterator.
    auto prune = [&](const char *arrayKey, bool withList) {
        for (json &element : data.array(arrayKey)) {
            const auto path = element.find("imagePath");
            if (path != element.end() && (!path->is_string() || !found.contains(jsonText(*path))))
                element.erase(path);
            if (!withList)
                continue;
            const auto list = element.find("extraImages");
            if (list == element.end() || !list->is_array())
                continue;
            json kept = json::array();
            for (const json &e : *list)
                if (e.is_string() && found.contains(jsonText(e)))
                    kept.push_back(e);
            *list = kept;
        }
    };
    prune("documents", true);
    prune("messages", true);
    prune("meals", false);
}

} // namespace

// Turns the document's image names into files on disk. Names that are refused or have no regular
// file are left out silently, so callers must take them out of the records as well.
QList<SnapshotFile> imageFiles(const BackupData &data, const QString &imagesFolder)
{
    QList<SnapshotFile> out;
    const QDir folder(imagesFolder);
    for (const QString &name : data.imageNames()) {
        if (!isSafeImageName(name))
            continue;
        const QFileInfo info(folder.filePath(name));
        if (!info.isFile())
            continue;
        out << SnapshotFile{name, info.absoluteFilePath(), info.size()};
    }
    return out;
}

Snapshot snapshot(DataStore &store, bool includeFiles, const QString &imagesFolder, const Progress &progress)
{
    Snapshot s;
    s.data = BackupData::snapshot(store, includeFiles, progress);
    if (!includeFiles)
        return s;
    s.files = imageFiles(s.data, imagesFolder);
    QSet<QString> found;
    for (const SnapshotFile &f : std::as_const(s.files))
        found.insert(f.name);
    // Afterwards the records name only images that were found in the folder.
    keepImages(s.data, found);
    return s;
}

// Images are read twice. The manifest comes first in the stream and needs each size and hash, so
// this pass computes them; writeFile() reads the bytes again and refuses an image that has changed
// in between.
ExportResult exportPackage(Snapshot snapshot, QIODevice &out, const QString &password, const QString &device,
                           const QString &platform, const QString &app, qint64 ops, qint64 mem,
                           const Progress &progress)
{
    ExportResult result;
    // List every image with the size and hash of its bytes; an unreadable one is left out and
    // its name taken out of the document, so no record names an image that does not travel.
    QList<SnapshotFile> listed;
    QSet<QString> seen;
    for (const SnapshotFile &file : std::as_const(snapshot.files)) {
        if (seen.contains(file.name))
            continue;
        seen.insert(file.name);
        QFile in(file.path);
        bool ok = in.open(QIODevice::ReadOnly);
        AssetCrypto::Sha256Stream hash;
        qint64 size = 0;
        while (ok) {
            const QByteArray piece = in.read(fileReadPiece);
            if (piece.isEmpty()) {
                // An empty piece means either the end of the file or a read error; only the
                // device's error state tells them apart.
                ok = in.error() == QFileDevice::NoError;
                break;
            }
            hash.add(piece);
            size += piece.size();
        }
        if (!ok) {
            result.skipped << file.name;
            continue;
        }
        // The manifest's files and `listed` grow together, so the same index finds an image's
        // entry in one and its path in the other when the images are written.
        result.manifest.files << FileEntry{file.name, QStringLiteral("image"), mimeType(file.name), size,
                                           hex(hash.finish())};
        listed << file;
    }
    if (!result.skipped.isEmpty()) {
        QSet<QString> found;
        for (const SnapshotFile &f : std::as_const(listed))
            found.insert(f.name);
        keepImages(snapshot.data, found);
    }

    Manifest &m = result.manifest;
    m.format = 2;
    // Integer division cuts the time to whole seconds, still in milliseconds: 1700000000987
    // becomes 1700000000000.
    m.exportedAt = QDateTime::currentMSecsSinceEpoch() / 1000 * 1000;
    m.app = app;
    m.platform = platform;
    m.device = device;
    m.counts = counts(snapshot.data, m.files.size());
    m.hasAssets = !snapshot.data.array("assets").empty();

    // A fresh random salt gives each package its own key even for the same password, so chunk
    // counters that start at 0 each time do not repeat a nonce under one key.
    Writer writer(out, password, ops, mem, AssetCrypto::randomBytes(16), AssetCrypto::randomBytes(8));
    const QByteArray manifestBytes = m.encode();
    // The manifest and then the document must be the first two entries, because open() asks for
    // them in that order.
    writer.beginEntry(1, QStringLiteral("manifest.json"), manifestBytes.size());
    writer.write(manifestBytes);
    const QByteArray document = BackupData::encode(snapshot.data);
    writer.beginEntry(2, QStringLiteral("data.json"), document.size());
    writer.write(document);
    const qint64 total = m.files.size();
    for (qint64 i = 0; i < total; ++i) {
        const FileEntry &entry = m.files.at(i);
        writer.writeFile(listed.at(i).path, entry.name, entry.size, entry.sha256);
        if (progress)
            progress(i + 1, total);
    }
    // The marker ends the entry list, and finish() then seals it in the final chunk.
    writer.beginEntry(0, QString(), 0);
    writer.finish();
    return result;
}

ExportResult exportPackage(Snapshot snapshot, const QString &path, const QString &password, const QString &device,
                           const QString &platform, const QString &app, qint64 ops, qint64 mem,
                           const Progress &progress)
{
    QFile file(path);
    if (file.exists())
        file.remove();
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw FileError(QCoreApplication::translate("Backup", "无法创建备份文件：%1").arg(file.errorString()));
    file.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Any exception from here on closes and deletes the partial file, so a failed export leaves no
    // backup behind.
    auto removeOnFailure = qScopeGuard([&] {
        file.close();
        file.remove();
    });
    ExportResult result = exportPackage(std::move(snapshot), file, password, device, platform, app, ops, mem, progress);
    // Buffered data may fail to reach the disk as late as the flush or the close, so the error
    // state is read after both and before the guard is dismissed.
    if (!file.flush() || (file.close(), file.error() != QFileDevice::NoError))
        throw FileError(QCoreApplication::translate("Backup", "写入备份文件失败：%1").arg(file.errorString()));
    removeOnFailure.dismiss();
    return result;
}

// Compares the first 8 bytes only; a file that passes can still be damaged or of a newer version.
// One that cannot be opened counts as no backup.
bool isBackup(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    return file.read(8) == QByteArray(magic, 8);
}

namespace {

// Returns the same file, so that it can be opened within the Reader's constructor call, which
// reads at once. The Reader keeps a reference, so the file must outlive it.
QFile &openForReading(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw FileError(QCoreApplication::translate("Backup", "读取文件失败：%1").arg(file.errorString()));
    return file;
}

// The next entry must be of the expected kind. Its size is bounded before the payload is read into
// memory as a whole.
QByteArray documentEntry(Reader &reader, quint8 kind)
{
    const auto entry = reader.nextEntry();
    if (!entry || entry->kind != kind || entry->size > maxDocumentBytes)
        fail(Failure::Kind::corrupted);
    return reader.read(entry->size);
}

} // namespace

Manifest readManifest(const QString &path, const QString &password)
{
    // Opens only the chunks needed for the manifest, so success says nothing about the rest of the
    // backup.
    QFile file(path);
    Reader reader(openForReading(file));
    reader.unlock(password);
    return Manifest::decode(documentEntry(reader, 1));
}

// Checks and unpacks everything before any record or image of the store is touched. The staging
// folder is not cleaned up here, after success or failure, so that falls to the caller.
Opened open(const QString &path, const QString &password, const QString &staging, const Progress &progress)
{
    QFile file(path);
    Reader reader(openForReading(file));
    reader.unlock(password);
    Opened opened;
    opened.manifest = Manifest::decode(documentEntry(reader, 1));
    opened.data = documentEntry(reader, 2);

    if (!QDir().mkpath(staging))
        throw FileError(QCoreApplication::translate("Backup", "无法创建临时文件夹"));
    QFile::setPermissions(staging, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    QHash<QString, FileEntry> listedByName;
    // The first entry of a repeated name counts; later ones are ignored.
    for (const FileEntry &f : std::as_const(opened.manifest.files))
        if (!listedByName.contains(f.name))
            listedByName.insert(f.name, f);
    QSet<QString> accepted;
    const qint64 total = opened.manifest.files.size();
    const QDir folder(staging);
    while (const auto entry = reader.nextEntry()) {
        const auto listed = listedByName.constFind(entry->name);
        // An image is unpacked only if the manifest lists it as an image with this very size, its
        // name is accepted and it has not come before. Other entries are passed over, not treated
        // as errors.
        const bool take = entry->kind == 3 && listed != listedByName.constEnd()
            && listed->kind == QLatin1String("image") && isSafeImageName(entry->name) && listed->size == entry->size
            && !accepted.contains(entry->name);
        if (!take) {
            reader.skip(entry->size);
            continue;
        }
        if (reader.extractFile(entry->size, folder.filePath(entry->name)) != listed->sha256)
            fail(Failure::Kind::corrupted);
        accepted.insert(entry->name);
        if (progress)
            progress(accepted.size(), total);
    }
    // The loop ended at a valid closing marker, yet a listed image may not have come or may have
    // been passed over. Records would then name a missing file, so the whole backup is refused.
    for (const FileEntry &f : std::as_const(opened.manifest.files))
        if (f.kind == QLatin1String("image") && !accepted.contains(f.name))
            throw Failure(Failure::Kind::missingFile, f.name);
    return opened;
}

namespace {

// Renames, or copies and removes across file systems; never replaces an existing file.
bool moveFile(const QString &from, const QString &to)
{
    if (QFileInfo::exists(to))
        return false;
    // A rename usually fails between file systems, and the copy covers that case. If the source
    // cannot be deleted afterwards, the move still counts as done.
    if (QFile::rename(from, to))
        return true;
    if (!QFile::copy(from, to))
        return false;
    QFile::remove(from);
    return true;
}

} // namespace

QStringList placeImages(const Manifest &manifest, const QString &staging, const QString &imagesFolder)
{
    QDir().mkpath(imagesFolder);
    const QDir images(imagesFolder);
    const QDir staged(staging);
    QStringList moved;
    // If one image cannot be placed, the ones moved by this call are removed again. Images that
    // were already in the folder never enter `moved`, so they are not deleted.
    auto takeBack = qScopeGuard([&] { removeImages(moved, imagesFolder); });
    QSet<QString> done;
    for (const FileEntry &f : manifest.files) {
        if (f.kind != QLatin1String("image") || !isSafeImageName(f.name) || done.contains(f.name))
            continue;
        done.insert(f.name);
        const QString target = images.filePath(f.name);
        if (QFileInfo::exists(target))
            continue; // the image already there stays
        if (!moveFile(staged.filePath(f.name), target))
            throw FileError(QCoreApplication::translate("Backup", "图片没能放进图片文件夹：%1").arg(f.name));
        moved << f.name;
    }
    takeBack.dismiss();
    return moved;
}

void removeImages(const QStringList &names, const QString &imagesFolder)
{
    const QDir images(imagesFolder);
    for (const QString &name : names)
        QFile::remove(images.filePath(name));
}

BackupData restore(DataStore &store, const Manifest &manifest, const QByteArray &data, const QString &staging,
                   const QString &imagesFolder)
{
    // Decoded once: the check and the restore take the same document.
    RecordReplacement replacement(BackupData::decode(data));
    // The document is decoded before this, so an unreadable one leaves the image folder untouched.
    // Images go first so that the new records find their files from the start.
    const QStringList moved = placeImages(manifest, staging, imagesFolder);
    try {
        // If replacing the records fails, the images added for them are deleted again. They have
        // already left the staging folder, so another attempt has to begin with open().
        replacement.run(store);
    } catch (...) {
        removeImages(moved, imagesFolder);
        throw;
    }
    return replacement.takeData();
}

} // namespace EncryptedBackup
