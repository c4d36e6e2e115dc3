#pragma once

#include <QDateTime>
#include <QString>

class SyncScreenEngine;

// The lines the sync section and its detail sheet say about the engine's state.
namespace SyncStatusText {

// The engine's error, else "等待首次同步", else "上次同步 " and how long ago.
QString status(const SyncScreenEngine &engine, const QDateTime &now);
// While a pass or a picture download runs: the engine's progress, else the standing line.
QString syncing(const SyncScreenEngine &engine);
bool isSyncing(const SyncScreenEngine &engine);

} // namespace SyncStatusText
