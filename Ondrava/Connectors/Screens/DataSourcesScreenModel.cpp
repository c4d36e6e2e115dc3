/*
 * Shows the calendar switch and moves it through consent and folder access. Turning on goes from
 * toggleCalendar() to decide() when no consent is stored, then to requestAccess(), which stores
 * the setting once access is granted; turning off skips both steps. The stored setting, the
 * reader's status and the local denied flag together decide what the page shows, and one changed()
 * signal makes it read its properties again.
 */
#include "DataSourcesScreenModel.h"

#include "CalendarReader.h"
#include "DataSources.h"
#include "FolderAccess.h"

#include <QCoreApplication>
#include <QCoro/QCoroTask>
#include <QGuiApplication>

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("Ondrava", source);
}

} // namespace

DataSourcesScreenModel::DataSourcesScreenModel(DataSources *sources, CalendarReader *reader,
                                               std::function<bool(const QString &path)> statementImport, QObject *parent)
    : QObject(parent)
    , m_sources(sources)
    , m_reader(reader)
    , m_statementImport(std::move(statementImport))
{
    if (sources)
        connect(sources, &DataSources::calendarReadChanged, this, &DataSourcesScreenModel::changed);
    if (reader)
        connect(reader, &CalendarReader::statusChanged, this, &DataSourcesScreenModel::changed);
    connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState state) {
        if (state == Qt::ApplicationActive)
            applicationActivated();
    });
}

bool DataSourcesScreenModel::calendarOn() const
{
    // Both the setting and the folder grant count: reading on with the grant lost shows as off,
    // and showsPermissionRow() then returns true.
    return m_sources && m_reader && m_sources->calendarRead() && m_reader->status() == FolderAccess::granted;
}

QString DataSourcesScreenModel::calendarSubtitle() const
{
    return calendarOn() ? text("今天起 3 天的日程会提供给岚朵") : text("让岚朵知道你接下来的安排");
}

bool DataSourcesScreenModel::showsPermissionRow() const
{
    return m_calendarDenied || (m_sources && m_sources->calendarRead() && !calendarOn());
}

QStringList DataSourcesScreenModel::calendarNotes() const
{
    return {text("读取你选的日历文件夹里的日程"), text("只读取，不会修改日历"),
            text("只在对话需要时读取，不保存、不同步"),
            text("日程的标题、时间和地点会发给你选择的模型服务")};
}

QString DataSourcesScreenModel::folder() const
{
    return m_reader ? m_reader->folder() : QString();
}

QString DataSourcesScreenModel::ownAddress() const
{
    return m_reader ? m_reader->ownAddress() : QString();
}

void DataSourcesScreenModel::setOwnAddress(const QString &text)
{
    if (!m_reader || text.trimmed() == ownAddress())
        return;
    m_reader->setOwnAddress(text);
    emit changed();
}

void DataSourcesScreenModel::appear()
{
    const int days = m_sources ? m_sources->importedHealthDays() : 0;
    if (days == m_days)
        return;
    m_days = days;
    emit changed();
}

void DataSourcesScreenModel::toggleCalendar(bool on)
{
    if (!m_sources)
        return;
    if (!on) {
        m_sources->setCalendarRead(false);
        emit changed();
        return;
    }
    // Events go to the model service: the user agrees once before reading is first switched on.
    if (!m_sources->calendarConsent()) {
        // The setting is not touched here; decide(true) carries on from this point.
        m_consenting = true;
        emit changed();
        return;
    }
    requestAccess();
}

void DataSourcesScreenModel::decide(bool accept)
{
    m_consenting = false;
    emit changed();
    if (!accept || !m_sources)
        return;
    m_sources->setCalendarConsent(true);
    requestAccess();
}

void DataSourcesScreenModel::openPermission()
{
    requestAccess();
}

void DataSourcesScreenModel::requestAccess()
{
    if (!m_reader)
        return;
    [](QPointer<DataSourcesScreenModel> self, QPointer<CalendarReader> reader) -> QCoro::Task<void> {
        // The request can suspend here, and the page or the sources may be destroyed before it
        // resumes, so both are tested again before use.
        const bool granted = reader && co_await reader->requestAccess();
        if (!self || !self->m_sources)
            co_return;
        // openPermission() arrives here without the consent step, so consent is tested again: a
        // grant alone does not switch reading on.
        if (granted && self->m_sources->calendarConsent())
            self->m_sources->setCalendarRead(true);
        self->m_calendarDenied = !granted;
        emit self->changed();
    }(this, m_reader);
}

void DataSourcesScreenModel::applicationActivated()
{
    if (!m_reader || !m_sources)
        return;
    m_reader->refreshStatus();
    const int status = m_reader->status();
    // Undecided access is not a denial. With reading off the flag is cleared, so a refusal noted
    // by requestAccess() while reading was off lasts until the next activation.
    m_calendarDenied = m_sources->calendarRead() && status != FolderAccess::granted && status != FolderAccess::notDetermined;
    emit changed();
}

bool DataSourcesScreenModel::importBill(const QUrl &file)
{
    // An empty std::function throws when called, so it is tested first.
    if (!m_statementImport || !file.isLocalFile())
        return false;
    return m_statementImport(file.toLocalFile());
}
