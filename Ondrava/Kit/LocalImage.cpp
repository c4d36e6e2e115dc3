/*
 * Stores pictures as shrunk JPEG files under generated names in the images folder, and reads them
 * back as images, data URLs or copies to share. Callers hold only the bare name; path() joins it
 * to the folder without checking, so the methods that take a name from outside test isValidName()
 * first. Two things are shared by the whole process, each behind its own lock: a cache of decoded
 * images and one temporary folder of copies to share. Removing a picture must therefore clear the
 * cache as well as the file.
 */
#include "LocalImage.h"

#include "AppDataDirectory.h"
#include "ChosenFiles.h"
#include "KitLanguage.h"
#include "ImageEncoding.h"

#include <QCache>
#include <QDir>
#include <QFileInfo>
#include <QFile>
#include <QMutex>
#include <QSaveFile>
#include <QTemporaryDir>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

#include <memory>

namespace {

QMutex &cacheLock()
{
    static QMutex lock;
    return lock;
}

QCache<QString, QImage> &imageCache()
{
    // Entries are inserted at the default cost of 1, so the limit counts images, not bytes.
    static QCache<QString, QImage> cache(LocalImage::kCacheSize);
    return cache;
}

// The folder of the latest share. QTemporaryDir deletes its directory when destroyed, so the
// copies live as long as this pointer holds it.
struct ShareFolder
{
    QMutex lock;
    std::unique_ptr<QTemporaryDir> dir;
};

ShareFolder &shareFolder()
{
    static ShareFolder folder;
    return folder;
}

std::optional<QString> writeNew(const QByteArray &jpeg)
{
    const QString name = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper() + QStringLiteral(".jpg");
    // QSaveFile writes to a temporary file and renames it at commit(), so a full disk or a failed
    // write leaves no half-written picture under the name.
    QSaveFile file(LocalImage::path(name));
    if (!file.open(QIODevice::WriteOnly) || file.write(jpeg) != jpeg.size() || !file.commit())
        return std::nullopt;
    return name;
}

} // namespace

QString LocalImage::directory()
{
    const QString dir = appDataDirectory() + QStringLiteral("/images");
    QDir().mkpath(dir);
    return dir;
}

bool LocalImage::isValidName(const QString &name)
{
    // The name must be a single path component: a slash, "." or ".." would lead path() away from a
    // file in the folder, and a null character could cut the name short.
    return !name.isEmpty() && !name.contains(u'/') && !name.contains(QChar(0)) && name != u"." && name != u"..";
}

QString LocalImage::path(const QString &name)
{
    return directory() + u'/' + name;
}

QStringList LocalImage::save(const QList<QUrl> &files)
{
    QStringList names;
    for (const QUrl &url : files) {
        const QString path = ChosenFiles::localPath(url);
        // Checked before the reader opens it: a close of the store's files drops its locks.
        if (path.isEmpty() || !ChosenFiles::readRefusal(path).isEmpty())
            continue;
        // A file that can't be decoded or written is skipped, so the result can be shorter than
        // the list of files and doesn't line up with it by index.
        if (const auto name = saveImage(readImageFile(path)))
            names << *name;
    }
    return names;
}

std::optional<QString> LocalImage::saveImage(const QImage &image)
{
    const std::optional<QByteArray> jpeg = shrunkJPEG(image, kPixelLimit, kQuality);
    if (!jpeg)
        return std::nullopt;
    return writeNew(*jpeg);
}

QImage LocalImage::load(const QString &name)
{
    if (!isValidName(name))
        return {};
    return readImageFile(path(name));
}

bool LocalImage::exists(const QString &name)
{
    return isValidName(name) && QFileInfo(path(name)).isFile();
}

void LocalImage::remove(const std::optional<QString> &name)
{
    if (!name || !isValidName(*name))
        return;
    QFile::remove(path(*name));
    QMutexLocker lock(&cacheLock());
    // Without this, cached() would go on returning the removed picture.
    imageCache().remove(*name);
}

void LocalImage::removeAll()
{
    QDir(appDataDirectory() + QStringLiteral("/images")).removeRecursively();
    {
        ShareFolder &share = shareFolder();
        QMutexLocker lock(&share.lock);
        // Destroying the folder object deletes the shared copies too, so URLs handed out earlier
        // stop working.
        share.dir.reset();
    }
    QMutexLocker lock(&cacheLock());
    imageCache().clear();
}

