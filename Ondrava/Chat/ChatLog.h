/*
 * Gives QML a singleton that holds no state of its own and passes layout events on.
 */
#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

// The chat layout log and ring as QML sees them.
class ChatLog : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON

public:
    explicit ChatLog(QObject *parent = nullptr) : QObject(parent) {}
    Q_INVOKABLE void add(const QString &line);
    Q_INVOKABLE void appear(qint64 id, const QString &kind, int index);
    Q_INVOKABLE void disappear(qint64 id, const QString &kind, int index);
    Q_INVOKABLE void height(qint64 id, const QString &kind, double height);
    // Takes plain numbers, which the implementation packs into ChatScrollMetrics; width and height
    // are the viewport's.
    Q_INVOKABLE void scroll(double content, double offset, double width, double height);
};
