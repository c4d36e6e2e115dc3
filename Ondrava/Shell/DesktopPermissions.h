#pragma once

#include <QHash>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <memory>

class AccessibilityBus;
class DesktopNotifier;

// The desktop permissions the desk features need, as this desktop grants them.
enum class DesktopPermission { accessibility, screenRecording, notifications, calendar, contacts, downloads };
inline size_t qHash(DesktopPermission p, size_t seed = 0) noexcept { return ::qHash(int(p), seed); }

enum class PermissionState { granted, denied, notDetermined };

namespace Permissions {
QList<DesktopPermission> all();
QString rawValue(DesktopPermission permission);
QString title(DesktopPermission permission);
QString detail(DesktopPermission permission);
// How to grant it on this desktop.
QString howTo(DesktopPermission permission);
QString requestedKey(DesktopPermission permission);
// The symbol of its card.
QString icon(DesktopPermission permission);
QString label(PermissionState state);
QString actionTitle(PermissionState state); // empty for granted
} // namespace Permissions

// Asks the desktop; tests put a fake in.
class PermissionProbe
{
public:
    virtual ~PermissionProbe() = default;
    virtual bool granted(DesktopPermission permission) = 0;
    // The desktop's own step towards granting it (switching the bus on, a folder listing).
    virtual void request(DesktopPermission permission) = 0;
    // Opens the desktop's settings page of the permission; false when this desktop has none
    // (the window then explains the step).
    virtual bool openSettings(DesktopPermission) { return false; }
};

// The accessibility bus, an X11 session, a notification server, readable folders.
std::unique_ptr<PermissionProbe> createDesktopPermissionProbe(std::function<QString()> calendarFolder,
                                                              std::function<QString()> contactsFolder,
                                                              std::shared_ptr<AccessibilityBus> accessibility,
                                                              std::shared_ptr<DesktopNotifier> notifier);

// Re-reads the states once a second while a permissions view is shown.
class PermissionsMonitor : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the application")
    Q_PROPERTY(QVariantList rows READ rows NOTIFY statesChanged)
public:
    explicit PermissionsMonitor(PermissionProbe *probe, QObject *parent = nullptr);

    PermissionState state(DesktopPermission permission) const;
    bool polling() const { return m_timer.isActive(); }
    QVariantList rows() const;

    Q_INVOKABLE void refresh();
    Q_INVOKABLE void start();
    Q_INVOKABLE void stop();
    // The first request marks the permission as asked and takes the desktop step; later ones
    // only open the desktop's settings.
    Q_INVOKABLE void request(const QString &raw);
    void request(DesktopPermission permission);

signals:
    void statesChanged();

private:
    PermissionProbe *m_probe;
    QHash<DesktopPermission, PermissionState> m_states;
    QTimer m_timer;
};
