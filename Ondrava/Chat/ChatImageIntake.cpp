/*
 * Saves images from files or the clipboard through LocalImage and returns the names they were
 * stored under.
 */
#include "ChatImageIntake.h"

#include "ChosenFiles.h"
#include "DesktopClipboard.h"
#include "LocalImage.h"

#include <QImage>
#include <QMimeData>

ChatImageIntake::ChatImageIntake(QObject *parent)
    : QObject(parent)
{
}

QStringList ChatImageIntake::saveFiles(const QList<QUrl> &files) const
{
    QList<QUrl> local;
    // Only local files are passed on; a web address dragged from a browser is dropped here.
    for (const QUrl &url : files)
        if (url.isLocalFile())
            local << url;
    return local.isEmpty() ? QStringList() : LocalImage::save(local);
}

bool ChatImageIntake::clipboardHasImage() const
{
    const QMimeData *data = DesktopClipboard::content();
    // True means a paste is worth trying: URLs count whatever they point to, so pasteClipboard may
    // still return an empty list.
    return data && (data->hasImage() || data->hasUrls());
}

QStringList ChatImageIntake::pasteClipboard() const
{
    const QMimeData *data = DesktopClipboard::content();
    if (!data)
        return {};
    // URLs win over image data when the clipboard offers both.
    if (data->hasUrls())
        return saveFiles(data->urls());
    if (data->hasImage()) {
        const QImage image = qvariant_cast<QImage>(data->imageData());
        if (auto name = LocalImage::saveImage(image))
            return {*name};
    }
    return {};
}

QString ChatImageIntake::clipboardRefusal() const
{
    const QMimeData *data = DesktopClipboard::content();
    return data && data->hasUrls() ? ChosenFiles::readRefusal(data->urls()) : QString();
}
