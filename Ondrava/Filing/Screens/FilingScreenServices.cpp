/*
 * Passes toasts and the calendar folder question to the hooks in Deps; without a hook, toast does
 * nothing and calendarFolder falls back to calendarWriteFolder.
 */
#include "FilingScreenServices.h"

#include "DeviceStores.h"

FilingScreenServices::FilingScreenServices(Deps deps, QObject *parent) : QObject(parent), m_deps(std::move(deps))
{
}

void FilingScreenServices::toast(const QString &text) const
{
    if (m_deps.toast)
        m_deps.toast(text);
}

QString FilingScreenServices::calendarFolder() const
{
    return m_deps.calendarFolder ? m_deps.calendarFolder() : calendarWriteFolder();
}
