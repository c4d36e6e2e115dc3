// Calendar files (iCalendar) as the calendar folder reads them: parsed, and their events
// expanded over a year.
#include "CalendarStore.h"
#include "FuzzInput.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput::application();
    static QTemporaryDir folder;
    QDir(folder.path()).mkpath(QStringLiteral("calendar"));
    QFile file(folder.filePath(QStringLiteral("calendar/input.ics")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate))
        return 0;
    file.write(FuzzInput::bytes(data, size));
    file.close();
    // A store per input: each parses its files once.
    VdirCalendarStore store([] { return folder.path(); }, [] { return QStringList{QStringLiteral("me@example.com")}; });
    const QDateTime from(QDate(2024, 1, 1), QTime(0, 0), Qt::UTC);
    store.events(from, from.addDays(366));
    return 0;
}
