#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// Where the kit's file dialogs open and what they remember (DialogFolder), for QML.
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
};
