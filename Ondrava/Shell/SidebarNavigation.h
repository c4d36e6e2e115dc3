#pragma once

#include "Route.h"

#include <QAbstractListModel>
#include <QHash>
#include <QObject>
#include <QtQml/qqmlregistration.h>
#include <QStringList>
#include <QVariantList>

#include <optional>

class Navigator;

// The 21 entries of the main window's sidebar, in display order.
enum class SidebarItem {
    home, inbox, explore, me, vault, assets, people, reminders, finance, repayments, mood, health, diet, notes,
    goals, calendar, clipboard, formatter, markdown, calculator, settings
};
inline size_t qHash(SidebarItem item, size_t seed = 0) noexcept { return ::qHash(int(item), seed); }

namespace Sidebar {
constexpr int itemCount = 21;
QString rawValue(SidebarItem item);
std::optional<SidebarItem> fromRaw(const QString &raw);
QString title(SidebarItem item);
QString symbol(SidebarItem item);
// "" for the untitled sections, else "卡片" or "工具" (untranslated keys).
QString section(SidebarItem item);
std::optional<Route> rootRoute(SidebarItem item);
SidebarItem owner(const Route &route);
// Whether the window was built with the entry's screen; the others stay out of the sidebar.
bool available(SidebarItem item);
} // namespace Sidebar

// The sidebar state: the selected entry, one route stack per entry and the flags of the
// window's sheets. Takes over the navigator's go, back and tab switch.
class SidebarNavigation : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString selection READ selectionRaw NOTIFY selectionChanged)
    Q_PROPERTY(QVariantList currentPath READ currentPath NOTIFY pathsChanged)
    Q_PROPERTY(bool searching READ searching WRITE setSearching NOTIFY searchingChanged)
    Q_PROPERTY(bool invitingFamily READ invitingFamily WRITE setInvitingFamily NOTIFY invitingFamilyChanged)

public:
    explicit SidebarNavigation(QObject *parent = nullptr);

    SidebarItem selection() const { return m_selection; }
    QString selectionRaw() const { return Sidebar::rawValue(m_selection); }
    void setSelection(SidebarItem item);
    const QHash<SidebarItem, QList<Route>> &paths() const { return m_paths; }
    void setPaths(const QHash<SidebarItem, QList<Route>> &paths);
    QList<Route> path(SidebarItem item) const { return m_paths.value(item); }
    void setPath(SidebarItem item, const QList<Route> &path);
    QVariantList currentPath() const;
    bool searching() const { return m_searching; }
    void setSearching(bool value);
    bool invitingFamily() const { return m_invitingFamily; }
    void setInvitingFamily(bool value);

    void open(SidebarItem item, const std::optional<Route> &route = std::nullopt);
    void go(const Route &route);
    void back();
    // Shows the entry of a tab other than the chat.
    void switchTab(AppTab tab);
    void attach(Navigator *navigator);

    Q_INVOKABLE void openItem(const QString &raw);
    // Shows the route under the entry it belongs to (a document under 档案库), whatever entry
    // is selected: what the chat opens is not a step of the screen beside it.
    Q_INVOKABLE void openRoute(const QString &name, qint64 number = 0, const QString &text = QString());
    Q_INVOKABLE void goBack() { back(); }
    // The search button's help, naming the global search hotkey or "未设置".
    Q_INVOKABLE QString searchHelp() const;

signals:
    void selectionChanged();
    void pathsChanged();
    void searchingChanged();
    void invitingFamilyChanged();

private:
    SidebarItem m_selection = SidebarItem::home;
    QHash<SidebarItem, QList<Route>> m_paths;
    bool m_searching = false;
    bool m_invitingFamily = false;
};

// The sidebar rows the window shows, in sections; the inbox row carries the badge.
class SidebarModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    // Raw values of the entries shown: this role's own and those the window has screens for.
    Q_PROPERTY(QStringList offered READ offered WRITE setOffered NOTIFY offeredChanged)
public:
    enum Role { RawRole = Qt::UserRole + 1, TitleRole, SymbolRole, SectionRole, BadgeRole };
    explicit SidebarModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

    int inboxBadge() const { return m_badge; }
    void setInboxBadge(int value);
    QStringList offered() const;
    // Adds the entries of these raw values to the always offered ones, in sidebar order.
    void setOffered(const QStringList &raws);
    Q_INVOKABLE QString titleOf(const QString &raw) const;

signals:
    void offeredChanged();

private:
    QList<SidebarItem> m_items;
    int m_badge = 0;
};
