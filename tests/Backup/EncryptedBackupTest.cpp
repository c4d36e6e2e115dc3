/*
 * Tests the encrypted backup format from both ends: bytes are built either by the real Writer or
 * by hand, then fed to the real Reader. The hand-built route can declare false lengths, alter
 * records after sealing or change the header, which the Writer gives no way to do, so each kind of
 * damage can be matched with the failure it must raise. Salt, nonce and password are fixed, so
 * equal input gives equal bytes and a digest can be pinned. The last tests check the format and
 * the key derivation against outside tools, and skip themselves where those are not installed.
 */
#include "Base64Url.h"
#include "EncryptedBackup.h"

#include "BackupTestSupport.h"

#include "AssetCrypto.h"
#include "DataStore.h"
#include "Records.h"
#include "TestEnvironment.h"
#include "TestPaths.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using namespace EncryptedBackup;
using Kind = Failure::Kind;

namespace {

// Counts upwards from `from`, one byte per step. The cast to char keeps the low eight bits, so a
// run may pass 0xff: bytesFrom(0xf8, 16) gives f8 to ff, then 00 to 07.
QByteArray bytesFrom(int from, int count)
{
    QByteArray out;
    for (int i = 0; i < count; ++i)
        out.append(char(from + i));
    return out;
}

// Most significant byte first, the order of every length in the format: be(65552, 4) gives 00 01
// 00 10. Bits above the requested width are dropped without notice.
QByteArray be(quint64 value, int bytes)
{
    QByteArray out;
    for (int i = bytes - 1; i >= 0; --i)
        out.append(char((value >> (8 * i)) & 0xff));
    return out;
}

// One entry of the plaintext stream: kind (1 byte), name length (2), name, content size (8),
// content. `size` overrides the declared size without touching the content, which lets a test
// announce more than it delivers.
QByteArray entry(quint8 kind, const QByteArray &name, const QByteArray &content, std::optional<quint64> size = {})
{
    return QByteArray(1, char(kind)) + be(quint64(name.size()), 2) + name + be(size.value_or(content.size()), 8)
        + content;
}

// With no name and no content this is 1 + 2 + 8 = 11 bytes, the figure the size sums in the tests
// below count on.
const QByteArray endMarker = entry(0, {}, {});

// Must match the salt, nonce and cost that written() hands to the Writer, because the layout test
// compares the parsed header with this object. Salt and nonce are stored as base64url text, while
// the key derivation and the chunk nonces use the raw bytes.
json cheapHeader()
{
    return {{"kdf", "argon2id"},
            {"salt", Base64Url::encode(bytesFrom(0, 16)).toStdString()},
            {"ops", cheapOps},
            {"mem", cheapMem},
            {"cipher", "aes-256-gcm-stream"},
            {"chunk", 65536},
            {"nonce", Base64Url::encode(bytesFrom(0xa0, 8)).toStdString()}};
}

// A file laid out by hand: the plain header, then the stream sealed into records, which
// `edit` may change (flag, length and box of each) before they are written.
struct Record
{
    // Written as the record's first byte and also sealed in as associated data. Changing it after
    // sealing therefore makes the box fail authentication, whatever value it takes.
    quint8 flag;
    // Ciphertext followed by the 16-byte tag, so a full chunk of 65536 bytes takes 65552 here.
    QByteArray box;
    // When set, it is written instead of the real size of `box`; the box itself still goes out
    // whole.
    std::optional<quint32> length;
};

// Builds a file without the Writer. `header` is written as given, but the key is always derived
// with cheapOps and cheapMem, so a header with another cost describes a file whose key was not
// made that way. Cases with such headers expect the Reader to refuse the header itself.
QByteArray craft(const json &header, const QByteArray &stream, const QString &password = QStringLiteral("secret"),
                 quint8 version = 2, const std::function<void(QList<Record> &)> &edit = {})
{
    const std::string text = header.dump();
    const QByteArray plain = QByteArray("VELMORBK") + char(version) + be(text.size(), 4)
        + QByteArray(text.data(), qsizetype(text.size()));
    // The digest covers the magic, version, length and JSON text, and goes into each record's
    // associated data. A changed version or an added key thus still yields a file that
    // authenticates, since the hash is taken after the change.
    const QByteArray hash = AssetCrypto::sha256(plain);
    QByteArray salt = bytesFrom(0, 16);
    QByteArray prefix = bytesFrom(0xa0, 8);
    // An absent, non-text or undecodable salt falls back to the standard one, so a file with a bad
    // header can still be assembled for the Reader to judge.
    if (header.contains("salt") && header["salt"].is_string())
        salt = Base64Url::decode(QString::fromStdString(header["salt"])).value_or(salt);
    // Cut to 8 bytes because the chunk nonce is made from an 8-byte prefix and the record number;
    // a 12-byte nonce stays whole in the header but is used shortened.
    if (header.contains("nonce") && header["nonce"].is_string())
        prefix = Base64Url::decode(QString::fromStdString(header["nonce"])).value_or(prefix).left(8);
    // A salt of the wrong length is replaced for the derivation alone, so `key` can be
    // dereferenced below; the header keeps the bad one.
    auto key = AssetCrypto::deriveVaultKey(password, salt.size() == 16 ? salt : bytesFrom(0, 16), cheapOps, cheapMem);
    QList<Record> records;
    // The `at == 0` test gives an empty stream one record, which is also the final one. A stream
    // of exactly 65536 bytes gives a single final record with no empty one after it; 70000 bytes
    // give 65536 and 4464.
    for (qsizetype at = 0; at == 0 || at < stream.size(); at += 65536) {
        const bool final = at + 65536 >= stream.size();
        const char flag = final ? 1 : 0;
        // The record number is the list's size before the append, so it counts from 0. Number,
        // flag and header hash are all bound into the seal, which is what exposes reordering,
        // truncation and header changes.
        records << Record{quint8(flag),
                          AssetCrypto::sealBytes(*key, chunkNonce(prefix, quint32(records.size())), stream.mid(at, 65536),
                                                 hash + flag),
                          std::nullopt};
    }
    // Runs after sealing, so an altered flag or box no longer fits its tag unless `edit` seals the
    // record again itself.
    if (edit)
        edit(records);
    QByteArray out = plain;
    for (const Record &r : records)
        out += char(r.flag) + be(r.length.value_or(quint32(r.box.size())), 4) + r.box;
    return out;
}

// Reads every entry's kind, name and content.
struct ReadEntry
{
    int kind;
    QString name;
    QByteArray content;
};

// Unlocks the file and reads until nextEntry() gives nothing, letting each Failure pass through to
// the caller.
QList<ReadEntry> readAll(const QByteArray &file, const QString &password = QStringLiteral("secret"),
                         QList<ReadEntry> *partial = nullptr)
{
    QBuffer buffer;
    // The data has to be set before open(), as QBuffer ignores setData() on an open buffer.
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(buffer);
    reader.unlock(password);
    QList<ReadEntry> out;
    while (const auto e = reader.nextEntry()) {
        out << ReadEntry{e->kind, e->name, reader.read(e->size)};
        // Copied after each entry, not at the end, because an exception from a later entry would
        // lose `out`.
        if (partial)
            *partial = out;
    }
    return out;
}

// The counterpart of readAll() through the real Writer. The size is declared before the content is
// written, and the end marker has to be begun as an entry of its own before finish().
QByteArray written(const QList<ReadEntry> &entries, const QString &password = QStringLiteral("secret"),
                   qint64 ops = cheapOps, qint64 mem = cheapMem)
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    Writer writer(buffer, password, ops, mem, bytesFrom(0, 16), bytesFrom(0xa0, 8));
    for (const ReadEntry &e : entries) {
        writer.beginEntry(quint8(e.kind), e.name, e.content.size());
        writer.write(e.content);
    }
    writer.beginEntry(0, QString(), 0);
    writer.finish();
    return buffer.data();
}

