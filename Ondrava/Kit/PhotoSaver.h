#pragma once

#include <QDateTime>
#include <QObject>
#include <QString>
#include <QtQml/qqmlregistration.h>

#include <QCoroTask>

// Saves copies of stored photos into the Downloads folder for the photo pager.
class PhotoSaver : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    using QObject::QObject;

    // "岚朵图片-yyyyMMdd-HHmmss.ext", numbered from 2 while the name is taken.
    static QString downloadsFilePath(const QString &source, const QString &folder, const QDateTime &date);
    // Copies without ever overwriting; true when the copy was made.
    static bool copyToDownloads(const QString &source, const QString &folder);
    static QString downloadsFolder();

    // Copies the named stored image off the main thread and reports through saved().
    Q_INVOKABLE void save(const QString &name);

signals:
    void saved(bool ok, const QString &notice);

private:
    QCoro::Task<> run(QString name);
};
