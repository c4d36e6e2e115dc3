/*
 * Keeps the sidebar's entries, the selected one and a stack of routes for each. A static table
 * describes the entries, and the Sidebar functions read it and tell which entry owns a route.
 * SidebarNavigation follows the navigator's signals: a request either switches to the owning entry
 * or pushes on the current stack. SidebarModel lists the offered entries for the views and takes
 * its texts from the same functions.
 */
#include "SidebarNavigation.h"

#include "AppLanguage.h"
#include "HotkeyFeature.h"
#include "Navigator.h"

#include <QCoreApplication>
#include <QSet>

namespace {

// One row for each entry. The raw name is the key that views pass back, and an empty section means
// the entry stands outside the titled groups.
struct ItemInfo
{
    const char *raw;
    const char *title;
    const char *symbol;
    const char *section;
    // Empty for entries whose own screen is not a Route, such as home, goals and the tools.
    std::optional<Route::Case> root;
};

const ItemInfo &info(SidebarItem item)
{
    using C = Route::Case;
    // Indexed by the enum value, so the rows must keep the order of SidebarItem. QT_TRANSLATE_NOOP
    // only marks the texts for extraction; title() looks them up at each call, so the table is not
    // tied to the language of its first use.
    static const ItemInfo table[Sidebar::itemCount] = {
        {"home", QT_TRANSLATE_NOOP("Ondrava", "首页"), "sun.max", "", {}},
        {"inbox", QT_TRANSLATE_NOOP("Ondrava", "消息"), "tray", "", {}},
        {"explore", QT_TRANSLATE_NOOP("Ondrava", "探索"), "safari", "", {}},
        {"me", QT_TRANSLATE_NOOP("Ondrava", "我的"), "person.crop.circle", "", {}},
        {"vault", QT_TRANSLATE_NOOP("Ondrava", "档案库"), "doc.text", "卡片", C::vault},
        {"assets", QT_TRANSLATE_NOOP("Ondrava", "数字资产"), "key", "卡片", C::assets},
        {"people", QT_TRANSLATE_NOOP("Ondrava", "亲友"), "person.2", "卡片", C::people},
        {"reminders", QT_TRANSLATE_NOOP("Ondrava", "提醒"), "bell", "卡片", C::reminders},
        {"finance", QT_TRANSLATE_NOOP("Ondrava", "财务"), "yensign.circle", "卡片", C::finance},
        {"repayments", "plan.repayments", "creditcard", "卡片", C::repayments},
        {"mood", QT_TRANSLATE_NOOP("Ondrava", "心情"), "face.smiling", "卡片", C::mood},
        {"health", QT_TRANSLATE_NOOP("Ondrava", "健康"), "heart", "卡片", C::health},
        {"diet", QT_TRANSLATE_NOOP("Ondrava", "饮食"), "fork.knife", "卡片", C::diet},
        {"notes", QT_TRANSLATE_NOOP("Ondrava", "笔记"), "note.text", "卡片", C::notes},
        {"goals", QT_TRANSLATE_NOOP("Ondrava", "目标"), "flag", "卡片", {}},
        {"calendar", QT_TRANSLATE_NOOP("Ondrava", "日历"), "calendar", "工具", {}},
        {"clipboard", QT_TRANSLATE_NOOP("Ondrava", "剪贴板历史"), "doc.on.clipboard", "工具", {}},
        {"formatter", "JSON / YAML", "curlybraces", "工具", {}},
        {"markdown", "Markdown", "text.document", "工具", {}},
        {"calculator", QT_TRANSLATE_NOOP("Ondrava", "计算器"), "plus.forwardslash.minus", "工具", {}},
        {"settings", QT_TRANSLATE_NOOP("Ondrava", "设置"), "gearshape", "", C::settings},
    };
    return table[int(item)];
}

const QSet<SidebarItem> &availableItems()
{
    // The entries whose root screens this role builds; the window offers others as their screens land.
    static const QSet<SidebarItem> items = {SidebarItem::home, SidebarItem::goals};
    return items;
}

} // namespace

