#include "CalendarReader.h"

#include "AppDataDirectory.h"
#include "AppDefaults.h"
#include "AppLanguage.h"
#include "CalendarStore.h"
#include "FolderAccess.h"

#include <QCoro/QCoroFuture>
#include <QDir>
#include <QRegularExpression>
#include <QPointer>
#include <QPromise>
#include <QThreadPool>

CalendarReader::CalendarReader(std::shared_ptr<CalendarStore> store, std::shared_ptr<FolderChooser> chooser,
                               AppDefaults &defaults, QObject *parent)
    : QObject(parent)
    , m_store(store ? std::move(store) : std::make_shared<NullCalendarStore>())
    , m_chooser(chooser ? std::move(chooser) : std::make_shared<NullFolderChooser>())
    , m_defaults(defaults)
    , m_status(m_store->status())
{
}

CalendarReader::~CalendarReader() = default;

void CalendarReader::refreshStatus()
{
    const int now = m_store->status();
    if (now == m_status)
        return;
    m_status = now;
    emit statusChanged();
}

QCoro::Task<bool> CalendarReader::requestAccess()
{
    // Access already there is answered at once, as a system prompt decided before would be.
    refreshStatus();
    if (m_status == FolderAccess::granted)
        co_return true;
    QPointer<CalendarReader> self(this);
    std::shared_ptr<FolderChooser> chooser = m_chooser;
    const QString preset = folder();
    const auto chosen = co_await chooser->chooseFolder(localizedText(QStringLiteral("选择日历文件夹")), preset);
    if (!self)
        co_return false;
    if (chosen && !chosen->trimmed().isEmpty())
        m_defaults.setValue(QString::fromLatin1(kCalendarReadFolderKey), chosen->trimmed());
    refreshStatus();
    co_return m_status == FolderAccess::granted;
}

QList<SourceContext::Event> CalendarReader::events(const Day &day, int days) const
{
    QList<SourceContext::Event> out;
    if (m_store->status() != FolderAccess::granted)
        return out;
    const QDateTime start = day.localDate(0);
    const QDateTime end = day.adding(std::clamp(days, -3000000, 3000000)).localDate(0);
    for (const CalendarEntry &entry : m_store->events(start, end))
        if (auto event = makeEvent(entry))
            out << *event;
    return out;
}

QCoro::Task<QList<SourceContext::Event>> CalendarReader::readEvents(const Day &day, int days) const
{
    // Nothing of `this` is used after the wait: the reader may be gone by then.
    QList<SourceContext::Event> out;
    if (m_store->status() != FolderAccess::granted)
        co_return out;
    const QDateTime start = day.localDate(0);
    const QDateTime end = day.adding(std::clamp(days, -3000000, 3000000)).localDate(0);
    auto promise = std::make_shared<QPromise<QList<CalendarEntry>>>();
    QFuture<QList<CalendarEntry>> read = promise->future();
    promise->start();
    QThreadPool::globalInstance()->start([store = m_store, start, end, promise] {
        promise->addResult(store->events(start, end));
        promise->finish();
    });
    const QList<CalendarEntry> entries = co_await read;
    for (const CalendarEntry &entry : entries)
        if (auto event = makeEvent(entry))
            out << *event;
    co_return out;
}

std::optional<SourceContext::Event> CalendarReader::makeEvent(const CalendarEntry &entry)
{
    if (entry.declinedByUser)
        return std::nullopt;
    SourceContext::Event event;
    event.title = entry.title;
    event.start = entry.start;
    event.end = entry.end;
    event.allDay = entry.allDay;
    if (entry.allDay)
        event.lastDay = Day::fromLocal(entry.end.addSecs(-1));
    event.location = entry.location;
    return event;
}

QString CalendarReader::folder() const
{
    return folderIn(m_defaults);
}

QStringList CalendarReader::ownAddressesIn(AppDefaults &defaults)
{
    static const QRegularExpression separators(QStringLiteral("[,;\\s]+"));
    QStringList addresses = defaults.string(QString::fromLatin1(kCalendarOwnAddressKey)).split(separators, Qt::SkipEmptyParts);
    const QString account = defaults.string(QString::fromLatin1(kCloudEmailKey)).trimmed();
    if (!account.isEmpty() && !addresses.contains(account, Qt::CaseInsensitive))
        addresses << account;
    return addresses;
}

QString CalendarReader::ownAddress() const
{
    return m_defaults.string(QString::fromLatin1(kCalendarOwnAddressKey));
}

void CalendarReader::setOwnAddress(const QString &text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        m_defaults.remove(QString::fromLatin1(kCalendarOwnAddressKey));
    else
        m_defaults.setValue(QString::fromLatin1(kCalendarOwnAddressKey), trimmed);
}

QString CalendarReader::folderIn(AppDefaults &defaults)
{
    const QString configured = defaults.string(QString::fromLatin1(kCalendarReadFolderKey)).trimmed();
    if (!configured.isEmpty())
        return configured;
    return QDir(appDataDirectory()).filePath(QStringLiteral("calendars"));
}
