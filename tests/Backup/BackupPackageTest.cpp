/*
 * Exercises the encrypted package from both ends: records and an images folder are snapshotted,
 * exported under a password, opened into a staging folder and restored into a store. Some packages
 * come from the real export, others are assembled entry by entry with Writer to carry contents
 * that the export would refuse or not produce. The order snapshot, exportPackage, open, restore
 * matters, because each step takes what the one before it made, and restore fetches the images
 * from the staging folder that open filled. The tests share nothing but helper functions and a
 * fixture whose temporary folder is new for each test.
 */
#include "EncryptedBackup.h"

#include "BackupTestSupport.h"

#include "AssetCrypto.h"
#include "DataStore.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

using json = nlohmann::json;
using namespace EncryptedBackup;
using Kind = Failure::Kind;

namespace {

// The assertion ends just this helper, not the calling test. Opening with WriteOnly truncates, so
// writing "bb" over "bbbb" leaves two bytes, which the changed-image test depends on.
void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(bytes);
}

// A file that cannot be opened reads as empty bytes, so comparing the result with non-empty
// content also fails when the file is absent.
QByteArray readFile(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A null image means the document has no main picture. The further pictures are set after
// construction because the constructor takes just the main one.
std::shared_ptr<Document> document(qint64 id, const std::optional<QString> &image, const QStringList &extra)
{
    auto d = std::make_shared<Document>(id, QStringLiteral("id"), QStringLiteral("证件%1").arg(id), QStringLiteral("123"),
                                        QStringLiteral("我"), std::nullopt, std::nullopt, QString(), image,
                                        QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc(), std::nullopt);
    d->setExtraImages(extra);
    return d;
}

// A package written entry by entry, for manifests and entries that the export never writes.
QByteArray package(const Manifest &manifest, const QList<std::tuple<int, QString, QByteArray>> &images,
                   const QByteArray &data = R"({"version":1,"memories":[]})")
{
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    // The two byte arguments are constant, so they bring no randomness into the package between
    // runs.
    Writer writer(buffer, QStringLiteral("pw"), cheapOps, cheapMem, QByteArray(16, 's'), QByteArray(8, 'n'));
    const QByteArray m = manifest.encode();
    // An entry announces its size before its bytes, so the manifest is encoded first and its
    // length taken from the result.
    writer.beginEntry(1, QStringLiteral("manifest.json"), m.size());
    writer.write(m);
    writer.beginEntry(2, QStringLiteral("data.json"), data.size());
    writer.write(data);
    for (const auto &[kind, name, bytes] : images) {
        // The cases hold the kind as a plain int for short tables; the format wants one byte. In
        // these tests 1 is the manifest, 2 the data document and 3 an image.
        writer.beginEntry(quint8(kind), name, bytes.size());
        writer.write(bytes);
    }
    // A nameless entry of kind 0 and size 0 ends the list, and has to be written before finish.
    writer.beginEntry(0, {}, 0);
    writer.finish();
    return buffer.data();
}

// Describes the bytes truthfully: their real size and the lowercase hex of their SHA-256. A case
// gets a mismatch by giving package() other bytes under the same name, not by altering this entry.
FileEntry listed(const QString &name, const QByteArray &bytes, const QString &kind = QStringLiteral("image"))
{
    return {name, kind, mimeType(name), bytes.size(), QString::fromLatin1(AssetCrypto::sha256(bytes).toHex())};
}

class BackupPackageTest : public OndravaTest
{
protected:
    QTemporaryDir work;
    // Computed from `work` during member initialisation, so `work` has to stay declared above it.
    QString images = work.filePath(QStringLiteral("images"));
    QString path(const QString &name) const { return work.filePath(name); }

    // The images folder is the one folder made up front. Staging folders are passed as paths that
    // do not exist yet, so open has to create them.
    void SetUp() override { QDir().mkpath(images); }
};

} // namespace