namespace Sidebar {

QString rawValue(SidebarItem item)
{
    return QString::fromLatin1(info(item).raw);
}

// A linear search over the table; the match is exact and case-sensitive, and an unknown name gives
// none.
std::optional<SidebarItem> fromRaw(const QString &raw)
{
    for (int i = 0; i < itemCount; ++i) {
        if (raw == QLatin1String(info(SidebarItem(i)).raw))
            return SidebarItem(i);
    }
    return std::nullopt;
}

QString title(SidebarItem item)
{
    // These two titles are product terms and skip the translation lookup.
    if (item == SidebarItem::formatter || item == SidebarItem::markdown)
        return QString::fromUtf8(info(item).title);
    if (item == SidebarItem::repayments) {
        const QString text = localizedText(QStringLiteral("plan.repayments"));
        // Getting the key back means that no text was found for it, and the fixed Chinese title
        // stands in.
        return text == QLatin1String("plan.repayments") ? QStringLiteral("还款") : text;
    }
    return localizedText(QString::fromUtf8(info(item).title));
}

QString symbol(SidebarItem item)
{
    return QString::fromLatin1(info(item).symbol);
}

QString section(SidebarItem item)
{
    return QString::fromUtf8(info(item).section);
}

std::optional<Route> rootRoute(SidebarItem item)
{
    if (const auto root = info(item).root)
        return Route::make(*root);
    return std::nullopt;
}

// Tells go and openRoute which entry to select. It covers detail routes as well as roots: doc
// belongs to the vault, planEdit to the repayments.
SidebarItem owner(const Route &route)
{
    using C = Route::Case;
    switch (route.kind) {
    case C::doc: case C::docFor: case C::vault:
        return SidebarItem::vault;
    case C::assetDetail: case C::assetEdit: case C::assets: case C::assetGraph: case C::assetSecurity:
    case C::assetSettings:
        return SidebarItem::assets;
    case C::person: case C::people:
        return SidebarItem::people;
    case C::reminders:
        return SidebarItem::reminders;
    case C::finance:
        return SidebarItem::finance;
    case C::plan: case C::planNew: case C::planEdit: case C::repayments:
        return SidebarItem::repayments;
    case C::mood:
        return SidebarItem::mood;
    case C::health:
        return SidebarItem::health;
    case C::diet:
        return SidebarItem::diet;
    case C::note: case C::notes:
        return SidebarItem::notes;
    case C::goal:
        return SidebarItem::goals;
    case C::modelProvider: case C::model: case C::data: case C::push: case C::sync: case C::account:
    case C::settings:
        return SidebarItem::settings;
    // Everything not listed lands under "me", the family routes, memories and permissions among
    // them. A new case does so too until it is added above.
    default:
        return SidebarItem::me;
    }
}

// These entries stay in the model whatever setOffered receives.
bool available(SidebarItem item)
{
    return availableItems().contains(item);
}

} // namespace Sidebar

SidebarNavigation::SidebarNavigation(QObject *parent) : QObject(parent) {}

void SidebarNavigation::setSelection(SidebarItem item)
{
    if (m_selection == item)
        return;
    m_selection = item;
    emit selectionChanged();
}

void SidebarNavigation::setPaths(const QHash<SidebarItem, QList<Route>> &paths)
{
    if (m_paths == paths)
        return;
    m_paths = paths;
    emit pathsChanged();
}

// Signals even when the path is unchanged, unlike setPaths.
void SidebarNavigation::setPath(SidebarItem item, const QList<Route> &path)
{
    m_paths[item] = path;
    emit pathsChanged();
}

// The selected entry's stack, bottom first; empty when the entry shows its root. The result
// depends on the selection as well as on the paths.
QVariantList SidebarNavigation::currentPath() const
{
    QVariantList list;
    for (const Route &route : m_paths.value(m_selection))
        list << route.toVariant();
    return list;
}

void SidebarNavigation::setSearching(bool value)
{
    if (m_searching == value)
        return;
    m_searching = value;
    emit searchingChanged();
}

