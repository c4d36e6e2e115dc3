#pragma once

#include <QSet>
#include <QString>

#include <functional>
#include <optional>

// The record source's access to the model-service keys, which the container fills in from
// the settings store. The keys are secrets: nothing here logs or shows them.
struct ApiKeySync
{
    // Whether keys travel in the personal circle ("sync.apiKey").
    std::function<bool()> enabled;
    // The service's effective key.
    std::function<QString(const QString &id)> get;
    // The stored key, "" when none; none while the keyring cannot be read.
    std::function<std::optional<QString>(const QString &id)> read;
    // Stores a key that came through sync ("" deletes it) without recording a deletion.
    std::function<void(const QString &id, const QString &key)> set;
    std::function<void()> clearAll;
    // Services whose key the user deleted here and whose deletion has not synced yet.
    std::function<QSet<QString>()> pendingDeletions;
    std::function<void(const QString &id)> ackDeletion;
};
