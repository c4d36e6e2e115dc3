#include "StoredRegion.h"

#include "DataStore.h"
#include "ProfileEntry.h"
#include "TextCut.h"

#include <QCoreApplication>
#include <QEvent>

StoredRegion::StoredRegion(DataStore &store, QObject *parent) : QObject(parent), m_store(store)
{
    // A saved profile entry may hold a new region; saves of other records keep it.
    store.onSavesOf({ProfileEntry::staticSchema().typeName}, this, [this] { forget(); });
    if (QCoreApplication *application = QCoreApplication::instance())
        application->installEventFilter(this);
}

Region StoredRegion::current() const
{
    if (!m_cached) {
        const auto entry =
            m_store.first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == QString::fromLatin1(Key));
        const auto stored = entry ? Region::fromRawValue(trimSpacesTabs(entry->value())) : std::nullopt;
        m_cached = stored ? *stored : Region::ofSystem();
    }
    return *m_cached;
}

bool StoredRegion::eventFilter(QObject *watched, QEvent *event)
{
    // The system's region follows the locale.
    if (event->type() == QEvent::LocaleChange)
        forget();
    return QObject::eventFilter(watched, event);
}

void StoredRegion::forget()
{
    // Only a region someone read can have changed for them.
    if (!m_cached)
        return;
    m_cached.reset();
    emit changed();
}
