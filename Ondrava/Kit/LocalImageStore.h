#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// QML face of the local image store and the clipboard source of the image picker.
class LocalImageStore : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    Q_INVOKABLE QStringList saveFiles(const QList<QUrl> &files) const;
    // Stores the clipboard's image (at most one: the desktop clipboard holds one).
    Q_INVOKABLE QStringList saveClipboard(int limit) const;
    Q_INVOKABLE bool canPaste() const;
    Q_INVOKABLE bool exists(const QString &name) const;
    Q_INVOKABLE QUrl fileUrl(const QString &name) const;
};
