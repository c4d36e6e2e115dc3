#pragma once

#include <QDateTime>
#include <QObject>
#include <QUrl>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

// The small rules of the pairing views: the grouped code, its countdown, the platform's
// label, the typed code's normal form and the QR text of a picked picture.
class PairViews : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    using QObject::QObject;

    // Pictures larger than this are not read.
    static constexpr qint64 maxPictureBytes = 32 * 1024 * 1024;

    // "XXXX-XXXX".
    Q_INVOKABLE static QString groupCode(const QString &code);
    // "4:59 后更换 · 在另一台设备上输入它", stopping at 0:00.
    Q_INVOKABLE static QString countdown(const QDateTime &createdAt, const QDateTime &now);
    Q_INVOKABLE static QString countdownNow(const QDateTime &createdAt) { return countdown(createdAt, QDateTime::currentDateTimeUtc()); }
    // "Android", "iPhone", "Mac", "Linux"; empty for any other word.
    Q_INVOKABLE static QString platformLabel(const QString &platform);
    // The 8-character code of a typed text, or empty when it is none.
    Q_INVOKABLE static QString normalizeCode(const QString &typed);
    // The QR text in a picked picture file; undefined when it holds none or cannot be read.
    Q_INVOKABLE static QVariant readQRFile(const QUrl &file);
};
