#pragma once

#include <QImage>
#include <QList>
#include <QString>
#include <QStringList>
#include <QUrl>

#include <QCoroTask>

#include <optional>

// The one folder of record and chat images ("images" in the application data folder).
// Records keep only the file names this store hands out.
class LocalImage
{
public:
    static constexpr int kPixelLimit = 1280;
    static constexpr double kQuality = 0.82;
    static constexpr int kCacheSize = 64;

    static QString directory();

    // Stores each readable image file as a JPEG; the names written, in order. Files the user
    // may not choose (ChosenFiles) are skipped unopened.
    static QStringList save(const QList<QUrl> &files);
    // Stores one image (the clipboard's); its name, or nothing when it cannot be stored.
    static std::optional<QString> saveImage(const QImage &image);

    static QImage load(const QString &name);
    static bool exists(const QString &name);
    static void remove(const std::optional<QString> &name);
    static void removeAll();

    // "data:<type>;base64,<data>" of the stored image sized for a model request.
    static QCoro::Task<std::optional<QString>> dataURL(QString name);
    static std::optional<QString> dataURLNow(const QString &name);

    // Readable copies of the existing images for sharing, in a private temporary folder
    // that holds only the latest request's copies.
    static QList<QUrl> shareURLs(const QStringList &names, const QString &title);
    static QString shareFileName(const QString &title);
    static QStringList shareFileNames(const QString &title, int count);

    // The decoded image through the 64-entry cache of thumbnails; null when there is none.
    static QImage cached(const QString &name);

    // Whether `name` can name a file of the folder: one path component, not "." or "..".
    static bool isValidName(const QString &name);
    static QString path(const QString &name);
};