void SidebarNavigation::setInvitingFamily(bool value)
{
    if (m_invitingFamily == value)
        return;
    m_invitingFamily = value;
    emit invitingFamilyChanged();
}

// Replaces the entry's stack rather than adding to it, so opening without a route returns the
// entry to its root.
void SidebarNavigation::open(SidebarItem item, const std::optional<Route> &route)
{
    setSelection(item);
    QList<Route> stack;
    // A root route is shown by the entry itself; stacking it would put the same screen on top of
    // itself. An entry without a root matches no route, so the route is stacked.
    if (route && route != Sidebar::rootRoute(item))
        stack << *route;
    setPath(item, stack);
}

// From home with an empty stack, doc 5 selects the vault with the stack [doc 5]. Person 3 then
// goes on top of it, giving [doc 5, person 3], and the vault stays selected although people owns
// that route.
void SidebarNavigation::go(const Route &route)
{
    // The invitation is a flag for the views to act on, not a screen, so selection and stacks stay
    // as they are.
    if (route.kind == Route::Case::familyInvite) {
        setInvitingFamily(true);
        return;
    }
    const SidebarItem target = Sidebar::owner(route);
    const QList<Route> current = m_paths.value(m_selection);
    // Switches entry only from a root screen. With something already stacked the route is pushed
    // there, so that back returns to where the user was.
    if (target != m_selection && current.isEmpty()) {
        open(target, route);
        return;
    }
    // The root is already on screen. This is the only check for repeats: on a stack that is not
    // empty, the same route can be pushed twice.
    if (current.isEmpty() && Sidebar::rootRoute(m_selection) == route)
        return;
    m_paths[m_selection].append(route);
    emit pathsChanged();
}

void SidebarNavigation::back()
{
    auto it = m_paths.find(m_selection);
    // At the root there is nothing to remove, and only the signal goes out.
    if (it != m_paths.end() && !it->isEmpty())
        it->removeLast();
    emit pathsChanged();
}

// Opens the tab's entry at its root, dropping what was stacked there, even when that entry is
// already selected.
void SidebarNavigation::switchTab(AppTab tab)
{
    switch (tab) {
    case AppTab::chat: // the navigator shows the chat column itself
        return;
    case AppTab::home:
        open(SidebarItem::home);
        return;
    case AppTab::explore:
        open(SidebarItem::explore);
        return;
    case AppTab::inbox:
        open(SidebarItem::inbox);
        return;
    case AppTab::me:
        open(SidebarItem::me);
        return;
    }
}

void SidebarNavigation::attach(Navigator *navigator)
{
    if (!navigator)
        return;
    // UniqueConnection makes a repeated attach to the same navigator harmless; with a second
    // connection, one request would push its route twice. Attaching another navigator does not
    // disconnect the first.
    connect(navigator, &Navigator::goRequested, this, &SidebarNavigation::go, Qt::UniqueConnection);
    connect(navigator, &Navigator::backRequested, this, &SidebarNavigation::back, Qt::UniqueConnection);
    connect(navigator, &Navigator::switchRequested, this, &SidebarNavigation::switchTab, Qt::UniqueConnection);
}

// Unlike go, this always moves to the owning entry and replaces its stack, whatever is stacked on
// the current one. An unknown name does nothing.
void SidebarNavigation::openRoute(const QString &name, qint64 number, const QString &text)
{
    const auto route = Route::named(name, number, text);
    if (!route)
        return;
    // Sent through go, so that it only raises the flag instead of selecting "me".
    if (route->kind == Route::Case::familyInvite) {
        go(*route);
        return;
    }
    open(Sidebar::owner(*route), *route);
}

void SidebarNavigation::openItem(const QString &raw)
{
    if (const auto item = Sidebar::fromRaw(raw))
        open(*item);
}

QString SidebarNavigation::searchHelp() const
{
    const auto feature = HotkeyFeature::byId(QStringLiteral("globalSearch"));
    const auto combo = feature ? feature->combo() : std::nullopt;
    const QString keys = combo ? combo->display() : localizedText(QStringLiteral("未设置"));
    // The shortcut goes in after the translation, so each translated text must keep its %1.
    // Without a shortcut, the text for "not set" takes its place.
    return localizedText(QStringLiteral("搜索档案、亲友、提醒、记忆和对话（Ctrl+K；任何 App 里 %1）")).arg(keys);
}