// A device that accepts `limit` bytes, then fails every write.
class FailAfter : public QIODevice
{
public:
    explicit FailAfter(qint64 limit) : m_limit(limit) { open(QIODevice::WriteOnly); }
    qint64 written = 0;

protected:
    qint64 readData(char *, qint64) override { return -1; }
    qint64 writeData(const char *, qint64 size) override
    {
        // A write that would pass the limit is refused whole and `written` keeps the last accepted
        // total: with a limit of 40, a first write of 50 bytes leaves it at 0.
        if (written + size > m_limit) {
            setErrorString(QStringLiteral("disk full"));
            return -1;
        }
        written += size;
        return size;
    }

private:
    qint64 m_limit;
};

QString python()
{
    return QStringLiteral("/usr/bin/python3");
}

QString script()
{
    return TestPaths::source(u"tests/Backup/velmor_backup.py");
}

// QProcess::execute() returns a negative value when the interpreter can't be started or crashes,
// and a failed import exits with a non-zero code, so each of these counts as not ready.
bool pythonReady()
{
    return QProcess::execute(python(), {QStringLiteral("-c"), QStringLiteral("import nacl.pwhash, cryptography")}) == 0;
}

class EncryptedBackupTest : public OndravaTest
{
};

} // namespace

TEST_F(EncryptedBackupTest, TheWriterLaysTheFileOutByteForByte)
{
    // 70000 % 256 is 112, so the bytes 7 to 118 are repeated 626 times (70112 bytes) and cut to
    // 70000. That is enough to push the stream over one chunk.
    const QByteArray big = bytesFrom(7, 70000 % 256).repeated(70000 / (70000 % 256) + 1).left(70000);
    const QByteArray file = written({{1, QStringLiteral("manifest.json"), "{}"}, {3, QStringLiteral("图.jpg"), big}});

    ASSERT_EQ(file.left(9), QByteArray("VELMORBK\x02"));
    // Each byte passes through quint8 first, since a plain char may be signed and a byte of 0x80
    // or more would then spread its sign over the higher bits.
    const qint64 length = qint64(quint8(file[9])) << 24 | quint8(file[10]) << 16 | quint8(file[11]) << 8 | quint8(file[12]);
    const json header = json::parse(file.mid(13, length).toStdString());
    EXPECT_EQ(header, cheapHeader());
    EXPECT_EQ(file.mid(13, length).indexOf(' '), -1);
    // The stream: the manifest's entry, the image's (a name of 7 UTF-8 bytes) and the end marker.
    const qint64 stream = (1 + 2 + 13 + 8 + 2) + (1 + 2 + 7 + 8 + 70000) + 11;
    // The sum above is 26 + 70018 + 11 = 70055. The first record holds 65536 of these and the
    // final one 4519, and each box adds a 16-byte tag.
    qint64 at = 13 + length;
    EXPECT_EQ(file[at], 0);
    EXPECT_EQ(file.mid(at + 1, 4), be(65536 + 16, 4));
    at += 5 + 65536 + 16;
    EXPECT_EQ(file[at], 1);
    EXPECT_EQ(file.mid(at + 1, 4), be(stream - 65536 + 16, 4));
    EXPECT_EQ(at + 5 + stream - 65536 + 16, file.size());

    // Fixed salt, nonce, password and cost give fixed bytes.
    EXPECT_EQ(AssetCrypto::sha256(file).toHex().toStdString(),
              "6f51031849f42efb8ff965cbdc2bb7c2545c0ddaefe64eca32229b6a7430301b");

    const auto entries = readAll(file);
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1).name, QStringLiteral("图.jpg"));
    EXPECT_EQ(entries.at(1).content, big);
}

