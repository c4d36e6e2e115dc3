# The program's libraries, lowest layer first: the one list that the layer check reads and the
# README quotes. A library may include headers of, import QML modules of, name resources of and
# link to its own layer and the layers below it only. Libraries joined by "+" share one layer.
# A new library joins by being placed here; one that is not placed fails the check.
set(ONDRAVA_LAYERS
  OndravaPlatform
  OndravaStore
  OndravaAppBase            # desktop shims, appearance, links, update check (Ondrava/AppBase)
  OndravaLanguageModels
  OndravaTools
  OndravaConnectors
  OndravaPlans
  OndravaAgent
  OndravaFiling
  OndravaKit+OndravaKitQmlImport # the kit's import file, compiled once for every executable
  OndravaKitStyle           # the kit's Qt Quick Controls style (Ondrava/Kit/Style)
  OndravaChat
  OndravaShell
  OndravaModelScreens
  OndravaPlanScreens
  OndravaFilingScreens
  OndravaRecordScreens
  OndravaVault
  OndravaQuickAsk
  OndravaLauncher
  OndravaAutoFill
  OndravaSync
  OndravaSyncScreens
  OndravaAccount
  OndravaFamily
  OndravaFamilyScreens
  OndravaComputerUse
  OndravaUtilities
  OndravaBackup
  OndravaSettings
  OndravaConnectorScreens
  OndravaBackupScreens
  "OndravaAppContainer+ondrava") # the container, the application object and the main window (Ondrava/App)
