/*
 * Copies a stored image into Downloads without blocking the caller: save() starts the run()
 * coroutine, which settles both paths, hands the copy to a pool thread and then resumes to emit
 * saved() with a notice.
 */
#include "PhotoSaver.h"

#include "KitLanguage.h"
#include "LocalImage.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QPointer>
#include <QStandardPaths>
#include <QtConcurrent/QtConcurrentRun>

#include <QCoroFuture>

QString PhotoSaver::downloadsFilePath(const QString &source, const QString &folder, const QDateTime &date)
{
    const QString stamp = QLocale::c().toString(date.toLocalTime(), u"yyyyMMdd-HHmmss"_qs);
    QString extension = QFileInfo(source).suffix();
    if (extension.isEmpty())
        extension = u"jpg"_qs;
    const QString base = kitText(u"岚朵图片"_qs) + u'-' + stamp;
    QString candidate = QDir(folder).filePath(base + u'.' + extension);
    // With base.jpg and base-2.jpg taken, n reaches 3 and base-3.jpg is returned; nothing reserves
    // the name.
    for (int n = 2; QFileInfo::exists(candidate); ++n)
        candidate = QDir(folder).filePath(base + u'-' + QString::number(n) + u'.' + extension);
    return candidate;
}

bool PhotoSaver::copyToDownloads(const QString &source, const QString &folder)
{
    // QFile::copy refuses an existing destination, so a race never overwrites a file.
    return QFile::copy(source, downloadsFilePath(source, folder, QDateTime::currentDateTime()));
}

QString PhotoSaver::downloadsFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DownloadLocation);
}

void PhotoSaver::save(const QString &name)
{
    // The returned task is dropped: a QCoro task starts at once and runs on without its handle.
    run(name);
}

QCoro::Task<> PhotoSaver::run(QString name)
{
    // An invalid name leaves the source empty, which the worker turns into false, so it too ends
    // in the failure notice.
    const QString source = LocalImage::isValidName(name) ? LocalImage::path(name) : QString();
    const QString folder = downloadsFolder();
    QPointer<PhotoSaver> self(this); // the pager may close while the copy runs
    // Named first: GCC 12 destroys a temporary awaited inside `co_await` twice.
    QFuture<bool> copying = QtConcurrent::run([source, folder] {
        return !source.isEmpty() && !folder.isEmpty() && PhotoSaver::copyToDownloads(source, folder);
    });
    const bool ok = co_await copying;
    if (self)
        emit self->saved(ok, kitText(ok ? u"已存储到「下载」"_qs : u"没能存储图片"_qs));
}
