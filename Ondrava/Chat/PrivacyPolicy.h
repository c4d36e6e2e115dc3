#pragma once

#include <QObject>
#include <QUrl>
#include <QtQml/qqmlregistration.h>

// The privacy policy the program ships, in the interface language, opened in the user's browser.
// The browser reads files only: the page is written to the cache folder first.
class PrivacyPolicy : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit PrivacyPolicy(QObject *parent = nullptr) : QObject(parent) {}

    // The page as a file; empty when it could not be written.
    static QUrl page();
    // Opens it; why it cannot, for a toast, else empty.
    Q_INVOKABLE static QString open();
};
