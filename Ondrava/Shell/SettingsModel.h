#pragma once

#include <QObject>
#include <QString>

#include <functional>
#include <optional>

struct SettingsModelDeps
{
    // Writes or removes the autostart entry; an error text on failure.
    std::function<std::optional<QString>(bool)> setLaunchAtLogin;
    // Whether the autostart entry is in place now.
    std::function<bool()> launchesAtLogin;
    std::function<void(const QString &)> toast;
};

// The desktop rows of the settings: the start at login switch.
class SettingsModel : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool loginItem READ loginItem WRITE setLoginItem NOTIFY loginItemChanged)
    // The name of the settings page that holds these rows.
    Q_PROPERTY(QString title READ title CONSTANT)
public:
    explicit SettingsModel(SettingsModelDeps deps, QObject *parent = nullptr);

    bool loginItem() const { return m_loginItem; }
    QString title() const;
    // The switch always ends at the real state: a refused change flips it back.
    void setLoginItem(bool on);

signals:
    void loginItemChanged();

private:
    bool status() const;

    SettingsModelDeps m_deps;
    bool m_loginItem = false;
};