std::optional<QString> LocalImage::dataURLNow(const QString &name)
{
    if (!isValidName(name))
        return std::nullopt;
    QFile file(path(name));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    // The URL carries what thumbnailJPEG() makes of the file, not its stored bytes, and the type
    // is read from that result.
    const QByteArray data = thumbnailJPEG(file.readAll());
    return QStringLiteral("data:") + imageMimeType(data) + QStringLiteral(";base64,")
           + QString::fromLatin1(data.toBase64());
}

QCoro::Task<std::optional<QString>> LocalImage::dataURL(QString name)
{
    // Named first: GCC 12 destroys a temporary awaited inside `co_await` twice.
    QFuture<std::optional<QString>> reading = QtConcurrent::run([name] { return dataURLNow(name); });
    co_return co_await reading;
}

QString LocalImage::shareFileName(const QString &title)
{
    static const QString forbidden = QStringLiteral("\\/:*?\"<>|");
    QList<uint> kept;
    for (const uint c : title.toUcs4()) {
        // The range test comes first because the cast keeps only 16 bits: U+1003A would otherwise
        // turn into 0x3A, a colon, and be dropped.
        if (c < 0x80 && forbidden.contains(QChar(char16_t(c))))
            continue;
        if (QChar::isSpace(char32_t(c)))
            continue;
        kept << c;
    }
    // The limit of 40 counts whole code points, so the cut can't split a surrogate pair. "A/B: C"
    // becomes "ABC"; a title with nothing left takes the default name.
    QString base = QString::fromUcs4(reinterpret_cast<const char32_t *>(kept.constData()), std::min<qsizetype>(kept.size(), 40));
    if (base.isEmpty())
        base = kitText(QStringLiteral("证件照片"));
    return base + QStringLiteral(".jpg");
}

QStringList LocalImage::shareFileNames(const QString &title, int count)
{
    const QString single = shareFileName(title);
    if (count < 2)
        return {single};
    // Takes off the four characters of ".jpg" to put the number before it: "ABC.jpg" with a count
    // of 2 gives "ABC-1.jpg" and "ABC-2.jpg".
    const QString stem = single.chopped(4);
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << stem + u'-' + QString::number(i) + QStringLiteral(".jpg");
    return names;
}

QList<QUrl> LocalImage::shareURLs(const QStringList &names, const QString &title)
{
    QStringList existing;
    for (const QString &name : names) {
        if (exists(name))
            existing << name;
    }
    if (existing.isEmpty())
        return {};

    ShareFolder &share = shareFolder();
    QMutexLocker lock(&share.lock);
    // Replacing the pointer deletes the previous share's folder, so only the latest share's copies
    // exist.
    share.dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ondrava-share-XXXXXX"));
    const bool folderReady = share.dir->isValid();
    // Numbered by the pictures found, so a missing one leaves no gap.
    const QStringList shareNames = shareFileNames(title, int(existing.size()));
    QList<QUrl> urls;
    for (qsizetype i = 0; i < existing.size(); ++i) {
        const QString source = path(existing.at(i));
        const QString copy = folderReady ? share.dir->filePath(shareNames.at(i)) : QString();
        // Where the folder or the copy fails, the stored file itself is shared, under its
        // generated name instead of the title.
        if (folderReady && QFile::copy(source, copy))
            urls << QUrl::fromLocalFile(copy);
        else
            urls << QUrl::fromLocalFile(source);
    }
    return urls;
}

QImage LocalImage::cached(const QString &name)
{
    {
        QMutexLocker lock(&cacheLock());
        // The image is copied out while the lock is held, since another thread's insert or remove
        // may delete the cached object. The copy is cheap: QImage shares its pixels.
        if (const QImage *hit = imageCache().object(name))
            return *hit;
    }
    // Decoded without the lock, so a slow file doesn't hold up other readers. Two threads may
    // decode the same picture; the later insert replaces the earlier.
    const QImage image = load(name);
    // A failed load isn't remembered, so the next call tries the file again.
    if (!image.isNull()) {
        QMutexLocker lock(&cacheLock());
        imageCache().insert(name, new QImage(image));
    }
    return image;
}
