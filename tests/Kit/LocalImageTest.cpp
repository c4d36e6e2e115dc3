/*
 * Checks how chosen pictures become stored JPEGs, data URLs, share copies and download names, then
 * checks icon lookup, date texts, a timed message, line layout, mesh values and a painted tile.
 * The picture tests use a fixture: each writes source files under the test environment or the data
 * folder, passes them through the storage calls, and reads the result back from disk or from
 * decoded bytes. They share the image folder and the cache behind it, so a name returned by a save
 * is what later loads, shares and removals work on. The remaining tests need no fixture and call
 * functions or objects directly with fixed inputs.
 */
#include "IconSystem.h"
#include "ImageEncoding.h"
#include "KitText.h"
#include "FlowLayout.h"
#include "LocalImage.h"
#include "SymbolImage.h"
#include "AmbientMesh.h"
#include "AppDataDirectory.h"
#include "PhotoSaver.h"
#include "Toaster.h"
#include "TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImageReader>
#include <QPainter>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>
#include "Eventually.h"

namespace {

// Returns the path it was given so a call can sit inside the save argument. The transparent
// variant is red with alpha 0, so colour hidden under the alpha exists to be lost or kept; the
// opaque one has no alpha channel at all.
QString writeImage(const QString &path, QSize size, const char *format = "png", bool transparent = false)
{
    QImage image(size, transparent ? QImage::Format_ARGB32 : QImage::Format_RGB32);
    image.fill(transparent ? QColor(255, 0, 0, 0) : QColor(200, 100, 50));
    image.save(path, format);
    return path;
}

// Asks the reader for the size of the file on disk, so the check does not depend on the in-memory
// image cache.
QSize storedSize(const QString &name)
{
    return QImageReader(LocalImage::path(name)).size();
}

} // namespace

class LocalImageTest : public OndravaTest
{
};

TEST_F(LocalImageTest, StoresDownscaledJPEGsAndSkipsUnreadableFiles)
{
    struct Case
    {
        QSize source;
        QSize stored;
    };
    // The longer side is limited to 1280 and the other follows in proportion: 6000x4000 gives 4000
    // * 1280 / 6000 = 853.3, stored as 853. A picture already within the limit, such as 800x600,
    // is not enlarged.
    const Case cases[] = {
        {{4032, 3024}, {1280, 960}}, {{3024, 4032}, {960, 1280}}, {{800, 600}, {800, 600}}, {{6000, 4000}, {1280, 853}}};
    for (const Case &c : cases) {
        SCOPED_TRACE(c.source.width());
        const QStringList names = LocalImage::save({QUrl::fromLocalFile(writeImage(env.path(u"in.png"_qs), c.source))});
        ASSERT_EQ(names.size(), 1);
        // The 40 characters include the four of ".jpg", which leaves 36 for the stem.
        EXPECT_EQ(names[0].size(), 40);
        EXPECT_TRUE(names[0].endsWith(u".jpg"_qs));
        EXPECT_EQ(storedSize(names[0]), c.stored);
        QFile file(LocalImage::path(names[0]));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly));
        // Twelve bytes cover the longest signature tested in MimeTypes. JPEG is also the answer
        // for unrecognised bytes, so this mainly rules out that the PNG source was copied as it
        // was.
        EXPECT_EQ(imageMimeType(file.read(12)), u"image/jpeg"_qs);
    }

    // The name claims a PNG but the content is text, so the decision has to come from the content.
    // Closing the file flushes the text before save reads it.
    QFile text(env.path(u"fake.png"_qs));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    // One call mixes bad and good files: a bad one is left out without failing the rest. The
    // 4000x1 sliver would scale to 1280 / 4000 = 0.32 of a row.
    const QStringList names = LocalImage::save({QUrl::fromLocalFile(text.fileName()),
                                                QUrl::fromLocalFile(writeImage(env.path(u"ok.png"_qs), {10, 10})),
                                                QUrl::fromLocalFile(writeImage(env.path(u"thin.png"_qs), {4000, 1}))});
    EXPECT_EQ(names.size(), 1); // the text file and the sliver that scales to 0 pixels are skipped
    // A picture inside the data folder is never read as one the user chose.
    EXPECT_TRUE(LocalImage::save({QUrl::fromLocalFile(writeImage(appDataDirectory() + u"/inside.png"_qs, {10, 10}))})
                    .isEmpty());

    const QStringList transparent = LocalImage::save({QUrl::fromLocalFile(writeImage(env.path(u"t.png"_qs), {20, 20}, "png", true))});
    ASSERT_EQ(transparent.size(), 1);
    EXPECT_FALSE(LocalImage::load(transparent[0]).hasAlphaChannel());
}

