#pragma once

#include "Region.h"
#include "SelfPerson.h"
#include "ProactiveService.h"
#include "Toasts.h"

#include <QCoro/QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

class ServiceSettings;
class UserPreferences;
class DataStore;
class Navigator;
class ToolRegistry;
class OwnerAuthenticator;

// What the settings screens use of the application: the store, the settings, the navigator,
// the tool registry, and hooks into services that live above this role or outside the process.
// The main window fills it from the container; tests put recorders in. An unset hook reads as
// absent or off and does nothing.
struct SettingsDeps
{
    DataStore *store = nullptr;
    ServiceSettings *settings = nullptr;
    UserPreferences *preferences = nullptr;
    Navigator *navigator = nullptr;
    const ToolRegistry *registry = nullptr;
    // Confirms the owner before the vault lock goes off; none keeps it on.
    std::shared_ptr<OwnerAuthenticator> owner;

    Toasts *toasts = &Toasts::none();
    std::function<void(const QString &)> copyText;

    // The signed-in account's e-mail address, none while nobody is signed in.
    std::function<std::optional<QString>()> accountEmail;
    // What the account shows instead of the address (a third-party sign-in), when it does.
    std::function<QString(const QString &email)> displayEmail;
    std::function<bool()> syncEnabled;
    std::function<bool()> syncFailed;
    // Other devices of the circle, old records of this or another device left out.
    std::function<int()> syncDeviceCount;
    // Whether the circle lists any other device at all, old records included; unset: the count.
    std::function<bool()> syncHasPeers;
    std::function<bool()> syncBusy;
    std::function<bool()> syncHasSynced;
    // The device that removed this one from the circle, until acknowledged.
    std::function<std::optional<QString>()> syncRemovedBy;
    // That removal had this device erase its records.
    std::function<bool()> syncRemovalErased;
    std::function<void()> clearSyncRemoval;

    // The manual update check; reports its own outcome.
    std::function<QCoro::Task<void>()> checkForUpdates;
    // Desktop settings pages; false where this desktop has none.
    std::function<bool()> openLanguageSettings;
    std::function<bool()> openNotificationSettings;

    // Notifications: whether the desktop's service answers, and the alarms' flag and request.
    std::function<QCoro::Task<bool>()> notificationsAllowed;
    std::function<bool()> alarmsAllowed;
    std::function<QCoro::Task<bool>()> requestAlarms;
    std::function<bool()> startsAtLogin;
    // One scheduling pass; the brief planned unforced, the care forced.
    std::function<QCoro::Task<void>()> reschedule;
    std::function<QCoro::Task<ProactiveOutcome>()> refreshBrief;
    std::function<QCoro::Task<ProactiveOutcome>()> refreshCare;

    // The person record bound as the user, for the documents of the profile page.
    const SelfPerson *selfPerson = &SelfPerson::none();
    // The user's region, which the profile's lunar birthday switch follows.
    const RegionSource *region = &RegionSource::system();

    // The welcome flow's sign-in follow-up: the profile the account brings.
    std::function<void()> refreshIdentity;
    // Shows the toast of a finished sign-in ("login", "register" or "reset"); false when the
    // device must still choose how it syncs.
    std::function<bool(const QString &mode)> announceSignIn;
};
