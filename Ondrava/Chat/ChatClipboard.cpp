#include "ChatClipboard.h"

#include "MarkdownPlainText.h"

#include <QClipboard>
#include <QGuiApplication>

QString ChatClipboard::plainText(const QString &markdown)
{
    return markdownPlainText(markdown);
}

void ChatClipboard::copyPlain(const QString &markdown)
{
    QGuiApplication::clipboard()->setText(plainText(markdown));
}