TEST_F(LocalImageTest, NamesStayInsideTheFolder)
{
    QFile outside(appDataDirectory() + u"/secret.txt"_qs);
    ASSERT_TRUE(outside.open(QIODevice::WriteOnly));
    outside.write("x");
    outside.close();
    // Covers an empty name, the two directory names, a climb out of the folder and a nested path.
    // Remove is called on each as well, and the check after the loop shows that the outside file
    // survived it.
    for (const QString &name : {u""_qs, u"."_qs, u".."_qs, u"../secret.txt"_qs, u"a/b"_qs}) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_FALSE(LocalImage::exists(name));
        EXPECT_TRUE(LocalImage::load(name).isNull());
        EXPECT_FALSE(LocalImage::dataURLNow(name).has_value());
        LocalImage::remove(name);
    }
    EXPECT_TRUE(outside.exists());
    // Having no name at all is accepted too; the call has nothing to remove and only needs to
    // return.
    LocalImage::remove(std::nullopt);
}

TEST_F(LocalImageTest, DataURLKeepsSmallImagesAndShrinksLargeOnes)
{
    // 1280x960 sits exactly at the storage limit and below the 2048 limit for sending, so the data
    // URL must carry the stored bytes unchanged, with no second encoding.
    const QString small = LocalImage::save({QUrl::fromLocalFile(writeImage(env.path(u"s.png"_qs), {1280, 960}))}).value(0);
    QFile file(LocalImage::path(small));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(LocalImage::dataURLNow(small).value(), u"data:image/jpeg;base64,"_qs + QString::fromLatin1(file.readAll().toBase64()));

    // Written straight into the image folder because save would already have reduced it to 1280,
    // leaving nothing above 2048 to shrink.
    writeImage(LocalImage::path(u"big.png"_qs), {3000, 1000});
    const QString url = LocalImage::dataURLNow(u"big.png"_qs).value();
    ASSERT_TRUE(url.startsWith(u"data:image/jpeg;base64,"_qs));
    // The prefix "data:image/jpeg;base64," is 23 characters long, so the payload starts at index
    // 23.
    const QImage sent = readImageData(QByteArray::fromBase64(url.mid(23).toLatin1()));
    EXPECT_EQ(sent.width(), 2048);

    // An existing empty file gives a URL with an empty payload, while a missing file gives no
    // value. Callers can tell the two apart.
    QFile empty(LocalImage::path(u"empty.jpg"_qs));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    EXPECT_EQ(LocalImage::dataURLNow(u"empty.jpg"_qs).value(), u"data:image/jpeg;base64,"_qs);
    EXPECT_FALSE(LocalImage::dataURLNow(u"missing.jpg"_qs).has_value());
}

