/*
 * Presents the entries of a clipboard store as list rows with a search text and one selected
 * index. A change in the store or the query runs rebuild, which filters the store's items into
 * m_shown and resets the model; the rows, the preview and the selection all refer to that copy.
 * Pinning and pasting go the other way: the entry is looked up by id and handed to the store,
 * whose itemsChanged signal brings the new order back. Because the selection is a plain index,
 * those two then search for the row the entry moved to.
 */
#include "ClipboardViewModel.h"

#include "AppLanguage.h"
#include "LauncherSearch.h"
#include "RelativeDate.h"
#include "TextCut.h"

#include <QUrl>

namespace {

QString localText(const char *text)
{
    return localizedText(QString::fromUtf8(text));
}

} // namespace

ClipboardViewModel::ClipboardViewModel(QObject *parent) : QAbstractListModel(parent) {}

QHash<int, QByteArray> ClipboardViewModel::roleNames() const
{
    // Delegates bind to these strings by name, so renaming one breaks the QML that reads it.
    return {{IdRole, "itemId"},      {KindRole, "kind"},     {SymbolRole, "symbol"},
            {PreviewRole, "preview"}, {PinnedRole, "pinned"}, {DateTextRole, "dateText"}};
}

QVariant ClipboardViewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= count())
        return {};
    const ClipItem &item = m_shown.at(index.row());
    switch (role) {
    case IdRole:
        return item.id;
    case KindRole:
        return ClipItem::kindValue(item.kind);
    case SymbolRole:
        return kindSymbol(item.kind);
    case PreviewRole:
        return ClipItem::preview(item);
    case PinnedRole:
        return item.pinned;
    case DateTextRole:
        // Worked out against the clock at each read, so the same entry gives a different text
        // later on.
        return relativeText(item.date, QDateTime::currentDateTimeUtc(), currentLanguage());
    default:
        return {};
    }
}

void ClipboardViewModel::setStore(ClipboardStore *store)
{
    if (store == m_store)
        return;
    // The old store may live on for other views; without this its changes would still rebuild this
    // list.
    if (m_store)
        disconnect(m_store, nullptr, this, nullptr);
    m_store = store;
    if (m_store) {
        connect(m_store, &ClipboardStore::itemsChanged, this, &ClipboardViewModel::rebuild);
        // Pausing changes no entry, but emptyText depends on it and is notified through
        // listChanged.
        connect(m_store, &ClipboardStore::enabledChanged, this, &ClipboardViewModel::listChanged);
    }
    emit storeChanged();
    rebuild();
}

void ClipboardViewModel::setQuery(const QString &value)
{
    if (value == m_query)
        return;
    m_query = value;
    emit queryChanged();
    // The rows are replaced before the selection returns to the top, so index 0 already means the
    // first match. If it was 0 before, setSelected does nothing and the previewChanged from
    // rebuild is what refreshes the preview.
    rebuild();
    setSelected(0);
}

// Stores the index unchecked; readers go through hasPreview, which tests it against the current
// row count.
void ClipboardViewModel::setSelected(int value)
{
    if (value == m_selected)
        return;
    m_selected = value;
    emit selectedChanged();
    emit previewChanged();
}

const SearchKeys &ClipboardViewModel::keysFor(const ClipItem &item)
{
    // The search keys are cached per entry id together with the shortened preview they were built
    // from. A different preview under the same id replaces them, so typing a query does not
    // recompute keys for unchanged entries. The returned reference points into the hash and should
    // be used before the next call, which may insert.
    const QString name = leadingCharacters(ClipItem::preview(item), searchKeyLength);
    auto found = m_keys.find(item.id);
    if (found == m_keys.end() || found->first != name)
        found = m_keys.insert(item.id, {name, SearchKeys(name, {})});
    return found->second;
}

