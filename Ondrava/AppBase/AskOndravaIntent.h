#pragma once

#include <QString>

class AppRouter;

// "ondrava ask": hands a request to the main window through the router. Without text it
// asks for voice input, the way the voice shortcut does.
struct AskOndravaIntent
{
    static void perform(AppRouter &router, const QString &text);
};
