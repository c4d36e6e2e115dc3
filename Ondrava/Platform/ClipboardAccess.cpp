#include "ClipboardAccess.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>

QtClipboardAccess::QtClipboardAccess(QObject *parent) : ClipboardAccess(parent)
{
    if (QClipboard *clipboard = QGuiApplication::clipboard()) {
        connect(clipboard, &QClipboard::changed, this, [this](QClipboard::Mode mode) {
            if (mode == QClipboard::Clipboard)
                ++m_changes;
        });
    }
}

const QMimeData *QtClipboardAccess::content() const
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    return clipboard ? clipboard->mimeData(QClipboard::Clipboard) : nullptr;
}

void QtClipboardAccess::setContent(QMimeData *data)
{
    QClipboard *clipboard = QGuiApplication::clipboard();
    if (!clipboard) {
        delete data;
        return;
    }
    if (data)
        clipboard->setMimeData(data, QClipboard::Clipboard);
    else
        clipboard->clear(QClipboard::Clipboard);
}

void NullClipboardAccess::setContent(QMimeData *data)
{
    delete data;
}
