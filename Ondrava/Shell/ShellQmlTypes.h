#pragma once

#include "Appearance.h"
#include "DownloadsWatcher.h"
#include "UpdateAlert.h"
#include "UserPreferences.h"

#include <QtQml/qqml.h>

// Objects of the roles below the shell that its views, and the views above it, are handed:
// named here so that a view's property can take their type.

struct UserPreferencesQml
{
    Q_GADGET
    QML_FOREIGN(UserPreferences)
    QML_NAMED_ELEMENT(UserPreferences)
    QML_UNCREATABLE("made by the container")
};

struct DownloadsWatcherQml
{
    Q_GADGET
    QML_FOREIGN(DownloadsWatcher)
    QML_NAMED_ELEMENT(DownloadsWatcher)
    QML_UNCREATABLE("made by the container")
};

struct AppearanceQml
{
    Q_GADGET
    QML_FOREIGN(Appearance)
    QML_NAMED_ELEMENT(Appearance)
    QML_UNCREATABLE("made by the container")
};

struct UpdateAlertQml
{
    Q_GADGET
    QML_FOREIGN(UpdateAlert)
    QML_NAMED_ELEMENT(UpdateAlert)
    QML_UNCREATABLE("made by the container")
};