TEST_F(LocalImageTest, JPEGsFlattenTransparencyOntoWhite)
{
    QImage clear(3000, 40, QImage::Format_ARGB32);
    // Transparent black is the telling input: dropping the alpha without blending would leave
    // black, while blending onto white gives white.
    clear.fill(QColor(0, 0, 0, 0));
    QByteArray png;
    QBuffer buffer(&png);
    buffer.open(QIODevice::WriteOnly);
    clear.save(&buffer, "PNG");

    // A failed encode turns into empty bytes and then a null image, which the assertion in the
    // loop reports.
    const QImage stored = readImageData(shrunkJPEG(clear, 1280, 0.82).value_or(QByteArray()));
    const QImage sent = readImageData(thumbnailJPEG(png));
    EXPECT_EQ(stored.width(), 1280);
    EXPECT_EQ(sent.width(), 2048);
    for (const QImage &out : {stored, sent}) {
        ASSERT_FALSE(out.isNull());
        EXPECT_FALSE(out.hasAlphaChannel());
        // The threshold is 240 instead of 255 to leave room for JPEG loss.
        EXPECT_GT(qGray(out.pixel(out.width() / 2, out.height() / 2)), 240);
    }
    // A zero limit, a NaN limit and a null image each give no value instead of an empty JPEG.
    EXPECT_FALSE(shrunkJPEG(clear, 0, 0.8));
    EXPECT_FALSE(shrunkJPEG(clear, qQNaN(), 0.8));
    EXPECT_FALSE(shrunkJPEG(QImage(), 1280, 0.8));
}

TEST_F(LocalImageTest, MimeTypes)
{
    // The length is passed explicitly, and these six bytes are enough to be recognised as PNG.
    EXPECT_EQ(imageMimeType(QByteArray("\x89PNG\r\n", 6)), u"image/png"_qs);
    EXPECT_EQ(imageMimeType("GIF89a"), u"image/gif"_qs);
    EXPECT_EQ(imageMimeType("RIFF1234WEBP"), u"image/webp"_qs);
    // One byte short of the full WEBP tag, so it falls back to JPEG, as empty input does.
    EXPECT_EQ(imageMimeType("RIFF1234WEB"), u"image/jpeg"_qs);
    EXPECT_EQ(imageMimeType(""), u"image/jpeg"_qs);
}

TEST_F(LocalImageTest, ShareCopiesGoToAPrivateFolder)
{
    // Spaces and slashes are dropped from the title, a blank title gets a default name, and the
    // stem is cut at 40 characters before the suffix is added.
    EXPECT_EQ(LocalImage::shareFileName(u"我的 护照/2024"_qs), u"我的护照2024.jpg"_qs);
    EXPECT_EQ(LocalImage::shareFileName(u"   "_qs), u"证件照片.jpg"_qs);
    EXPECT_EQ(LocalImage::shareFileName(QString(50, u'a')), QString(40, u'a') + u".jpg"_qs);
    EXPECT_EQ(LocalImage::shareFileNames(u"护照"_qs, 3), (QStringList{u"护照-1.jpg"_qs, u"护照-2.jpg"_qs, u"护照-3.jpg"_qs}));

    EXPECT_TRUE(LocalImage::shareURLs({u"missing.jpg"_qs}, u"护照"_qs).isEmpty());
    const QStringList names = LocalImage::save({QUrl::fromLocalFile(writeImage(env.path(u"a.png"_qs), {10, 10})),
                                                QUrl::fromLocalFile(writeImage(env.path(u"b.png"_qs), {10, 10}))});
    // The missing middle name is skipped, so three names give two URLs.
    const QList<QUrl> urls = LocalImage::shareURLs({names[0], u"gone.jpg"_qs, names[1]}, u"护照"_qs);
    ASSERT_EQ(urls.size(), 2);
    EXPECT_EQ(QFileInfo(urls[0].toLocalFile()).fileName(), u"护照-1.jpg"_qs);
    const QFileInfo folder(QFileInfo(urls[0].toLocalFile()).absolutePath());
    // The mask must come out empty: neither the group nor others can list the folder, and others
    // cannot write to it.
    EXPECT_EQ(folder.permissions() & (QFile::ReadGroup | QFile::ReadOther | QFile::WriteOther), QFile::Permissions());

    // Clearing has to reach the share copies as well as the stored pictures, since both hold the
    // same photos.
    LocalImage::removeAll();
    EXPECT_FALSE(LocalImage::exists(names[0]));
    EXPECT_FALSE(QFileInfo::exists(urls[0].toLocalFile()));
    EXPECT_TRUE(QDir(LocalImage::directory()).isEmpty());
}