TEST_F(EncryptedBackupTest, RecordBoundariesFollowTheStreamLength)
{
    struct Case
    {
        qint64 content;
        QList<qint64> records; // plaintext sizes
    };
    // Entry header of kind 2 named "d": 12 bytes; end marker 11.
    const Case cases[] = {
        {65536 - 23, {65536}},
        {65537 - 23, {65536, 1}},
        {2 * 65536 - 23, {65536, 65536}},
    };
    // Walks the records from their length fields alone, without decrypting. A stream that fills
    // its last chunk exactly must end in that chunk: 65536 bytes give one record, and one byte
    // more gives a second record of size 1.
    for (const Case &c : cases) {
        SCOPED_TRACE(c.content);
        const QByteArray file = written({{2, QStringLiteral("d"), QByteArray(c.content, 'x')}});
        qint64 at = 13 + file.mid(9, 4).toHex().toLongLong(nullptr, 16);
        QList<qint64> sizes;
        while (at < file.size()) {
            const qint64 r = file.mid(at + 1, 4).toHex().toLongLong(nullptr, 16);
            // Takes off the tag to get back to the plaintext size.
            sizes << r - 16;
            at += 5 + r;
        }
        EXPECT_EQ(sizes, c.records);
    }
}

TEST_F(EncryptedBackupTest, PasswordsAreComparedInNormalFormC)
{
    // The file is written with "a" plus a combining diaeresis and opened with the single composed
    // letter. Without normalisation the two would be different bytes and give different keys.
    const QByteArray file = written({{1, QStringLiteral("m"), "x"}}, QStringLiteral("pa\u0308ssword 密码"));
    EXPECT_EQ(readAll(file, QStringLiteral("p\u00e4ssword 密码")).size(), 1);
    EXPECT_EQ(failureOf([&] { readAll(file, QStringLiteral("passwort")); }), Kind::wrongPassword);
}

