/*
 * Feeds the tray panel with today's briefing headline and one flat list of rows: up to three
 * briefing items, up to three upcoming entries, then the tools. rows() builds that list anew at
 * each call, and items(), the selection and activation all go through it, so an index means a
 * place in the list as it is at that moment. Each row carries its own action, which closes the
 * panel before anything else. The day is handed in at construction, and the briefing and upcoming
 * rows are chosen by it.
 */
#include "MenuBarContent.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "HomeScreenModel.h"
#include "Navigator.h"

MenuBarContent::MenuBarContent(DataStore *store, Navigator *navigator, MenuBarEnvironment environment,
                               const Day &today, QObject *parent)
    : QObject(parent), m_store(store), m_nav(navigator), m_env(std::move(environment)), m_today(today)
{
    // Listens to every save, as the rows draw on briefings, documents, people, reminders and
    // profile values alike.
    if (m_store)
        connect(m_store, &DataStore::didSave, this, &MenuBarContent::refresh);
}

QString MenuBarContent::todayText() const
{
    return m_today.shortText(currentLanguage());
}

QString MenuBarContent::briefingHeadline() const
{
    if (!m_store)
        return {};
    for (const auto &record : m_store->all<BriefingRecord>()) {
        if (record->date() == m_today.dayNumber()) {
            // The first record of the day decides: when its content cannot be decoded the headline
            // is empty, and no later record is tried.
            const auto brief = decodeBriefing(record->content());
            return brief ? brief->first : QString();
        }
    }
    return {};
}

QList<MenuBarContent::Row> MenuBarContent::rows() const
{
    QList<Row> list;
    if (!m_store)
        return list;
    // The row actions capture copies of the hooks and a guarded navigator, never this object, so a
    // row already handed out still works after the content has been replaced.
    QPointer<Navigator> nav = m_nav;
    const MenuBarEnvironment env = m_env;
    auto lead = [env] {
        // Closing comes first, because hiding the panel can hand the focus to an earlier window;
        // done last, it could take the focus from the main window.
        if (env.close)
            env.close();
        if (env.showMainWindow)
            env.showMainWindow();
    };
    for (const auto &record : m_store->all<BriefingRecord>()) {
        if (record->date() != m_today.dayNumber())
            continue;
        if (const auto brief = decodeBriefing(record->content())) {
            for (qsizetype i = 0; i < brief->second.size() && i < 3; ++i) {
                // Each item needs at least three strings: the title, the line below it and the
                // prompt that opens the chat.
                const QStringList item = brief->second[i];
                list.append({QStringLiteral("briefing-%1").arg(i), QStringLiteral("briefing"),
                             QStringLiteral("circle.fill"), item[0], item[1], {}, [lead, nav, item] {
                                 lead();
                                 if (nav)
                                     nav->openChat(item[2], false);
                             }});
            }
        }
        break;
    }
    UpcomingInput input;
    input.today = m_today;
    input.docs = m_store->all<Document>();
    input.people = m_store->all<Person>();
    input.reminders = m_store->openReminders();
    input.selfPersonId = m_env.selfPersonId ? m_env.selfPersonId() : std::nullopt;
    input.ownBirthday = selfBirthday(m_store->profileValues());
    if (m_env.planRows)
        input.planRows = m_env.planRows(m_today);
    const auto upcoming = upcomingList(input);
    for (qsizetype i = 0; i < upcoming.size() && i < 3; ++i) {
        const Upcoming row = upcoming[i];
        // Reminders, and any kind not named here, get the bell.
        const QString icon = row.kind == QLatin1String("birthday") ? QStringLiteral("gift")
            : row.kind == QLatin1String("document")                ? QStringLiteral("doc.text")
            : row.kind == QLatin1String("plan")                    ? QStringLiteral("creditcard")
                                                                   : QStringLiteral("bell");
        // The same day label as the home screen: a long-expired paper is never "today".
        list.append({QStringLiteral("upcoming-") + row.id, QStringLiteral("upcoming"), icon, row.title, row.sub,
                     upcomingDayLabel(row), [lead, nav, row] {
                         lead();
                         if (nav)
                             nav->openInChat(row.kind, row.refId, row.title, {}, {}, QStringLiteral("菜单栏"));
                     }});
    }
    if (m_env.tools) {
        for (const MenuBarTool &tool : m_env.tools()) {
            if (tool.id == QLatin1String("menuBar"))
                continue;
            // Being switched off wins over the key combination: a disabled tool with a combination
            // still reads 已关闭. Its row stays in the list and keeps its action.
            const QString trailing = !tool.enabled ? localizedText(QStringLiteral("已关闭"))
                : tool.combo.isEmpty()             ? localizedText(QStringLiteral("未设置"))
                                                   : tool.combo;
            // Unlike the rows above, a tool row does not bring up the main window; it only closes
            // the panel and runs the tool.
            auto close = m_env.close;
            auto action = tool.action;
            list.append({QStringLiteral("menubar-") + tool.id, QStringLiteral("features"), tool.icon, tool.title, {},
                         trailing, [close, action] {
                             if (close)
                                 close();
                             if (action)
                                 action();
                         }});
        }
    }
    return list;
}

QVariantList MenuBarContent::items() const
{
    QVariantList list;
    for (const Row &row : rows())
        list << QVariantMap{{"id", row.id}, {"section", row.section}, {"icon", row.icon}, {"title", row.title},
                            {"sub", row.sub}, {"trailing", row.trailing}};
    return list;
}

void MenuBarContent::moveSelection(int delta)
{
    const int count = int(rows().size());
    if (count < 1)
        return;
    // With no selection, a positive step picks the first row and any other step the last.
    // Otherwise it wraps: of 5 rows, 4 plus 1 gives 0, and 0 minus 1 gives (-1 + 5) % 5 = 4. The
    // added count is needed because % keeps the minus sign in C++.
    const int next = m_selection < 0 ? (delta >= 1 ? 0 : count - 1) : ((m_selection + delta) % count + count) % count;
    if (next != m_selection) {
        m_selection = next;
        emit selectionChanged();
    }
}

bool MenuBarContent::activateSelection()
{
    const auto list = rows();
    // The list may have shrunk since the row was selected; an index past its end runs nothing.
    if (m_selection < 0 || m_selection >= list.size())
        return false;
    // The local list keeps the action alive while it runs, and no member is touched afterwards,
    // since the action may close the panel.
    list[m_selection].action();
    return true;
}

void MenuBarContent::activate(int index)
{
    const auto list = rows();
    if (index >= 0 && index < list.size())
        list[index].action();
}

void MenuBarContent::openMain()
{
    if (m_env.close)
        m_env.close();
    if (m_env.showMainWindow)
        m_env.showMainWindow();
}

void MenuBarContent::openSettings()
{
    // The panel is closed and the main window shown before the settings are asked for.
    openMain();
    if (m_env.openSettings)
        m_env.openSettings();
}

void MenuBarContent::quit()
{
    if (m_env.quit)
        m_env.quit();
}