TEST_F(LocalImageTest, CacheForgetsRemovedImages)
{
    const QString name = LocalImage::save({QUrl::fromLocalFile(writeImage(env.path(u"a.png"_qs), {10, 10}))}).value(0);
    // This first lookup fills the cache; without it the check after removal would not show that a
    // cached entry is dropped.
    EXPECT_FALSE(LocalImage::cached(name).isNull());
    LocalImage::remove(name);
    EXPECT_TRUE(LocalImage::cached(name).isNull());
}

TEST_F(LocalImageTest, DownloadsNamesNeverOverwrite)
{
    const QDateTime at(QDate(2025, 3, 8), QTime(9, 5, 7));
    const QString folder = env.path(u"Downloads"_qs);
    QDir().mkpath(folder);
    const QString first = PhotoSaver::downloadsFilePath(u"/x/A.jpg"_qs, folder, at);
    EXPECT_EQ(QFileInfo(first).fileName(), u"岚朵图片-20250308-090507.jpg"_qs);
    // Creating the file is what makes the name taken. The same time and folder then give the "-2"
    // name instead of the first path again.
    QFile(first).open(QIODevice::WriteOnly);
    EXPECT_EQ(QFileInfo(PhotoSaver::downloadsFilePath(u"/x/A.jpg"_qs, folder, at)).fileName(), u"岚朵图片-20250308-090507-2.jpg"_qs);
    EXPECT_TRUE(PhotoSaver::downloadsFilePath(u"/x/noext"_qs, folder, at).endsWith(u".jpg"_qs));
    EXPECT_TRUE(PhotoSaver::downloadsFilePath(u"/x/a.png"_qs, folder, at).endsWith(u".png"_qs));
}

TEST(IconSystemTest, DocumentAndPersonIcons)
{
    EXPECT_EQ(IconSpec::forDocType(u"passport"_qs), (IconSpec{u"globe.asia.australia"_qs, IconTint::blue}));
    // Lookup is by exact key: the upper-case form, an empty key and an unknown one all get the
    // same default.
    for (const QString &key : {u"ID_CARD"_qs, u""_qs, u"nope"_qs})
        EXPECT_EQ(IconSpec::forDocType(key), (IconSpec{u"doc.text"_qs, IconTint::gray}));

    struct Case
    {
        QString relation;
        QString gender;
        QString symbol;
    };
    // The rows fix which match wins. "孩子他妈" contains the character for mother but counts as a
    // child relation, "girlfriend" is not taken as a friend, and "Son-in-law" matches where
    // "grandson" does not. A given gender overrides the one implied by the relation, as in "妈妈"
    // with "男".
    const Case cases[] = {
        {u"   "_qs, u""_qs, u"person.crop.circle"_qs},
        {u"孩子他妈"_qs, u""_qs, u"figure.and.child.holdinghands"_qs},
        {u"girlfriend"_qs, u""_qs, u"heart.circle"_qs},
        {u"best friend"_qs, u""_qs, u"person.crop.circle.badge.checkmark"_qs},
        {u"Son-in-law"_qs, u""_qs, u"figure.and.child.holdinghands"_qs},
        {u"grandson"_qs, u""_qs, u"person.crop.circle"_qs},
        {u"妈妈"_qs, u""_qs, u"figure.stand.dress"_qs},
        {u"妈妈"_qs, u"男"_qs, u"figure.stand"_qs},
        {u"外公"_qs, u""_qs, u"figure.stand"_qs},
        {u"爸爸"_qs, u"女"_qs, u"figure.stand.dress"_qs},
        {u"my Mom"_qs, u""_qs, u"figure.stand.dress"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.relation.toStdString());
        EXPECT_EQ(IconSpec::forPerson(c.relation, c.gender, false).symbol, c.symbol);
    }
    // With the last argument true, the filled symbol replaces the one the relation would choose.
    EXPECT_EQ(IconSpec::forPerson(u"妈妈"_qs, u""_qs, true).symbol, u"person.crop.circle.fill"_qs);
    EXPECT_FALSE(iconTintFromName(u"grey"_qs).has_value());
    EXPECT_EQ(iconTintFromName(u"rose"_qs), IconTint::rose);
}

