/*
 * Records what would be shown and steers the callbacks with two flags: absent refuses, silent
 * stores the done callback unanswered.
 */
#pragma once

#include "DesktopNotifier.h"

#include <QStringList>

#include <vector>

// A notification service in the test: shows get ids at once (or never, when silent).
class FakeDesktop : public DesktopNotifier
{
public:
    bool show(const Notice &notice, Done done) override
    {
        // Refused before anything is recorded, and no callback runs.
        if (!present)
            return false;
        titles << notice.title;
        sounds << notice.sound;
        if (silent) {
            pending.push_back(std::move(done));
            return true;
        }
        // Ids start at 1, and both callbacks run before show returns.
        if (notice.shown)
            notice.shown(++lastId);
        if (done)
            done(std::nullopt);
        return true;
    }
    bool isRunning() override { return present; }
    void setEvents(Events e) override { events = std::move(e); }

    bool present = true;
    bool silent = false;
    quint32 lastId = 0;
    QStringList titles;
    QStringList sounds;
    std::vector<Done> pending;
    Events events;
};