QList<ClipItem> ClipboardViewModel::filtered(const QList<ClipItem> &items, const QString &query)
{
    // Two passes put pinned entries first while both groups keep the store's order.
    QList<ClipItem> list;
    for (const ClipItem &item : items) {
        if (item.pinned)
            list << item;
    }
    for (const ClipItem &item : items) {
        if (!item.pinned)
            list << item;
    }
    const QString q = query.trimmed();
    if (q.isEmpty())
        return list;
    const auto prepared = LauncherSearch::prepare(q);
    QList<ClipItem> kept;
    for (const ClipItem &item : list) {
        // The plain comparison covers the whole text, while the key match sees just the first
        // searchKeyLength characters of the preview. A word at position 300 is therefore found
        // when typed literally, but not by its initials.
        if (item.text.contains(q, Qt::CaseInsensitive) ||
            item.sourceApp.value_or(QString()).contains(q, Qt::CaseInsensitive) ||
            LauncherSearch::match(prepared, keysFor(item)))
            kept << item;
    }
    return kept;
}

void ClipboardViewModel::rebuild()
{
    beginResetModel();
    m_shown = m_store ? filtered(m_store->items(), m_query) : QList<ClipItem>();
    endResetModel();
    emit listChanged();
    // Emitted even though m_selected keeps its value, because the same index may now stand for
    // another entry or lie past the end.
    emit previewChanged();
}

QString ClipboardViewModel::emptyText() const
{
    // Paused recording takes precedence over a search without matches.
    if (m_store && !m_store->enabled())
        return localText("已暂停记录");
    if (!m_query.isEmpty())
        return localText("没有找到「%1」").arg(m_query);
    return localText("复制点东西试试。记录只保存在这台电脑，7 天后自动删除。");
}

QVariantMap ClipboardViewModel::preview() const
{
    if (!hasPreview())
        return {};
    const ClipItem &item = m_shown.at(m_selected);
    QVariantMap map;
    map.insert(QStringLiteral("id"), item.id);
    map.insert(QStringLiteral("kind"), ClipItem::kindValue(item.kind));
    map.insert(QStringLiteral("text"), item.text);
    map.insert(QStringLiteral("pinned"), item.pinned);
    // Stays an empty string when the store gives no valid image path, so the key is present for
    // entries of every kind.
    QString image;
    if (m_store) {
        if (const auto path = m_store->imagePath(item))
            image = QUrl::fromLocalFile(*path).toString();
    }
    map.insert(QStringLiteral("image"), image);
    QStringList info;
    if (item.sourceApp)
        info << *item.sourceApp;
    info << monthDayTimeText(item.date, currentLanguage());
    map.insert(QStringLiteral("info"), info.join(QStringLiteral(" · ")));
    map.insert(QStringLiteral("canAsk"), item.kind != ClipItem::Kind::image);
    map.insert(QStringLiteral("canExclude"),
               item.sourceBundle.has_value() && !ClipboardStore::passwordManagers().contains(*item.sourceBundle));
    return map;
}

void ClipboardViewModel::moveDown()
{
    // The inner max keeps the target at 0 for an empty list. With 3 rows and row 2 selected,
    // min(3, 2) stays at 2.
    setSelected(std::min(m_selected + 1, std::max(count() - 1, 0)));
}

void ClipboardViewModel::moveUp()
{
    setSelected(std::max(m_selected - 1, 0));
}

bool ClipboardViewModel::togglePinSelected()
{
    if (!hasPreview() || !m_store)
        return false;
    togglePin(m_shown.at(m_selected).id);
    return true;
}

bool ClipboardViewModel::deleteSelected()
{
    // With search text present, Backspace has to remain an edit of that text, so the key is
    // refused before any entry is touched.
    if (!m_query.isEmpty() || !hasPreview() || !m_store)
        return false;
    m_store->remove(m_shown.at(m_selected));
    return true;
}

void ClipboardViewModel::pasteSelected(bool handBack)
{
    if (hasPreview())
        paste(m_shown.at(m_selected).id, handBack);
}