TEST(IconSystemTest, EverySymbolResolvesToABundledFile)
{
    // The file check uses the ":/" resource path, while iconSource returns the "qrc:/" URL form of
    // the same folder.
    for (const QString &file : allMappedIconFiles())
        EXPECT_TRUE(QFile::exists(u":/Ondrava/Kit/icons/"_qs + file + u".svg"_qs)) << file.toStdString();
    EXPECT_EQ(iconSource(u"no.such.symbol"_qs), u"qrc:/Ondrava/Kit/icons/fallback.svg"_qs);
    EXPECT_TRUE(hasIcon(u"xmark"_qs));
}

TEST(KitTextTest, LunarAndDayTexts)
{
    EXPECT_EQ(lunarDayName(1), u"初一"_qs);
    EXPECT_EQ(lunarDayName(15), u"十五"_qs);
    EXPECT_EQ(lunarDayName(20), u"二十"_qs);
    EXPECT_EQ(lunarDayName(29), u"廿九"_qs);
    EXPECT_EQ(lunarDayName(30), u"三十"_qs);
    EXPECT_EQ(lunarDayName(31), u""_qs);
    EXPECT_EQ(birthdayText(8, 15, true, u"zh"_qs), u"农历八月十五"_qs);
    // A month outside the calendar is left out and the day is still shown.
    EXPECT_EQ(birthdayText(13, 1, true, u"zh"_qs), u"农历初一"_qs);
    EXPECT_EQ(dayLongText(2025, 3, 8, u"en"_qs), u"Mar 8, 2025"_qs);
    EXPECT_EQ(dayLongText(2025, 3, 8, u"zh"_qs), u"2025年3月8日"_qs);
    // The index counts from zero: 1 is the second photo, named as the back of the card, and 2
    // becomes "第 3 张".
    EXPECT_EQ(photoLabel(u"id_card"_qs, 1, 2), u"背面"_qs);
    EXPECT_EQ(photoLabel(u"id_card"_qs, 2, 3), u"第 3 张"_qs);
}

TEST(ToasterTest, LastShowWinsAndOneTaskLives)
{
    Toaster shown(nullptr);
    Toaster *toaster = &shown;
    toaster->setHideDelay(60);
    QSignalSpy changes(toaster, &Toaster::messageChanged);
    toaster->show(u"A"_qs);
    toaster->show(u"A"_qs);
    EXPECT_EQ(changes.size(), 1); // the same text again notifies nobody
    // An empty text is still a message, distinct from having none.
    toaster->show(u""_qs);
    EXPECT_EQ(toaster->message(), std::optional<QString>(u""_qs));
    QTest::qWait(30);
    toaster->show(u"B"_qs);
    // By now at least 75 ms have passed since the empty message, beyond its 60 ms delay, but about
    // 45 since "B". A timer left over from the earlier message would have cleared "B" here.
    QTest::qWait(45);
    EXPECT_EQ(toaster->message(), std::optional<QString>(u"B"_qs)); // the replaced task never clears
    ASSERT_EVENTUALLY(!toaster->message().has_value(), 1000);
}