TEST_F(BackupPackageTest, AnExportRestoresOnAFreshInstallationWithItsImages)
{
    auto store = DataStore::inMemory();
    writeFile(images + QStringLiteral("/a.jpg"), QByteArray(200000, 'a'));
    writeFile(images + QStringLiteral("/b.PNG"), "bbb");
    // Two documents share a.jpg, and gone.jpg is not on disk. That makes three distinct names but
    // two files in the snapshot: the shared one is taken once and the absent one dropped.
    store->context().insert(document(1, QStringLiteral("a.jpg"), {QStringLiteral("b.PNG"), QStringLiteral("gone.jpg")}));
    store->context().insert(document(2, QStringLiteral("a.jpg"), {}));
    store->context().insert(std::make_shared<AssetRecord>(1, QStringLiteral("邮箱")));
    ASSERT_TRUE(store->save());

    Snapshot snap = snapshot(*store, true, images);
    ASSERT_EQ(snap.files.size(), 2);
    // The absent name is dropped from the document as well, so the package does not point at an
    // image it lacks.
    EXPECT_EQ(snap.data.array("documents").at(0).at("extraImages"), json::array({"b.PNG"}));

    QList<std::pair<qint64, qint64>> progress;
    const QString file = path(QStringLiteral("out.velmor"));
    const ExportResult result = exportPackage(snap, file, QStringLiteral("密码12345678"), QStringLiteral("书房电脑"),
                                              QStringLiteral("linux"), QStringLiteral("1.2"), cheapOps, cheapMem,
                                              [&](qint64 done, qint64 total) { progress << std::pair{done, total}; });
    // Progress counts finished files, not bytes, and there is no opening call with zero done.
    EXPECT_EQ(progress, (QList<std::pair<qint64, qint64>>{{1, 2}, {2, 2}}));
    EXPECT_TRUE(result.skipped.isEmpty());
    EXPECT_TRUE(isBackup(file));
    // Masking leaves zero when neither group nor others may read the package.
    EXPECT_EQ(QFile::permissions(file) & (QFileDevice::ReadOther | QFileDevice::ReadGroup), 0);

    // Reading the manifest needs the password but no staging folder, so the counts can be had
    // without unpacking an image.
    const Manifest manifest = readManifest(file, QStringLiteral("密码12345678"));
    EXPECT_EQ(manifest, result.manifest);
    EXPECT_EQ(manifest.platform, QStringLiteral("linux"));
    EXPECT_EQ(manifest.counts.value(QStringLiteral("documents")), 2);
    EXPECT_EQ(manifest.counts.value(QStringLiteral("files")), 2);
    EXPECT_TRUE(manifest.hasAssets);
    ASSERT_EQ(manifest.files.size(), 2);
    // Index 1 is b.PNG, the second name the documents mention. Its type is found although the
    // extension is in capitals.
    EXPECT_EQ(manifest.files.at(1).mime, QStringLiteral("image/png"));
    // A wrong password has a kind of its own and is not reported as corruption.
    EXPECT_EQ(failureOf([&] { readManifest(file, QStringLiteral("wrong")); }), Kind::wrongPassword);

    // Another installation: its own store and images folder, one image already there.
    const QString otherImages = path(QStringLiteral("other-images"));
    QDir().mkpath(otherImages);
    writeFile(otherImages + QStringLiteral("/b.PNG"), "kept");
    const QString staging = path(QStringLiteral("staging"));
    QList<qint64> opened;
    const Opened o = open(file, QStringLiteral("密码12345678"), staging, [&](qint64 done, qint64) { opened << done; });
    EXPECT_EQ(opened, (QList<qint64>{1, 2}));
    auto fresh = DataStore::inMemory();
    // The data bytes from open are still encoded here; restore decodes them itself and returns the
    // decoded records.
    const BackupData restored = restore(*fresh, o.manifest, o.data, staging, otherImages);
    EXPECT_EQ(restored.array("documents").size(), 2u);
    EXPECT_EQ(readFile(otherImages + QStringLiteral("/a.jpg")), QByteArray(200000, 'a'));
    // The file already in the folder wins: it still holds "kept", not the "bbb" from the package,
    // and the document simply refers to it by name.
    EXPECT_EQ(readFile(otherImages + QStringLiteral("/b.PNG")), QByteArray("kept"));
    const auto d1 = fresh->document(1);
    ASSERT_TRUE(d1);
    EXPECT_EQ(d1->imagePath(), QStringLiteral("a.jpg"));
    EXPECT_EQ(d1->extraImages(), QStringList{QStringLiteral("b.PNG")});
    // The uid travels with the record, so both stores know the document under the same one.
    EXPECT_EQ(d1->uid(), store->document(1)->uid());
}

