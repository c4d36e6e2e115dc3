#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

class QQmlEngine;

// Whether the application's own owner-password prompt is up, in one engine. The prompt is a
// window of its own over the middle of the window that asked: the kit's sheets of that engine
// step aside meanwhile, so it stands alone over the dimmed window instead of over a sheet's
// text and buttons, and come back when it closes.
class OwnerPromptState : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_SINGLETON
    Q_PROPERTY(bool shown READ shown NOTIFY shownChanged)

public:
    explicit OwnerPromptState(QObject *parent = nullptr) : QObject(parent) {}

    bool shown() const { return m_shown; }
    void setShown(bool shown);

    // The engine's instance; null where the kit's module is not there.
    static OwnerPromptState *of(QQmlEngine *engine);

signals:
    void shownChanged();

private:
    bool m_shown = false;
};
