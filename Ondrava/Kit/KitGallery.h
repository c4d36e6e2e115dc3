#pragma once

// Opens the gallery of every kit component in a window and runs until it closes.
// Needs a running QGuiApplication and the kit's QML module imported by the executable.
int runKitGallery();
