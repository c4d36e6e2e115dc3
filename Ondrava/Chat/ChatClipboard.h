#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;
class QJSEngine;

// Copies a reply's plain text (without Markdown marks) to the clipboard.
class ChatClipboard : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ChatClipboard(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE static QString plainText(const QString &markdown);
    Q_INVOKABLE static void copyPlain(const QString &markdown);
};