TEST_F(BackupPackageTest, WithoutFilesNoImageTravels)
{
    auto store = DataStore::inMemory();
    writeFile(images + QStringLiteral("/a.jpg"), "a");
    // The same picture is both the main and an extra one, so both places that can name an image
    // are covered.
    store->context().insert(document(1, QStringLiteral("a.jpg"), {QStringLiteral("a.jpg")}));
    ASSERT_TRUE(store->save());
    QBuffer out;
    out.open(QIODevice::WriteOnly);
    // This overload writes to an open device. The false given to snapshot is what leaves the
    // images out.
    const ExportResult result = exportPackage(snapshot(*store, false, images), out, QStringLiteral("pw"), QString(),
                                              QStringLiteral("linux"), QString(), cheapOps, cheapMem);
    EXPECT_TRUE(result.manifest.files.isEmpty());
    EXPECT_EQ(result.manifest.counts.value(QStringLiteral("files")), 0);
    // Opening takes a path, so the buffer's bytes go to a file first.
    writeFile(path(QStringLiteral("p")), out.data());
    const Opened o = open(path(QStringLiteral("p")), QStringLiteral("pw"), path(QStringLiteral("s")));
    const BackupData data = BackupData::decode(o.data);
    // The two fields are emptied differently: the single image loses its key, while the list stays
    // as an empty array.
    EXPECT_FALSE(data.array("documents").at(0).contains("imagePath"));
    EXPECT_EQ(data.array("documents").at(0).at("extraImages"), json::array());
}

TEST_F(BackupPackageTest, AnImageThatVanishesIsNamedAndLeftOutOfTheDocument)
{
    auto store = DataStore::inMemory();
    writeFile(images + QStringLiteral("/a.jpg"), "a");
    writeFile(images + QStringLiteral("/b.jpg"), "b");
    store->context().insert(document(1, QStringLiteral("a.jpg"), {QStringLiteral("b.jpg")}));
    ASSERT_TRUE(store->save());
    Snapshot snap = snapshot(*store, true, images);
    // Removed between snapshot and export, so the snapshot still lists the file and the export has
    // to discover the loss when it comes to read it.
    QFile::remove(images + QStringLiteral("/b.jpg"));
    const QString file = path(QStringLiteral("p.velmor"));
    const ExportResult result = exportPackage(snap, file, QStringLiteral("pw"), QString(), QStringLiteral("linux"),
                                              QString(), cheapOps, cheapMem);
    // A vanished file does not fail the export. Its name is handed back so that the caller can
    // tell the user what is missing.
    EXPECT_EQ(result.skipped, QStringList{QStringLiteral("b.jpg")});
    const Opened o = open(file, QStringLiteral("pw"), path(QStringLiteral("s")));
    EXPECT_EQ(BackupData::decode(o.data).array("documents").at(0).at("extraImages"), json::array());
}

