#pragma once

// Whether the desktop session is Wayland, also when this program itself runs through XWayland:
// then key grabs, the active window and synthetic input reach only XWayland windows.
bool isWaylandSession();
