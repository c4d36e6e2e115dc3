/*
 * Builds the tray's rows from the store and the supplied callbacks, and runs the action of the row
 * that is picked. Nothing is cached: rows() is computed anew for items(), moving the selection and
 * activation, and the changed signal tells bindings to read again. The selection is an index into
 * that list, so it is checked against the current rows before use. Actions close the panel before
 * they open anything else. The day is fixed at construction, and a new day needs a new object.
 */
#include "TrayDashboardContent.h"

#include "AppLanguage.h"
#include "CalendarLabels.h"
#include "HolidayStore.h"
#include "Briefing.h"
#include "BriefingRecord.h"
#include "DataStore.h"
#include "Document.h"
#include "Person.h"
#include "PlanRecord.h"
#include "ProfileEntry.h"
#include "Reminder.h"
#include "KitText.h"
#include "Navigator.h"
#include "PlaceholderText.h"

TrayDashboardContent::TrayDashboardContent(DataStore *store, Navigator *navigator, TrayDashboardDeps deps,
                               const Day &today, QObject *parent)
    : QObject(parent), m_store(store), m_nav(navigator), m_deps(std::move(deps)), m_today(today)
{
    // Saves of these models and a new holiday index only emit changed; the getters then read the
    // current data.
    if (m_store)
        // The brief and what is coming up (reminders, expiries, birthdays, plan dues).
        m_store->onSavesOf(DataStore::modelNames<BriefingRecord, Reminder, Document, Person, ProfileEntry, PlanRecord,
                                                 PlanEntryRecord>(),
                           this, [this] { refresh(); });
    if (m_deps.holidays)
        connect(m_deps.holidays, &HolidayStore::indexChanged, this, &TrayDashboardContent::refresh);
}

// Constant for the life of the object. TrayPanelController compares it with the text for the
// current day to decide whether this object can be reused.
QString TrayDashboardContent::todayText() const
{
    return m_today.shortText(currentLanguage());
}

QString TrayDashboardContent::lunarText() const
{
    return lunarLine(m_today);
}

QString TrayDashboardContent::holidayKind() const
{
    // A missing store and a day without an entry both end as nullopt, which gives the empty kind
    // of an ordinary day.
    const auto entry = m_deps.holidays ? m_deps.holidays->index().entry(m_today) : std::nullopt;
    return !entry ? QString() : entry->isOff() ? QStringLiteral("off") : QStringLiteral("work");
}

QString TrayDashboardContent::holidayText() const
{
    const auto entry = m_deps.holidays ? m_deps.holidays->index().entry(m_today) : std::nullopt;
    if (!entry)
        return {};
    if (!entry->isOff())
        return localizedText(u"调休上班"_qs);
    return fillPlaceholders(localizedText(u"%@放假"_qs), {entry->name});
}

// Returns the content of the first record whose date equals today's day number, or nullopt without
// a store or a match. The text is still undecoded, so callers must also handle a failed decode.
std::optional<QString> TrayDashboardContent::briefingContent() const
{
    if (!m_store)
        return std::nullopt;
    for (const auto &record : m_store->all<BriefingRecord>()) {
        if (record->date() == m_today.dayNumber())
            return record->content();
    }
    return std::nullopt;
}

// A record that can't be decoded counts as no briefing, in line with rows(), which then adds no
// briefing items.
bool TrayDashboardContent::hasBriefing() const
{
    const auto content = briefingContent();
    return content && Briefing::decode(*content).has_value();
}

QString TrayDashboardContent::briefingHeadline() const
{
    const auto content = briefingContent();
    const auto brief = content ? Briefing::decode(*content) : std::nullopt;
    return brief ? brief->headline : QString();
}

