#include "ReplyKeepAlive.h"

ReplyKeepAlive::ReplyKeepAlive(std::shared_ptr<IdleInhibitor> inhibitor)
    : m_inhibitor(inhibitor ? std::move(inhibitor) : std::make_shared<NullIdleInhibitor>())
{
}

ReplyKeepAlive::~ReplyKeepAlive()
{
    end();
}

void ReplyKeepAlive::begin()
{
    if (m_active)
        return;
    // Without logind the reply still streams; only the machine may idle meanwhile.
    m_inhibitor->begin(QStringLiteral("Ondrava reply"));
    m_active = true;
}

void ReplyKeepAlive::end()
{
    if (!m_active)
        return;
    m_inhibitor->end();
    m_active = false;
}