TEST_F(EncryptedBackupTest, DamagedOrForeignFilesFailWithTheirCase)
{
    // The stream is 20 + 70012 + 70012 + 11 = 140055 bytes, so craft() cuts three records of
    // 65536, 65536 and 8983. The cases below index r[0] to r[2] and depend on that count.
    const QByteArray stream = entry(1, "m", "manifest") + entry(3, "a", QByteArray(70000, 'a'))
        + entry(3, "b", QByteArray(70000, 'b')) + endMarker;
    const QByteArray good = craft(cheapHeader(), stream);
    ASSERT_EQ(readAll(good).size(), 3);
    auto header = [](const std::function<void(json &)> &change) {
        json h = cheapHeader();
        change(h);
        return h;
    };
    // Only the boxes change places while the flags stay. Each box then sits under a record number
    // it was not sealed for.
    auto swapRecords = [](QList<Record> &r) { std::swap(r[1].box, r[2].box); };

    struct Case
    {
        const char *what;
        QByteArray file;
        // Empty when the file must read to its end without a Failure.
        std::optional<Kind> expected;
        QString password = QStringLiteral("secret");
    };
    const QByteArray plainHeaderText = QByteArray::fromStdString(cheapHeader().dump());
    // Damage to the first record is expected as wrongPassword, because a failed tag there looks
    // the same as a wrong key; once that record has opened, the key is proven and later damage is
    // corrupted. Values beyond what this format defines, such as version 3 or entry kind 4, count
    // as newerVersion. The salt from 0xf8 is chosen because its first six bits are 62, which is
    // "+" in standard base64 and "-" in base64url. A size of 2^63 is one more than a signed 64-bit
    // integer holds.
    const Case cases[] = {
        {"empty", {}, Kind::notBackup},
        {"seven magic bytes", "VELMORB", Kind::notBackup},
        {"only the magic", "VELMORBK", Kind::notBackup},
        {"other magic", "VELMORBX" + good.mid(8), Kind::notBackup},
        {"version 3", craft(cheapHeader(), stream, QStringLiteral("secret"), 3), Kind::newerVersion},
        {"version 0 reads alike", craft(cheapHeader(), stream, QStringLiteral("secret"), 0), std::nullopt},
        {"header length 0", QByteArray("VELMORBK\x02", 9) + be(0, 4), Kind::corrupted},
        {"header length 65536", QByteArray("VELMORBK\x02", 9) + be(65536, 4) + QByteArray(65536, ' '), Kind::corrupted},
        {"cut inside the header", good.left(20), Kind::corrupted},
        {"header not JSON", QByteArray("VELMORBK\x02", 9) + be(3, 4) + "{x}", Kind::corrupted},
        {"chunk 32768", craft(header([](json &h) { h["chunk"] = 32768; }), stream), Kind::newerVersion},
        {"other cipher", craft(header([](json &h) { h["cipher"] = "chacha"; }), stream), Kind::newerVersion},
        {"other kdf", craft(header([](json &h) { h["kdf"] = "scrypt"; }), stream), Kind::newerVersion},
        {"no nonce", craft(header([](json &h) { h.erase("nonce"); }), stream), Kind::corrupted},
        {"ops as text", craft(header([](json &h) { h["ops"] = "1"; }), stream), Kind::corrupted},
        {"extra key", craft(header([](json &h) { h["more"] = true; }), stream), std::nullopt},
        {"salt in standard base64",
         craft(header([](json &h) { h["salt"] = AssetCrypto::base64(bytesFrom(0xf8, 16)).toStdString(); }), stream),
         std::nullopt},
        {"salt of 15 bytes", craft(header([](json &h) { h["salt"] = Base64Url::encode(bytesFrom(0, 15)).toStdString(); }), stream),
         Kind::corrupted},
        {"nonce of 12 bytes",
         craft(header([](json &h) { h["nonce"] = Base64Url::encode(bytesFrom(0, 12)).toStdString(); }), stream),
         Kind::corrupted},
        {"ops 0", craft(header([](json &h) { h["ops"] = 0; }), stream), Kind::corrupted},
        {"mem 4096", craft(header([](json &h) { h["mem"] = 4096; }), stream), Kind::corrupted},
        {"ops above the bound", craft(header([](json &h) { h["ops"] = 11; }), stream), Kind::newerVersion},
        {"mem above the bound", craft(header([](json &h) { h["mem"] = 2LL << 30; }), stream), Kind::newerVersion},
        {"wrong password", good, Kind::wrongPassword, QStringLiteral("Secret")},
        {"ends after the header", good.left(13 + plainHeaderText.size()), Kind::wrongPassword},
        {"first record flag 2",
         craft(cheapHeader(), stream, QStringLiteral("secret"), 2, [](QList<Record> &r) { r[0].flag = 2; }),
         Kind::wrongPassword},
        {"first record length 15",
         craft(cheapHeader(), stream, QStringLiteral("secret"), 2, [](QList<Record> &r) { r[0].length = 15; }),
         Kind::wrongPassword},
        {"flipped bit later",
         craft(cheapHeader(), stream, QStringLiteral("secret"), 2, [](QList<Record> &r) { r[2].box[5] ^= 1; }),
         Kind::corrupted},
        {"records swapped", craft(cheapHeader(), stream, QStringLiteral("secret"), 2, swapRecords), Kind::corrupted},
        {"later record marked final",
         craft(cheapHeader(), stream, QStringLiteral("secret"), 2, [](QList<Record> &r) { r[1].flag = 1; }),
         Kind::corrupted},
        {"a byte after the final record", good + 'x', Kind::corrupted},
        {"cut between records", craft(cheapHeader(), stream, QStringLiteral("secret"), 2,
                                      [](QList<Record> &r) { r.removeLast(); }),
         Kind::corrupted},
        {"entry kind 4", craft(cheapHeader(), entry(1, "m", "x") + entry(4, "z", "") + endMarker), Kind::newerVersion},
        {"name not UTF-8", craft(cheapHeader(), entry(1, "\xff\xfe", "x") + endMarker), Kind::corrupted},
        {"size of 2^63", craft(cheapHeader(), entry(1, "m", "", quint64(1) << 63) + endMarker), Kind::corrupted},
        {"end marker before the end", craft(cheapHeader(), endMarker + entry(1, "m", "x")), Kind::corrupted},
        {"end marker with a name ends the stream", craft(cheapHeader(), entry(1, "m", "x") + entry(0, "n", "", 5)),
         std::nullopt},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(failureOf([&] { readAll(c.file, c.password); }), c.expected);
    }

    // Entries before a damaged record have been handed out.
    QList<ReadEntry> before;
    // The manifest and "a" end at byte 90032, inside the second record, while "b" runs on into the
    // damaged third. So two entries arrive before the throw, and callers must expect partial
    // results from a file that later fails.
    const QByteArray damaged =
        craft(cheapHeader(), stream, QStringLiteral("secret"), 2, [](QList<Record> &r) { r[2].box[5] ^= 1; });
    EXPECT_THROW(readAll(damaged, QStringLiteral("secret"), &before), Failure);
    ASSERT_EQ(before.size(), 2);
    EXPECT_EQ(before.at(1).content, QByteArray(70000, 'a'));
}