QList<TrayDashboardContent::Row> TrayDashboardContent::rows() const
{
    QList<Row> list;
    if (!m_store)
        return list;
    // The actions hold a guarded pointer and copies of the callbacks instead of this object, so
    // they can run after a refresh or after the navigator is gone.
    QPointer<Navigator> nav = m_nav;
    const TrayDashboardDeps env = m_deps;
    // Shared first step of the briefing and upcoming actions. The panel closes without restoring
    // focus because the main window is shown next.
    auto lead = [env] {
        if (env.close)
            env.close(false);
        env.windows->showMainWindow();
    };
    if (const auto content = briefingContent()) {
        if (const auto brief = Briefing::decode(*content)) {
            // At most three items are shown, with the ids briefing-0 to briefing-2.
            for (qsizetype i = 0; i < brief->items.size() && i < 3; ++i) {
                const Briefing::Item item = brief->items.at(i);
                list.append({QStringLiteral("briefing-%1").arg(i), QStringLiteral("briefing"),
                             QStringLiteral("circle.fill"), item.title, item.detail, {}, [lead, nav, item] {
                                 lead();
                                 if (nav)
                                     nav->openChat(item.prompt, false);
                             }});
            }
        }
    }
    const auto upcoming = upcomingHead(*m_store, m_today, m_deps.selfPerson->id(), m_deps.planRows, 3).rows;
    for (qsizetype i = 0; i < upcoming.size(); ++i) {
        // Copied because the action outlives this loop and its list.
        const Upcoming row = upcoming[i];
        // A kind not named here falls back to the bell.
        const QString icon = row.kind == QLatin1String("birthday") ? QStringLiteral("gift")
            : row.kind == QLatin1String("document")                ? QStringLiteral("doc.text")
            : row.kind == QLatin1String("plan")                    ? QStringLiteral("creditcard")
                                                                   : QStringLiteral("bell");
        // The same day label as the home screen: a long-expired paper is never "today".
        list.append({QStringLiteral("upcoming-") + row.id, QStringLiteral("upcoming"), icon, row.title, row.sub,
                     upcomingDayLabel(row), [lead, nav, row] {
                         lead();
                         if (nav)
                             nav->openInChat(row.kind, row.refId, row.title, {}, {}, QStringLiteral("托盘"));
                     }});
    }
    if (m_deps.tools) {
        // The callback is asked on each build, so the hotkey texts are as current as the last read
        // of the rows.
        for (const TrayTool &tool : m_deps.tools()) {
            if (tool.id == QLatin1String("menuBar"))
                continue;
            // Being switched off wins over the hotkey: a disabled tool shows 已关闭 even if it has a
            // combo, and 未设置 appears only for an enabled tool without one.
            const QString trailing = !tool.enabled ? localizedText(QStringLiteral("已关闭"))
                : tool.combo.isEmpty()             ? localizedText(QStringLiteral("未设置"))
                                                   : tool.combo;
            // Unlike the rows above, a tool closes the panel and runs without bringing up the main
            // window.
            auto close = m_deps.close;
            auto action = tool.action;
            list.append({QStringLiteral("menubar-") + tool.id, QStringLiteral("features"), tool.icon, tool.title, {},
                         trailing, [close, action] {
                             if (close)
                                 close(false);
                             if (action)
                                 action();
                         }});
        }
    }
    return list;
}

// Hands the rows to QML without their actions. The order is that of rows(), so a position in this
// list is the index activate() expects.
QVariantList TrayDashboardContent::items() const
{
    QVariantList list;
    for (const Row &row : rows())
        list << QVariantMap{{"id", row.id}, {"section", row.section}, {"icon", row.icon}, {"title", row.title},
                            {"sub", row.sub}, {"trailing", row.trailing}};
    return list;
}

void TrayDashboardContent::moveSelection(int delta)
{
    const int count = int(rows().size());
    if (count < 1)
        return;
    // With nothing selected, a positive delta picks the first row and any other the last.
    // Otherwise the index wraps: with 5 rows, going from 0 by -1 gives (-1 % 5 + 5) % 5 = 4.
    // Adding count is needed because % keeps the negative sign in C++. An index left too high by a
    // shrunken list also comes back into range.
    const int next = m_selection < 0 ? (delta >= 1 ? 0 : count - 1) : ((m_selection + delta) % count + count) % count;
    if (next != m_selection) {
        m_selection = next;
        emit selectionChanged();
    }
}

// The list may have shrunk since the row was selected, hence the upper bound check. The local list
// keeps the action alive while it runs, even if that action causes a refresh.
bool TrayDashboardContent::activateSelection()
{
    const auto list = rows();
    if (m_selection < 0 || m_selection >= list.size())
        return false;
    list[m_selection].action();
    return true;
}

// Runs a row by position without changing the selection; an index out of range does nothing.
void TrayDashboardContent::activate(int index)
{
    const auto list = rows();
    if (index >= 0 && index < list.size())
        list[index].action();
}

void TrayDashboardContent::openMain()
{
    if (m_deps.close)
        m_deps.close(false);
    m_deps.windows->showMainWindow();
}

void TrayDashboardContent::openSettings()
{
    // The panel is closed and the main window shown before the settings callback runs.
    openMain();
    if (m_deps.openSettings)
        m_deps.openSettings();
}

void TrayDashboardContent::quit()
{
    if (m_deps.quit)
        m_deps.quit();
}

void TrayDashboardContent::escape()
{
    if (m_deps.close)
        m_deps.close(true);
}

// The selection signal is sent only if there was a selection, but changed is sent each time:
// hotkey edits have no connection to this object, so their texts are re-read here.
void TrayDashboardContent::appeared()
{
    if (m_selection != -1) {
        m_selection = -1;
        emit selectionChanged();
    }
    emit changed();
}

QString TrayDashboardContent::sectionTitle(const QString &section)
{
    if (section == QLatin1String("briefing"))
        return localizedText(QStringLiteral("今日简报"));
    if (section == QLatin1String("upcoming"))
        return localizedText(QStringLiteral("即将到来"));
    // Any other section name gets the title of the tools section.
    return localizedText(QStringLiteral("快捷功能"));
}