SidebarModel::SidebarModel(QObject *parent) : QAbstractListModel(parent)
{
    // Starts with the built-in entries only; the others are added through setOffered.
    for (int i = 0; i < Sidebar::itemCount; ++i) {
        if (Sidebar::available(SidebarItem(i)))
            m_items << SidebarItem(i);
    }
}

QStringList SidebarModel::offered() const
{
    QStringList raws;
    for (SidebarItem item : m_items)
        raws << Sidebar::rawValue(item);
    return raws;
}

QString SidebarModel::titleOf(const QString &raw) const
{
    const auto item = Sidebar::fromRaw(raw);
    return item ? Sidebar::title(*item) : QString();
}

// The new list is built in enum order, so the order of the given names does not matter, repeats
// collapse and unknown names are ignored.
void SidebarModel::setOffered(const QStringList &raws)
{
    QList<SidebarItem> items;
    for (int i = 0; i < Sidebar::itemCount; ++i) {
        const auto item = SidebarItem(i);
        if (Sidebar::available(item) || raws.contains(Sidebar::rawValue(item)))
            items << item;
    }
    if (items == m_items)
        return;
    // Rows come and go one by one, so the sidebar keeps the delegates it has already made
    // (the window offers its screens after the sidebar was first laid out). Both lists follow
    // the order of the items.
    for (qsizetype row = m_items.size() - 1; row >= 0; --row) {
        // Going from the last row to the first keeps the rows still to be checked at their
        // positions after a removal.
        if (!items.contains(m_items[row])) {
            beginRemoveRows({}, int(row), int(row));
            m_items.removeAt(row);
            endRemoveRows();
        }
    }
    // What is left is a part of the new list in the same order, so a mismatch can only mean a
    // missing entry. From [home, goals] to [home, inbox, goals], row 1 differs, inbox goes in
    // there, and goals then matches at row 2.
    for (qsizetype row = 0; row < items.size(); ++row) {
        if (row >= m_items.size() || m_items[row] != items[row]) {
            beginInsertRows({}, int(row), int(row));
            m_items.insert(row, items[row]);
            endInsertRows();
        }
    }
    emit offeredChanged();
}

int SidebarModel::rowCount(const QModelIndex &parent) const
{
    // The list is flat, so a row has no children.
    return parent.isValid() ? 0 : int(m_items.size());
}

QVariant SidebarModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_items.size())
        return {};
    const SidebarItem item = m_items[index.row()];
    switch (role) {
    case RawRole:
        return Sidebar::rawValue(item);
    case TitleRole:
        return Sidebar::title(item);
    case SymbolRole:
        return Sidebar::symbol(item);
    case SectionRole: {
        // Settings sits in an untitled section of its own, after the tools.
        const QString section = Sidebar::section(item);
        // The marker is returned untranslated and keeps settings apart from the entries whose
        // section is empty.
        if (item == SidebarItem::settings)
            return QStringLiteral("~");
        return section.isEmpty() ? QString() : localizedText(section);
    }
    case BadgeRole:
        return item == SidebarItem::inbox ? m_badge : 0;
    }
    return {};
}

QHash<int, QByteArray> SidebarModel::roleNames() const
{
    return {{RawRole, "raw"}, {TitleRole, "title"}, {SymbolRole, "symbol"}, {SectionRole, "section"},
            {BadgeRole, "badge"}};
}

// The count is kept even while the inbox is not offered, and its row shows it once added. Only the
// badge role is announced, so the row's other values need no refresh.
void SidebarModel::setInboxBadge(int value)
{
    if (m_badge == value)
        return;
    m_badge = value;
    for (int i = 0; i < m_items.size(); ++i) {
        if (m_items[i] == SidebarItem::inbox)
            emit dataChanged(index(i), index(i), {BadgeRole});
    }
}
