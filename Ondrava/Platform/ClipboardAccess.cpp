#include "ClipboardAccess.h"

#include "DesktopClipboard.h"

#include <QMimeData>

QtClipboardAccess::QtClipboardAccess(QObject *parent) : ClipboardAccess(parent)
{
    // Changes count from here on.
    DesktopClipboard::changeCount();
}

quint64 QtClipboardAccess::changeCount() const
{
    return DesktopClipboard::changeCount();
}

const QMimeData *QtClipboardAccess::content() const
{
    return DesktopClipboard::content();
}

void QtClipboardAccess::setContent(QMimeData *data)
{
    DesktopClipboard::setContent(data);
}

bool QtClipboardAccess::ownsContent() const
{
    return DesktopClipboard::ownsContent();
}

void NullClipboardAccess::setContent(QMimeData *data)
{
    delete data;
}
