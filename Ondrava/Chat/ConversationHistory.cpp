#include "ConversationHistory.h"

#include "AppLanguage.h"
#include "CardTexts.h"
#include "DataStore.h"
#include "MarkdownPlainText.h"

ConversationHistory::ConversationHistory(DataStore *store, Hooks hooks, QObject *parent)
    : QAbstractListModel(parent)
    , m_store(store)
    , m_hooks(std::move(hooks))
{
    connect(m_store, &DataStore::didSave, this, &ConversationHistory::refresh);
    refresh();
}

void ConversationHistory::open(qint64 id)
{
    if (m_hooks.open)
        m_hooks.open(id);
    refresh();
}

void ConversationHistory::remove(qint64 id)
{
    if (m_hooks.remove)
        m_hooks.remove(id);
    refresh();
}

void ConversationHistory::refresh()
{
    QList<Entry> entries;
    for (const auto &c : m_store->all<Conversation>({}, {Conversation::q(Conversation::f_updatedAt).descending()}))
        entries << Entry{c->id(), c->title(), c->updatedAt()};
    const std::optional<qint64> openId = m_hooks.openId ? m_hooks.openId() : std::nullopt;

    const bool sameRows = entries.size() == m_entries.size()
        && std::equal(entries.cbegin(), entries.cend(), m_entries.cbegin(), [](const Entry &a, const Entry &b) {
               return a.id == b.id && a.title == b.title && a.updatedAt == b.updatedAt;
           });
    if (sameRows) {
        if (openId != m_openId) {
            m_openId = openId;
            if (!m_entries.isEmpty())
                emit dataChanged(index(0), index(int(m_entries.size()) - 1), {OpenRole});
        }
        return;
    }
    const qsizetype before = m_entries.size();
    beginResetModel();
    m_entries = entries;
    m_openId = openId;
    endResetModel();
    if (before != m_entries.size())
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