void ClipboardViewModel::paste(const QString &id, bool handBack)
{
    if (!m_store)
        return;
    if (const auto item = m_store->item(id)) {
        // The returned task is not awaited: follow runs as soon as the coroutine first suspends or
        // ends, not after the keystroke was sent.
        m_store->paste(*item, handBack);
        // The entry went to the top of its group: the preview stays with it.
        follow(id);
    }
}

void ClipboardViewModel::togglePin(const QString &id)
{
    if (!m_store)
        return;
    if (const auto item = m_store->item(id)) {
        m_store->togglePin(*item);
        follow(id);
    }
}

// Leaves the selection alone when the id is not in the shown list, for instance because the query
// filters it out.
void ClipboardViewModel::follow(const QString &id)
{
    for (int row = 0; row < count(); ++row) {
        if (m_shown.at(row).id == id) {
            setSelected(row);
            return;
        }
    }
}

void ClipboardViewModel::clear()
{
    if (m_store)
        m_store->clear();
}

QString ClipboardViewModel::askPrompt(const QString &id) const
{
    const auto item = m_store ? m_store->item(id) : std::nullopt;
    if (!item)
        return {};
    return localText("看看这段内容：\n%1").arg(leadingCharacters(item->text, promptLength));
}

void ClipboardViewModel::askAssistant(const QString &id)
{
    const QString prompt = askPrompt(id);
    if (!m_store)
        return;
    // The window is shown even if the entry has gone meanwhile; a chat is opened just for a
    // non-empty prompt.
    m_store->windows().showMainWindow();
    if (!prompt.isEmpty())
        m_store->windows().openChat(prompt);
}

void ClipboardViewModel::excludeSource(const QString &id)
{
    if (!m_store)
        return;
    const auto item = m_store->item(id);
    if (!item || !item->sourceBundle)
        return;
    // The store takes the complete set, so the source is added to a copy of the current one;
    // adding a source twice changes nothing.
    QSet<QString> excluded = m_store->excluded();
    excluded.insert(*item->sourceBundle);
    m_store->setExcluded(excluded);
}

QString ClipboardViewModel::kindSymbol(ClipItem::Kind kind)
{
    switch (kind) {
    case ClipItem::Kind::text:
        return QStringLiteral("text.alignleft");
    case ClipItem::Kind::link:
        return QStringLiteral("link");
    case ClipItem::Kind::image:
        return QStringLiteral("photo");
    case ClipItem::Kind::files:
        return QStringLiteral("doc");
    }
    return {};
}

QString ClipboardViewModel::relativeText(const QDateTime &date, const QDateTime &now, const QString &language)
{
    const bool en = language == QLatin1String("en");
    // Counts elapsed seconds, not calendar days: 47 hours give 172800 - 3600 = 169200 s, one full
    // day, hence "yesterday". A date in the future gives a negative number and reads as "now".
    const qint64 seconds = date.secsTo(now);
    auto unit = [en](qint64 n, const char *one, const char *many, const char *zh) {
        return en ? QStringLiteral("%1 %2 ago").arg(n).arg(QLatin1String(n == 1 ? one : many))
                  : QStringLiteral("%1%2前").arg(n).arg(QString::fromUtf8(zh));
    };
    if (seconds < 60)
        return en ? QStringLiteral("now") : QStringLiteral("现在");
    if (seconds < 3600)
        return unit(seconds / 60, "minute", "minutes", "分钟");
    if (seconds < 86400)
        return unit(seconds / 3600, "hour", "hours", "小时");
    const qint64 days = seconds / 86400;
    if (days == 1)
        return en ? QStringLiteral("yesterday") : QStringLiteral("昨天");
    if (days < 7)
        return unit(days, "day", "days", "天");
    if (days < 14)
        return en ? QStringLiteral("last week") : QStringLiteral("上周");
    // Division drops the remainder, so 20 days read as 2 weeks. At least 14 days have passed here,
    // which makes the singular form unreachable.
    return unit(days / 7, "week", "weeks", "周");
}

