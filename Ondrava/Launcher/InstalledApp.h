#pragma once

#include "SearchKeys.h"

#include <QString>
#include <QStringList>
#include <QUrl>

#include <optional>

// One launchable application as the catalogue found it.
struct InstalledApp
{
    QString id;   // the desktop-file id, unique in the catalogue
    QUrl url;     // the desktop entry file
    QString name; // localised display name
    QStringList aliases;
    SearchKeys keys;
    std::optional<QString> category;

    bool operator==(const InstalledApp &other) const = default;

    // Sort-key order, then name order: 微信 (weixin) among the w's; equal ones keep their order.
    static void sortAlphabetically(QList<InstalledApp> &apps);
};

size_t qHash(const InstalledApp &app, size_t seed = 0);
