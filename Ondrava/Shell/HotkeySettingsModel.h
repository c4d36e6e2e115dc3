#pragma once

#include "HotkeyFeature.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The hotkey sheet's state: the features by group with their switch, combination, error and
// whether the user changed them, and the one recorder that may be running. Every change is
// stored and applied at once, on the application's key grabs.
class HotkeySettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    // The key grabs the changes go to; none: one of the model's own, which registers nothing.
    Q_PROPERTY(HotkeyState *state READ state WRITE setState NOTIFY stateChanged)
    Q_PROPERTY(QVariantList sections READ sections NOTIFY changed)
    Q_PROPERTY(int featureCount READ featureCount CONSTANT)
    Q_PROPERTY(QString recording READ recording NOTIFY recordingChanged)
    Q_PROPERTY(bool loginItem READ loginItem NOTIFY loginItemChanged)

public:
    explicit HotkeySettingsModel(QObject *parent = nullptr);
    ~HotkeySettingsModel() override;

    // The login item's state and switch; the desktop's autostart entry unless set.
    std::function<bool()> launchesAtLogin;
    std::function<std::optional<QString>(bool)> setLaunchAtLogin;

    HotkeyState *state() const { return m_state ? m_state.get() : &m_ownState; }
    void setState(HotkeyState *state);

    // [{title, features: [{id, title, subtitle, icon, enabled, combo, customized, error}]}]
    QVariantList sections() const;
    int featureCount() const;
    QString recording() const { return m_recording; }
    bool loginItem() const;

    Q_INVOKABLE void setEnabled(const QString &id, bool enabled);
    Q_INVOKABLE void resetToDefault(const QString &id);
    Q_INVOKABLE void resetAll();
    // The recorder: the feature's own key is let go while it records, so its press arrives here.
    Q_INVOKABLE void startRecording(const QString &id);
    Q_INVOKABLE void stopRecording();
    // A key pressed while recording: Backspace or Delete clears the combination, Escape stops
    // without a change; false (beep, go on) for a key without Ctrl, Alt or Super.
    Q_INVOKABLE bool recordKey(int key, int modifiers, quint32 nativeKeysym = 0);
    Q_INVOKABLE void enableLoginItem();

signals:
    void stateChanged();
    void changed();
    void recordingChanged();
    void loginItemChanged();

private:
    void follow(HotkeyState *state);

    mutable HotkeyState m_ownState;
    QPointer<HotkeyState> m_state;
    QString m_recording;
};
