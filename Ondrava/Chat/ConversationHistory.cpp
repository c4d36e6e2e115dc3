#include "ConversationHistory.h"

#include "AppLanguage.h"
#include "CardTexts.h"
#include "DataStore.h"
#include "MarkdownPlainText.h"

ConversationHistory::ConversationHistory(DataStore *store, Deps deps, QObject *parent)
    : IncrementalListModel(parent)
    , m_store(store)
    , m_deps(std::move(deps))
{
    connect(m_store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
        if (models.contains(Conversation::staticSchema().typeName))
            refresh();
    });
}

void ConversationHistory::setActive(bool active)
{
    if (m_active == active)
        return;
    m_active = active;
    if (active) {
        refresh();
    } else {
        setEntries({});
        m_atEnd = false;
    }
    emit activeChanged();
}

void ConversationHistory::open(qint64 id)
{
    if (m_deps.open)
        m_deps.open(id);
    refresh();
}

void ConversationHistory::remove(qint64 id)
{
    if (m_deps.remove)
        m_deps.remove(id);
    refresh();
}

QList<ConversationHistory::Entry> ConversationHistory::read(const std::optional<Entry> &after, int limit) const
{
    FetchDescriptor page;
    // Keyset paging on (updatedAt, id), both descending: a row changed meanwhile moves, but
    // none repeats and none is skipped.
    if (after) {
        const QueryField updated = Conversation::q(Conversation::f_updatedAt);
        const QueryField id = Conversation::q(Conversation::f_id);
        page.predicate = updated < after->updatedAt || (updated == after->updatedAt && id < after->id);
    }
    page.sortBy = {Conversation::q(Conversation::f_updatedAt).descending(), Conversation::q(Conversation::f_id).descending()};
    page.limit = limit;
    QList<Entry> entries;
    for (const auto &c : m_store->fetch<Conversation>(page))
        entries << Entry{c->id(), c->title(), c->updatedAt()};
    return entries;
}

void ConversationHistory::refresh()
{
    if (!m_active) {
        m_openId = m_deps.openId ? m_deps.openId() : std::nullopt;
        return;
    }
    // The rows already read, again: a save changes the newest ones, and the sheet shows those.
    const int limit = int(std::max<qsizetype>(m_entries.size(), pageSize));
    const QList<Entry> entries = read(std::nullopt, limit);
    m_atEnd = entries.size() < limit;
    setEntries(entries);
    updateOpenRow();
}

void ConversationHistory::setEntries(const QList<Entry> &entries)
{
    const qsizetype before = m_entries.size();
    replaceRowsByKey(m_entries, entries, [](const Entry &e) { return e.id; });
    if (before != m_entries.size())
        emit countChanged();
}

void ConversationHistory::updateOpenRow()
{
    const std::optional<qint64> openId = m_deps.openId ? m_deps.openId() : std::nullopt;
    if (openId == m_openId)
        return;
    const std::optional<qint64> was = std::exchange(m_openId, openId);
    for (qsizetype i = 0; i < m_entries.size(); ++i)
        if ((was && m_entries.at(i).id == *was) || (openId && m_entries.at(i).id == *openId))
            emit dataChanged(index(int(i)), index(int(i)), {OpenRole});
}

bool ConversationHistory::canFetchMore(const QModelIndex &parent) const
{
    return !parent.isValid() && m_active && !m_atEnd && !m_entries.isEmpty();
}

void ConversationHistory::fetchMore(const QModelIndex &parent)
{
    if (!canFetchMore(parent))
        return;
    const QList<Entry> more = read(m_entries.constLast(), pageSize);
    m_atEnd = more.size() < pageSize;
    if (more.isEmpty())
        return;
    beginInsertRows({}, int(m_entries.size()), int(m_entries.size() + more.size() - 1));
    m_entries.append(more);
    endInsertRows();
    emit countChanged();
}

int ConversationHistory::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_entries.size());
}

QVariant ConversationHistory::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_entries.size())
        return {};
    const Entry &e = m_entries[index.row()];
    switch (role) {
    case IdRole:
        return e.id;
    case TitleRole:
        return shownTitle(markdownPlainText(e.title), currentLanguage());
    case TimeRole:
        return shownTime(e.updatedAt, QLocale());
    case OpenRole:
        return m_openId && *m_openId == e.id;
    default:
        return {};
    }
}

QHash<int, QByteArray> ConversationHistory::roleNames() const
{
    return {{IdRole, "conversationId"}, {TitleRole, "title"}, {TimeRole, "time"}, {OpenRole, "isOpen"}};
}

QString ConversationHistory::shownTitle(const QString &stored, const QString &language)
{
    if (language != QLatin1String("en"))
        return stored;
    // Titles of conversations opened from a card are card lines; the rest stay as written.
    return isUntitledConversation(stored) ? QStringLiteral("New chat") : localizedCardLine(stored, language);
}

QString ConversationHistory::shownTime(const QDateTime &time, const QLocale &locale)
{
    if (!time.isValid())
        return QString();
    const QDateTime local = time.toLocalTime();
    // The locale's own short time keeps its 12- or 24-hour clock; the date part drops the year.
    QString clock = locale.timeFormat(QLocale::ShortFormat);
    clock.remove(QStringLiteral(":ss"));
    const bool chinese = locale.language() == QLocale::Chinese;
    const QString day = chinese ? QStringLiteral("M月d日") : QStringLiteral("MMM d,");
    return locale.toString(local, day + u' ' + clock);
}
