#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the kit's file dialogs open, what they remember (DialogFolder) and which chosen files
// they refuse (ChosenFiles), for QML.
class ChooserFolder : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ChooserFolder(QObject *parent = nullptr) : QObject(parent) {}

    // The folder to open in; `preset` (a folder or a proposed file) when it can be used.
    Q_INVOKABLE static QUrl start(const QUrl &preset = QUrl());
    // The folder of the chosen file, for the next dialog.
    Q_INVOKABLE static void remember(const QUrl &chosen);
    // Why the chosen (or dropped, or pasted) files must not be read; empty when they may.
    Q_INVOKABLE static QString refusal(const QList<QUrl> &files);
};
