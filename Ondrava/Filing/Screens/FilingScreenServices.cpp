#include "FilingScreenServices.h"

#include "DeviceStores.h"

FilingScreenServices::FilingScreenServices(Hooks hooks, QObject *parent) : QObject(parent), m_hooks(std::move(hooks))
{
}

void FilingScreenServices::toast(const QString &text) const
{
    m_hooks.toasts->show(text);
}

QString FilingScreenServices::calendarFolder() const
{
    return m_hooks.calendarFolder ? m_hooks.calendarFolder() : calendarWriteFolder();
}
