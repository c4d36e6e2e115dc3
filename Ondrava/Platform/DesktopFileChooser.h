#pragma once

// The desktop's own file chooser for the application's file dialogs. Qt reaches it through its
// portal platform theme (xdg-desktop-portal's FileChooser); where no portal answers, that theme
// hands the dialogs to the desktop's own theme (GTK, KDE) and Qt Quick then to its own dialog.
namespace DesktopFileChooser {

// Chooses the portal theme for the application about to be made, unless the user chose a theme
// (QT_QPA_PLATFORMTHEME) or Qt's portal theme plugin is not installed. Call before the
// application object is made, and `applicationMade` right after it.
void prepare();
// Takes the choice out of the environment again, so that programs the application starts keep
// their own theme.
void applicationMade();
// The theme plugin `prepare` chooses, and whether it is installed.
constexpr const char *themeName = "xdgdesktopportal";
bool portalThemeInstalled();

} // namespace DesktopFileChooser