TEST_F(BackupPackageTest, AnImageChangedWhileExportingFailsTheExportAndLeavesNoFile)
{
    auto store = DataStore::inMemory();
    writeFile(images + QStringLiteral("/a.jpg"), "aaaa");
    writeFile(images + QStringLiteral("/b.jpg"), "bbbb");
    store->context().insert(document(1, QStringLiteral("a.jpg"), {QStringLiteral("b.jpg")}));
    ASSERT_TRUE(store->save());
    const QString file = path(QStringLiteral("p.velmor"));
    // The first change keeps the length at four bytes, so the content alone gives it away; the
    // second cuts the file to two.
    for (const QByteArray &changed : {QByteArray("xxxx"), QByteArray("bb")}) {
        SCOPED_TRACE(changed.constData());
        // Puts the original back, since the round before left its changed bytes in the file.
        writeFile(images + QStringLiteral("/b.jpg"), "bbbb");
        EXPECT_THROW(exportPackage(snapshot(*store, true, images), file, QStringLiteral("pw"), QString(),
                                   QStringLiteral("linux"), QString(), cheapOps, cheapMem,
                                   [&](qint64 done, qint64) {
                                       // One file done means a.jpg is packed and b.jpg is next.
                                       // The manifest comes ahead of the images and already
                                       // describes the old b.jpg, so the export cannot quietly
                                       // take the new bytes.
                                       if (done == 1)
                                           writeFile(images + QStringLiteral("/b.jpg"), changed);
                                   }),
                     BackupError);
        // Checked in both rounds, because the target would otherwise hold a package whose manifest
        // and image disagree.
        EXPECT_FALSE(QFile::exists(file));
    }
}

TEST_F(BackupPackageTest, OpeningChecksEveryListedImage)
{
    const QByteArray bytes = "image-bytes";
    auto manifestOf = [&](const QList<FileEntry> &files) {
        Manifest m;
        m.files = files;
        return m;
    };
    // One package and the failure that opening it must give; no value means that it must open.
    struct Case
    {
        const char *what;
        QByteArray file;
        std::optional<Failure> expected;
    };
    // 256 characters, one more than the 255 bytes that common Linux file systems allow in a name.
    const QString longName = QString(256, u'x');
    // The order of the checks shows in the two altered images. With one byte added, 12 against the
    // listed 11, the size differs and the file counts as missing; "IMAGE-BYTES" has the right 11
    // bytes, so the hash decides and the package counts as corrupted. In the cases with bad names
    // the size and hash both match, which leaves the name as the sole ground for refusal.
    const Case cases[] = {
        {"listed and present", package(manifestOf({listed("a.jpg", bytes)}), {{3, "a.jpg", bytes}}), std::nullopt},
        {"unlisted, other kinds and extra documents are skipped",
         package(manifestOf({listed("a.jpg", bytes), listed("n.txt", "t", "note")}),
                 {{3, "x.jpg", "x"}, {1, "m2", "{}"}, {2, "d2", "{}"}, {3, "n.txt", "t"}, {3, "a.jpg", bytes}}),
         std::nullopt},
        {"missing entry", package(manifestOf({listed("a.jpg", bytes)}), {}), Failure(Kind::missingFile, "a.jpg")},
        {"other size", package(manifestOf({listed("a.jpg", bytes)}), {{3, "a.jpg", bytes + "!"}}),
         Failure(Kind::missingFile, "a.jpg")},
        {"other bytes", package(manifestOf({listed("a.jpg", bytes)}), {{3, "a.jpg", "IMAGE-BYTES"}}),
         Failure(Kind::corrupted)},
        {"slash", package(manifestOf({listed("../a.jpg", bytes)}), {{3, "../a.jpg", bytes}}),
         Failure(Kind::missingFile, "../a.jpg")},
        {"dots", package(manifestOf({listed("..", bytes)}), {{3, "..", bytes}}), Failure(Kind::missingFile, "..")},
        {"dot", package(manifestOf({listed(".", bytes)}), {{3, ".", bytes}}), Failure(Kind::missingFile, ".")},
        {"empty", package(manifestOf({listed("", bytes)}), {{3, "", bytes}}), Failure(Kind::missingFile, "")},
        {"control", package(manifestOf({listed("a\x01.jpg", bytes)}), {{3, "a\x01.jpg", bytes}}),
         Failure(Kind::missingFile, "a\x01.jpg")},
        {"long", package(manifestOf({listed(longName, bytes)}), {{3, longName, bytes}}),
         Failure(Kind::missingFile, longName)},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        QTemporaryDir dir;
        writeFile(dir.filePath(QStringLiteral("p")), c.file);
        // Two levels deep on purpose: "../a.jpg" taken literally would land in the folder called
        // staging, which is inspected below, and still inside this round's temporary folder.
        const QString staging = dir.filePath(QStringLiteral("staging/inner"));
        std::optional<Failure> got;
        // Only Failure is caught, so an exception of another type fails the test instead of
        // passing for a refusal.
        try {
            open(dir.filePath(QStringLiteral("p")), QStringLiteral("pw"), staging);
        } catch (const Failure &f) {
            got = f;
        }
        // Checked apart from the message, so that a missing failure and an unexpected one are both
        // reported.
        EXPECT_EQ(got.has_value(), c.expected.has_value());
        if (got && c.expected) {
            // Compared by message, as std::string so that a mismatch prints readably.
            EXPECT_EQ(got->message().toStdString(), c.expected->message().toStdString());
        }
        // Nothing lands outside the staging folder.
        EXPECT_EQ(QDir(dir.filePath(QStringLiteral("staging"))).entryList(QDir::Files).size(), 0);
        EXPECT_FALSE(QFile::exists(dir.filePath(QStringLiteral("a.jpg"))));
    }
}

