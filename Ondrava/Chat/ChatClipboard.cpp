/*
 * Strips the Markdown from text; copyPlain goes through plainText, so both give the same result.
 */
#include "ChatClipboard.h"

#include "DesktopClipboard.h"
#include "MarkdownPlainText.h"

QString ChatClipboard::plainText(const QString &markdown)
{
    return markdownPlainText(markdown);
}

void ChatClipboard::copyPlain(const QString &markdown)
{
    DesktopClipboard::setText(plainText(markdown));
}
