#pragma once

#include <QObject>
#include <QStringList>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Images dropped on or pasted into the composer, stored in the image folder. Files that
// are not readable images are skipped; the readers run under an allocation limit.
class ChatImageIntake : public QObject
{
    Q_OBJECT
    QML_ELEMENT

public:
    explicit ChatImageIntake(QObject *parent = nullptr);

    Q_INVOKABLE QStringList saveFiles(const QList<QUrl> &files) const;
    Q_INVOKABLE QStringList pasteClipboard() const;
    // Why the files on the clipboard must not be read (ChosenFiles); empty when they may.
    Q_INVOKABLE QString clipboardRefusal() const;
    Q_INVOKABLE bool clipboardHasImage() const;
};
