/*
 * Picks a single line for the engine's state from the first source that has something to say.
 */
#include "SyncStatusText.h"

#include "AppLanguage.h"
#include "RelativeDate.h"
#include "SyncScreenEngine.h"

#include <QCoreApplication>

namespace SyncStatusText {

QString status(const SyncScreenEngine &engine, const QDateTime &now)
{
    // Goes before the last error because it holds even if no sync was tried; with both set, only
    // this one shows.
    if (const QString problem = engine.standingProblem(); !problem.isEmpty())
        return problem;
    if (!engine.lastError().isEmpty())
        return engine.lastError();
    if (!engine.lastSync().isValid())
        return QCoreApplication::translate("SyncStatusText", "等待首次同步");
    return QCoreApplication::translate("SyncStatusText", "上次同步 %1")
        .arg(relativeDateText(engine.lastSync(), now, currentLanguage()));
}

QString syncing(const SyncScreenEngine &engine)
{
    if (!engine.progress().isEmpty())
        return engine.progress();
    return QCoreApplication::translate("SyncStatusText", "正在和你的其他设备交换最新的修改");
}

bool isSyncing(const SyncScreenEngine &engine)
{
    // Pictures may still be downloading when the pass itself has ended, and that counts as syncing
    // too.
    return engine.isSyncing() || engine.downloadingImages();
}

} // namespace SyncStatusText