TEST_F(EncryptedBackupTest, AnEmptyFinalRecordAndEmptyReadsAreFine)
{
    // The whole stream fits one record; an empty record after it is the final one.
    const QByteArray stream = entry(1, "m", QByteArray(65536 - 12 - 11, 'm')) + endMarker;
    ASSERT_EQ(stream.size(), 65536);
    // The extra byte makes craft() cut a second record, which the edit then replaces with a sealed
    // empty one. The Writer puts the final flag on the last filled chunk, so this layout has to be
    // made by hand.
    const QByteArray file = craft(cheapHeader(), stream + QByteArray(1, 'x'), QStringLiteral("secret"), 2,
                                  [&](QList<Record> &r) {
                                      r[0].flag = 0;
                                      auto key = AssetCrypto::deriveVaultKey(QStringLiteral("secret"), bytesFrom(0, 16),
                                                                             cheapOps, cheapMem);
                                      const std::string text = cheapHeader().dump();
                                      // Has to repeat the bytes craft() hashes, version byte
                                      // included, or neither box would authenticate.
                                      const QByteArray hash = AssetCrypto::sha256(
                                          QByteArray("VELMORBK\x02", 9) + be(text.size(), 4)
                                          + QByteArray::fromStdString(text));
                                      r[0].box = AssetCrypto::sealBytes(*key, chunkNonce(bytesFrom(0xa0, 8), 0), stream,
                                                                        hash + char(0));
                                      // Sealing nothing leaves just the 16-byte tag, the shortest
                                      // box a record can have; the flag in the associated data
                                      // must equal the one written.
                                      r[1] = Record{1,
                                                    AssetCrypto::sealBytes(*key, chunkNonce(bytesFrom(0xa0, 8), 1), {},
                                                                           hash + char(1)),
                                                    std::nullopt};
                                  });
    const auto entries = readAll(file);
    ASSERT_EQ(entries.size(), 1);

    QBuffer buffer;
    buffer.setData(file);
    buffer.open(QIODevice::ReadOnly);
    Reader reader(buffer);
    reader.unlock(QStringLiteral("secret"));
    // Reading zero bytes before the first entry must not use up any of the stream, or the
    // nextEntry() below would start in the wrong place.
    EXPECT_TRUE(reader.read(0).isEmpty());
    QTemporaryDir dir;
    const auto e = reader.nextEntry();
    // Content has to be read or skipped in full before the next call, since the entries follow
    // each other with no separator.
    reader.skip(e->size);
    EXPECT_FALSE(reader.nextEntry());
    QBuffer again;
    again.setData(written({{3, QStringLiteral("empty"), {}}}));
    again.open(QIODevice::ReadOnly);
    Reader second(again);
    second.unlock(QStringLiteral("secret"));
    const auto empty = second.nextEntry();
    ASSERT_TRUE(empty);
    // The returned text is the hex SHA-256 of the content, here that of no bytes at all. The file
    // must be created even though nothing is written to it.
    EXPECT_EQ(second.extractFile(0, dir.filePath(QStringLiteral("e"))),
              QStringLiteral("e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"));
    EXPECT_TRUE(QFile::exists(dir.filePath(QStringLiteral("e"))));
}

