#pragma once

#include <QString>

class QMimeData;

// The desktop's clipboard and X11's primary selection, over the application's one QClipboard
// (Qt's own process-wide object). Without a clipboard, as in a headless run, reads give
// nothing and writes are dropped.
namespace DesktopClipboard {

bool isAvailable();
QString text();
void setText(const QString &text);
// The current content, null when there is none; valid until the clipboard changes.
const QMimeData *content();
// Replaces the content; takes ownership. Null empties the clipboard.
void setContent(QMimeData *data);
// Whether the clipboard holds this program's own copy.
bool ownsContent();
// The primary selection's text; empty where the desktop keeps none.
QString selectionText();

// Raised on every change of the clipboard's content (not the selection's), this program's and
// others'. Counting starts at the first call, so a caller reads it before it waits for a change.
quint64 changeCount();

// Replaces the clipboard with the text and the mark by which clipboard managers leave an entry
// unrecorded.
void setConcealedText(const QString &text);
// Empties the clipboard after `seconds` if its change count is still `changeCount`.
void clearLater(quint64 changeCount, double seconds);

} // namespace DesktopClipboard
