#pragma once

#include <QString>

// The application data folder (the store file and the image folder live there).
// Created with its parents when missing, readable by its owner only (0700); a failure shows
// later as a failure to open a file in it.
QString appDataDirectory();

// Points the application data folder elsewhere (tests, or a custom data path).
void setAppDataDirectory(const QString &path);
