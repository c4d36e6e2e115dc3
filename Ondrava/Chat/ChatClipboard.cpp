#include "ChatClipboard.h"

#include "Markdown.h"

#include <QClipboard>
#include <QGuiApplication>

QString ChatClipboard::plainText(const QString &markdown)
{
    return MarkdownParser::plainText(markdown);
}

void ChatClipboard::copyPlain(const QString &markdown)
{
    QGuiApplication::clipboard()->setText(plainText(markdown));
}
