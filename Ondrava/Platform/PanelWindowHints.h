#pragma once

class QWindow;

// Marks a floating panel as what it is for the desktop's window manager: a popup that the task
// bar and the pager leave out. Call before each show; it does nothing where no X11 display is in use.
void markAsPanelWindow(QWindow *window);
