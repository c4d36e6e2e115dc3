#pragma once

#include "SystemPower.h"

#include <memory>

// Keeps the machine from idling into sleep while a reply streams: the chat begins it before
// waiting for a reply's first event and ends it on every way the reply ends.
class ReplyKeepAlive
{
public:
    explicit ReplyKeepAlive(std::shared_ptr<IdleInhibitor> inhibitor = std::make_shared<LogindIdleInhibitor>());
    ~ReplyKeepAlive();
    ReplyKeepAlive(const ReplyKeepAlive &) = delete;
    ReplyKeepAlive &operator=(const ReplyKeepAlive &) = delete;

    void begin();
    void end();
    bool isActive() const { return m_active; }

private:
    std::shared_ptr<IdleInhibitor> m_inhibitor;
    bool m_active = false;
};
