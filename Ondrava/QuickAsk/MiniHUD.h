#pragma once

#include <QRect>
#include <QString>

class QQuickWindow;

// The one short heads-up message near the bottom of the screen under the mouse. It never takes
// the focus and lets clicks through; only the newest message's timer hides it.
namespace MiniHUD {

// `text` already localised; `symbol` a symbol name of the icon table.
void show(const QString &text, const QString &symbol, double seconds);
// The message's window once it has shown something (for tests and the desktop's checks).
QQuickWindow *panel();
// Centred horizontally, its bottom 90 above the bottom of the available area.
QRect frameFor(QSize size, const QRect &available);

} // namespace MiniHUD