TEST_F(EncryptedBackupTest, AWriteThatFailsMidwayIsReported)
{
    // 0 refuses the very first byte and 40 ends inside the plain header. At 70000 the header and
    // the first record of 65557 bytes fit, and the second record, about 34500 bytes, does not.
    for (qint64 limit : {0, 40, 70000}) {
        SCOPED_TRACE(limit);
        FailAfter device(limit);
        // The Writer is built inside the checked block, so an exception from its constructor
        // counts as well. A failing device must give FileError, not the Failure used for
        // unreadable backups.
        EXPECT_THROW(
            {
                Writer writer(device, QStringLiteral("secret"), cheapOps, cheapMem, bytesFrom(0, 16), bytesFrom(0, 8));
                writer.beginEntry(2, QStringLiteral("d"), 100000);
                writer.write(QByteArray(100000, 'd'));
                writer.beginEntry(0, {}, 0);
                writer.finish();
            },
            FileError);
    }
}

TEST_F(EncryptedBackupTest, FilesMoveBothWaysWithAnIndependentImplementation)
{
    if (!pythonReady())
        GTEST_SKIP() << "python3-nacl and python3-cryptography are not installed";
    QTemporaryDir dir;
    const QString image = dir.filePath(QStringLiteral("a.png"));
    QFile f(image);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(150000, 'p'));
    f.close();

    // Ours, read by the other.
    const QString ours = dir.filePath(QStringLiteral("ours.velmor"));
    QFile out(ours);
    ASSERT_TRUE(out.open(QIODevice::WriteOnly));
    out.write(written({{1, QStringLiteral("manifest.json"), "{\"a\":1}"}, {3, QStringLiteral("图.png"),
                                                                          QByteArray(150000, 'p')}},
                      QStringLiteral("pa\u0308ss")));
    // Closed before the script starts, as QFile may still hold written bytes in its buffer.
    out.close();
    QProcess reader;
    // The file was written with the decomposed password and the script gets the composed one, so
    // this also checks that both sides arrive at the same key.
    reader.start(python(), {script(), QStringLiteral("read"), ours, QStringLiteral("p\u00e4ss")});
    ASSERT_TRUE(reader.waitForFinished(60000));
    ASSERT_EQ(reader.exitCode(), 0) << reader.readAllStandardError().toStdString();
    // One JSON object per line and entry. Without trimmed() the closing newline would add an empty
    // third element.
    const QList<QByteArray> lines = reader.readAllStandardOutput().trimmed().split('\n');
    ASSERT_EQ(lines.size(), 2);
    const json image_ = json::parse(lines.at(1).toStdString());
    EXPECT_EQ(image_["name"], "图.png");
    EXPECT_EQ(image_["size"], 150000);
    EXPECT_EQ(image_["sha256"], AssetCrypto::sha256(QByteArray(150000, 'p')).toHex().toStdString());

    // Theirs, read by ours.
    const QString theirs = dir.filePath(QStringLiteral("theirs.velmor"));
    const QString manifest = dir.filePath(QStringLiteral("m.json"));
    QFile m(manifest);
    ASSERT_TRUE(m.open(QIODevice::WriteOnly));
    m.write("{}");
    m.close();
    // Each entry is passed as kind:name:path, and the script must exit with 0 before its file is
    // opened. The non-ASCII password also checks that both programs encode it alike.
    ASSERT_EQ(QProcess::execute(python(), {script(), QStringLiteral("write"), theirs, QStringLiteral("密码"),
                                           QStringLiteral("1"), QStringLiteral("8192"),
                                           QStringLiteral("1:manifest.json:") + manifest,
                                           QStringLiteral("3:a.png:") + image}),
              0);
    QFile in(theirs);
    ASSERT_TRUE(in.open(QIODevice::ReadOnly));
    const auto entries = readAll(in.readAll(), QStringLiteral("密码"));
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(1).content, QByteArray(150000, 'p'));
}

