#pragma once

class QQmlEngine;

// The kit's Qt Quick Controls style (module Ondrava.KitStyle) is chosen for the whole process
// before the first engine (KitQmlImport.cpp). Qt's own dialogs have no version of it: this has
// the engine take Fusion's, whose chosen row stays readable where the basic one draws it white
// on pale blue.
void useFusionDialogs(QQmlEngine &engine);
