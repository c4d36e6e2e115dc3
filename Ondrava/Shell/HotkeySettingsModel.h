#pragma once

#include <QObject>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

// The hotkey sheet's state: the features by group with their switch, combination, error and
// whether the user changed them, and the one recorder that may be running. Every change is
// stored and applied at once.
class HotkeySettingsModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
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
    void changed();
    void recordingChanged();
    void loginItemChanged();

private:
    QString m_recording;
};
