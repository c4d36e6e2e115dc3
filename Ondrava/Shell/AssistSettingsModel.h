#pragma once

#include "HotkeyFeature.h"

#include <QObject>
#include <QString>

#include <functional>

struct AssistSettingsDeps
{
    // Whether the accessibility bus is on.
    std::function<bool()> trusted;
    // Starts or stops the field watcher after "autofill.watchFields" changed.
    std::function<void()> refreshFieldWatcher;
    // Under Wayland no other application's field can be read or typed into.
    std::function<bool()> waylandSession;
};

// The settings rows of quick ask and form autofill: their hotkey switches, the field hint
// and the state of the accessibility permission.
class AssistSettingsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool quickAsk READ quickAsk WRITE setQuickAsk NOTIFY changed)
    Q_PROPERTY(bool autoFill READ autoFill WRITE setAutoFill NOTIFY changed)
    Q_PROPERTY(bool watcher READ watcher WRITE setWatcher NOTIFY changed)
    Q_PROPERTY(bool trusted READ trusted NOTIFY changed)
    Q_PROPERTY(QString quickAskSubtitle READ quickAskSubtitle NOTIFY changed)
    Q_PROPERTY(QString autoFillSubtitle READ autoFillSubtitle NOTIFY changed)
    Q_PROPERTY(QString quickAskError READ quickAskError NOTIFY changed)
    Q_PROPERTY(QString autoFillError READ autoFillError NOTIFY changed)
    Q_PROPERTY(QString permissionsSubtitle READ permissionsSubtitle NOTIFY changed)
    Q_PROPERTY(QString autoFillSessionNotice READ autoFillSessionNotice CONSTANT)
    // The key grabs the switches apply to; the hotkey sheet beside these rows takes them here.
    Q_PROPERTY(HotkeyState *hotkeys READ hotkeys CONSTANT)
public:
    AssistSettingsModel(HotkeyState &hotkeys, AssistSettingsDeps deps, QObject *parent = nullptr);

    HotkeyState *hotkeys() const { return &m_hotkeys; }

    bool quickAsk() const { return m_quickAsk; }
    bool autoFill() const { return m_autoFill; }
    bool watcher() const { return m_watcher; }
    bool trusted() const { return m_trusted; }
    void setQuickAsk(bool on);
    void setAutoFill(bool on);
    void setWatcher(bool on);

    QString quickAskSubtitle() const;
    QString autoFillSubtitle() const;
    QString quickAskError() const;
    QString autoFillError() const;
    QString permissionsSubtitle() const;
    // Why autofill cannot work in this session; empty where it can.
    QString autoFillSessionNotice() const;

    // Re-reads the accessibility state (the permissions sheet closed, the application came back).
    Q_INVOKABLE void refreshTrust();

    static constexpr const char *WatchFieldsKey = "autofill.watchFields";

signals:
    void changed();

private:
    void switchFeature(const QString &id, bool on);

    HotkeyState &m_hotkeys;
    AssistSettingsDeps m_deps;
    bool m_quickAsk = true;
    bool m_autoFill = true;
    bool m_watcher = false;
    bool m_trusted = false;
};
