#pragma once

#include "FloatingPanel.h"

class QScreen;

// The borderless panel over another application in which quick ask and the fill chooser show
// their views. Hidden when made; the owner sets its view, `onCancel` and frame, then shows it.
class AssistPanel : public FloatingPanel
{
    Q_OBJECT
public:
    // `title` already localised; `identifier` becomes the object name ("quickask-panel").
    AssistPanel(const QString &title, const QString &identifier);
};

// The screen that holds the mouse pointer, else the primary screen, else none.
QScreen *screenUnderMouse();
