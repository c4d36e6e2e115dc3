#pragma once

#include "DesktopNotifier.h"

#include <vector>

// The notification service of the test: shows every notice at once, numbered from 1, and keeps
// what was shown.
class RecordingDesktop : public DesktopNotifier
{
public:
    bool show(const Notice &notice, Done done) override
    {
        shown.push_back(notice);
        if (notice.shown)
            notice.shown(quint32(shown.size()));
        if (done)
            done(std::nullopt);
        return true;
    }
    bool isRunning() override { return running; }
    void setEvents(Events e) override { events = std::move(e); }

    std::vector<Notice> shown;
    Events events;
    bool running = true;
};