TEST(FlowLayoutTest, LinesBreakWhenTheNextChildDoesNotFit)
{
    const QList<QSizeF> three = {{50, 20}, {50, 30}, {50, 20}};
    // Three children of 50 and two gaps of 8 need 166, so that width just fits and 165 moves the
    // third to a new line. The size is then 50 + 8 + 50 = 108 wide, and the tallest child of each
    // line plus one gap high.
    EXPECT_EQ(FlowLayout::rows(three, 166, 8).size(), 1);
    EXPECT_EQ(FlowLayout::rows(three, 165, 8).size(), 2);
    EXPECT_EQ(FlowLayout::sizeThatFits(three, 165, 8), QSizeF(108, 30 + 8 + 20));
    EXPECT_EQ(FlowLayout::sizeThatFits({}, 100, 8), QSizeF(0, 0));
    // A child wider than the limit is neither shrunk nor dropped: it takes a line of its own and
    // widens the result.
    EXPECT_EQ(FlowLayout::sizeThatFits({{300, 10}}, 100, 8), QSizeF(300, 10));
    const auto wide = FlowLayout::rows({{50, 10}, {300, 10}, {10, 10}}, 100, 8);
    ASSERT_EQ(wide.size(), 3);
    EXPECT_EQ(FlowLayout::sizeThatFits(three, std::numeric_limits<qreal>::infinity(), 8), QSizeF(166, 30));
}

TEST(AmbientMeshTest, PhaseZeroAndSharedClock)
{
    // Indexes 0 and 8 are opposite corners, which must lie exactly on the unit square so the mesh
    // reaches its edges.
    const auto points = AmbientMesh::meshPoints(0);
    EXPECT_DOUBLE_EQ(points[1].x(), 0.5);
    EXPECT_EQ(points[0], QPointF(0, 0));
    EXPECT_EQ(points[8], QPointF(1, 1));
    EXPECT_DOUBLE_EQ(AmbientMesh::referenceSeconds(978307200000), 0.0);
    EXPECT_EQ(AmbientMesh::meshColors(true)[0], QColor(29, 58, 48));
}

// A tile is one painted item: its rounded backdrop fills the square, its symbol keeps to the
// middle share, and a plain symbol leaves everything around it clear.
TEST(SymbolImageTest, PaintsBackdropAroundACentredSymbol)
{
    const auto paint = [](QColor backdrop) {
        SymbolImage item;
        item.setSize(QSizeF(36, 36));
        item.setSymbol(u"house"_qs);
        item.setColor(QColor(0, 0, 255));
        item.setBackdrop(backdrop);
        item.setBackdropRadius(10);
        item.setSymbolScale(0.46);
        QImage image(36, 36, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        QPainter painter(&image);
        item.paint(&painter);
        // Ends painting before the image is handed back, so no painter is still active on it.
        painter.end();
        return image;
    };
    const QImage tile = paint(QColor(255, 0, 0, 128));
    EXPECT_EQ(qAlpha(tile.pixel(0, 0)), 0) << "the rounded corner stays clear";
    // These points lie inside the backdrop but outside the symbol's middle area. Alpha 128 shows
    // the backdrop was laid down once at its own opacity; the red value gets a small tolerance for
    // premultiplied rounding.
    EXPECT_NEAR(tile.pixelColor(18, 3).red(), 255, 2);
    EXPECT_EQ(qAlpha(tile.pixel(18, 3)), 128);
    EXPECT_EQ(qAlpha(tile.pixel(3, 18)), 128);

    const QImage plain = paint(Qt::transparent);
    int symbolPixels = 0;
    for (int y = 0; y < 36; ++y)
        for (int x = 0; x < 36; ++x) {
            if (qAlpha(plain.pixel(x, y)) == 0)
                continue;
            ++symbolPixels;
            // 36 * 0.46 = 16.56, centred from 9.72 to 26.28, so touched pixels run from 9 to 26.
            EXPECT_TRUE(x >= 9 && x < 27 && y >= 9 && y < 27) << x << "," << y;
        }
    // Guards the loop above, which would also pass if nothing had been painted.
    EXPECT_GT(symbolPixels, 20);
    bool symbolOverBackdrop = false;
    for (int y = 9; y < 27; ++y)
        for (int x = 9; x < 27; ++x)
            symbolOverBackdrop |= qBlue(tile.pixel(x, y)) > qRed(tile.pixel(x, y));
    EXPECT_TRUE(symbolOverBackdrop);
}