TEST_F(BackupPackageTest, TheFirstTwoEntriesMustBeManifestAndDocument)
{
    // Unlike package(), this adds no manifest or data entry of its own, so a case controls the
    // sequence from the first entry on. The calls reuse one path, and each overwrites the package
    // before it.
    auto write = [&](const QList<std::tuple<int, QString, QByteArray>> &entries) {
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        Writer writer(buffer, QStringLiteral("pw"), cheapOps, cheapMem, QByteArray(16, 's'), QByteArray(8, 'n'));
        for (const auto &[kind, name, bytes] : entries) {
            writer.beginEntry(quint8(kind), name, bytes.size());
            writer.write(bytes);
        }
        writer.beginEntry(0, {}, 0);
        writer.finish();
        writeFile(path(QStringLiteral("p")), buffer.data());
        return path(QStringLiteral("p"));
    };
    const QByteArray manifest = Manifest().encode();
    // With no entries given, the first thing the reader meets is the end marker.
    EXPECT_EQ(failureOf([&] { readManifest(write({}), QStringLiteral("pw")); }), Kind::corrupted);
    EXPECT_EQ(failureOf([&] { readManifest(write({{2, "data.json", "{}"}}), QStringLiteral("pw")); }), Kind::corrupted);
    // The kind is right here, but the content does not pass as a manifest.
    EXPECT_EQ(failureOf([&] { readManifest(write({{1, "m", "{\"format\":2}"}}), QStringLiteral("pw")); }),
              Kind::corrupted);
    // This needs open, because the fault is in the second entry: an image stands where the data
    // document belongs.
    EXPECT_EQ(failureOf([&] {
                  open(write({{1, "m", manifest}, {3, "a.jpg", "x"}}), QStringLiteral("pw"), path(QStringLiteral("s")));
              }),
              Kind::corrupted);
    // The kind decides, not the name. The package also has no data entry, which shows that
    // readManifest does not ask for one.
    EXPECT_EQ(failureOf([&] { readManifest(write({{1, "whatever", manifest}}), QStringLiteral("pw")); }), std::nullopt);
}

