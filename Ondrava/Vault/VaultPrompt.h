#pragma once

#include <QObject>
#include <QtQml/qqmlregistration.h>

#include <functional>

// One screen's unlock gate: an action parked until the vault opens. The screen shows the
// unlock sheet while something is parked; closing the sheet drops the action.
class VaultPrompt : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the vault screens")
    Q_PROPERTY(bool pending READ isPending NOTIFY pendingChanged)

public:
    using QObject::QObject;
    bool isPending() const { return bool(m_pending); }
    // Replaces whatever waited before.
    void park(std::function<void()> action);
    // Runs the parked action once; cleared first, so an action that asks again parks anew.
    Q_INVOKABLE void resume();
    // The sheet closed without an unlock: the action never runs.
    Q_INVOKABLE void dismiss();

signals:
    void pendingChanged();

private:
    std::function<void()> m_pending;
};
