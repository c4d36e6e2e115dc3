/*
 * Forwards each call to the shared layout log, which the first call creates, starting the hang
 * watchdog too.
 */
#include "ChatLog.h"

#include "ChatLayoutLog.h"

void ChatLog::add(const QString &line)
{
    // Free text goes straight into the ring, with no filtering of repeats.
    ChatLayoutLog::shared().ring().add(line);
}

void ChatLog::appear(qint64 id, const QString &kind, int index)
{
    ChatLayoutLog::shared().appear(id, kind, index);
}

void ChatLog::disappear(qint64 id, const QString &kind, int index)
{
    ChatLayoutLog::shared().disappear(id, kind, index);
}

void ChatLog::height(qint64 id, const QString &kind, double height)
{
    ChatLayoutLog::shared().height(id, kind, height);
}

void ChatLog::scroll(double content, double offset, double width, double height)
{
    ChatLayoutLog::shared().scroll({content, offset, QSizeF(width, height)});
}