TEST_F(BackupPackageTest, ARestoreThatFailsTakesItsImagesBackAndKeepsTheRecords)
{
    // A store on disk, because a second connection has to lock the same database below.
    const QString storePath = path(QStringLiteral("r.store"));
    QString error;
    auto store = DataStore::open(storePath, &error);
    ASSERT_TRUE(store);
    store->context().insert(document(5, std::nullopt, {}));
    ASSERT_TRUE(store->save());

    const QByteArray bytes = "new-image";
    // Names record 1 with an image, while the store holds record 5. A restore that went through
    // would therefore show in both records and in the images folder.
    const QByteArray data =
        R"({"version":1,"documents":[{"id":1,"type":"id","name":"n","number":"1","holder":"h","note":"","createdAt":0,"updatedAt":0,"imagePath":"n.jpg"}]})";
    writeFile(path(QStringLiteral("p")), package([&] {
                  Manifest m;
                  m.files = {listed("n.jpg", bytes)};
                  return m;
              }(), {{3, "n.jpg", bytes}}, data));
    const Opened o = open(path(QStringLiteral("p")), QStringLiteral("pw"), path(QStringLiteral("staging")));

    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(storePath.toUtf8().constData(), &other), SQLITE_OK);
    // An immediate transaction takes SQLite's write lock at once, so the restore on the other
    // connection cannot write its records.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(restore(*store, o.manifest, o.data, path(QStringLiteral("staging")), images), BackupError);
    // The lock is released before the checks, so they look at the store in its normal state.
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    // The image must not stay behind without the record that names it.
    EXPECT_FALSE(QFile::exists(images + QStringLiteral("/n.jpg")));
    EXPECT_TRUE(store->document(5));
    EXPECT_FALSE(store->document(1));

    // A document that is no backup moves nothing.
    EXPECT_THROW(restore(*store, o.manifest, "{}", path(QStringLiteral("staging")), images), BackupError);
    EXPECT_FALSE(QFile::exists(images + QStringLiteral("/n.jpg")));
}

TEST_F(BackupPackageTest, NamesAndCountsFollowTheDocument)
{
    // The extension is matched without regard to case, and a name without one falls back to JPEG.
    EXPECT_EQ(mimeType(QStringLiteral("a.HEIC")), QStringLiteral("image/heic"));
    EXPECT_EQ(mimeType(QStringLiteral("a.jpg")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(mimeType(QStringLiteral("noext")), QStringLiteral("image/jpeg"));
    EXPECT_EQ(mimeType(QStringLiteral("a.webp")), QStringLiteral("image/webp"));
    EXPECT_EQ(mimeType(QStringLiteral("a.gif")), QStringLiteral("image/gif"));

    const BackupData data = BackupData::decode(R"({"version":1,
        "documents":[{"id":1,"type":"t","name":"n","number":"","holder":"","note":"","createdAt":0,"updatedAt":0,
                      "imagePath":"d.jpg","extraImages":["m.jpg","d2.jpg"]}],
        "messages":[{"id":1,"conversationId":1,"role":"user","content":"","createdAt":0,"imagePath":"m.jpg"}],
        "meals":[{"id":1,"description":"","calories":1,"mealType":"x","date":"2024-01-01","at":0,"imagePath":"f.jpg"}]})");
    // Five references give four names: m.jpg is an extra picture of the document and also the
    // message's picture, and keeps the place of its first mention.
    EXPECT_EQ(data.imageNames(), (QStringList{QStringLiteral("d.jpg"), QStringLiteral("m.jpg"), QStringLiteral("d2.jpg"),
                                              QStringLiteral("f.jpg")}));
    // The number of files is passed in, not derived from the names in the data. The result has 11
    // keys although three sections hold records, so empty sections have a key too.
    const auto c = counts(data, 4);
    EXPECT_EQ(c.size(), 11);
    EXPECT_EQ(c.value(QStringLiteral("documents")), 1);
    EXPECT_EQ(c.value(QStringLiteral("messages")), 1);
    EXPECT_EQ(c.value(QStringLiteral("files")), 4);
}