// Ties defaultOps and defaultMem to 3 passes and 64 MiB: changing either constant makes the
// digests differ, so the arguments below must change with it.
TEST_F(EncryptedBackupTest, TheProgramsCostDerivesTheKeyOfTheReferenceArgon2)
{
    if (QProcess::execute(QStringLiteral("sh"), {QStringLiteral("-c"), QStringLiteral("command -v argon2 >/dev/null")}) != 0)
        GTEST_SKIP() << "the argon2 command is not installed";
    QProcess argon2;
    // -m is log2 of KiB: 2^16 KiB = 64 MiB, which the header gives in bytes.
    argon2.start(QStringLiteral("argon2"), {QStringLiteral("saltsaltsaltsalt"), QStringLiteral("-id"), QStringLiteral("-t"),
                                            QStringLiteral("3"), QStringLiteral("-m"), QStringLiteral("16"),
                                            QStringLiteral("-p"), QStringLiteral("1"), QStringLiteral("-l"),
                                            QStringLiteral("32"), QStringLiteral("-r")});
    // No newline is sent, as it would become part of the password. The tool reads standard input
    // to its end, so the channel has to be closed or it would keep waiting.
    argon2.write("correct horse");
    argon2.closeWriteChannel();
    ASSERT_TRUE(argon2.waitForFinished(60000));
    // With -r the tool prints bare lower-case hex, 64 characters for 32 bytes, the same form
    // toHex() gives below once the newline is trimmed.
    const QByteArray expected = argon2.readAllStandardOutput().trimmed();
    const auto key = AssetCrypto::deriveVaultKey(QStringLiteral("correct horse"), QByteArray("saltsaltsaltsalt"),
                                                 defaultOps, defaultMem);
    ASSERT_TRUE(key);
    EXPECT_EQ(key->toByteArray().toHex(), expected);
}
