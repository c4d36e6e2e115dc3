/*
 * Records requests instead of acting on windows: calls add to counters and a prompt list, while
 * mainShown changes only when the test sets it.
 */
#pragma once

#include "AppWindows.h"

#include <QStringList>

// Notes what a feature asked of the windows.
class TestAppWindows final : public AppWindows
{
public:
    void showMainWindow() override { ++shown; }
    void openChat(const QString &prompt) override { chats << prompt; }
    bool mainWindowShown() const override { return mainShown; }
    void openPermissions() override { ++permissions; }

    int shown = 0;
    bool mainShown = false;
    int permissions = 0;
    QStringList chats;
};
