/*
 * Passes the image picker's requests on to LocalImage and holds no state; the clipboard is read
 * anew on each call, so a true canPaste() is no promise that a later saveClipboard() stores
 * something.
 */
#include "LocalImageStore.h"

#include "DesktopClipboard.h"
#include "LocalImage.h"

#include <QImage>
#include <QMimeData>

QStringList LocalImageStore::saveFiles(const QList<QUrl> &files) const
{
    return LocalImage::save(files);
}

QStringList LocalImageStore::saveClipboard(int limit) const
{
    Q_UNUSED(limit) // the clipboard gives one image, which both forms take
    const QMimeData *data = DesktopClipboard::content();
    if (!data || !data->hasImage())
        return {};
    const QImage image = qvariant_cast<QImage>(data->imageData());
    if (const auto name = LocalImage::saveImage(image))
        return {*name};
    return {};
}

bool LocalImageStore::canPaste() const
{
    const QMimeData *data = DesktopClipboard::content();
    return data && data->hasImage();
}

bool LocalImageStore::exists(const QString &name) const
{
    return LocalImage::exists(name);
}

QUrl LocalImageStore::fileUrl(const QString &name) const
{
    // A name that is not a plain file name gives an empty URL; whether the file exists is not
    // checked here.
    return LocalImage::isValidName(name) ? QUrl::fromLocalFile(LocalImage::path(name)) : QUrl();
}
