/*
 * Feeds the inbox screen from the store: tool calls waiting for an answer, and a growing window of
 * items that are not dismissed, newest first. The actions change an item and save it instead of
 * editing the rows; the didSave connection then rereads what the save touched. Rows are read only
 * while the screen is active, whereas the unread flag is kept current all the time. Filing,
 * merging and navigation go out through the injected callbacks and the navigator.
 */
#include "InboxScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "Navigator.h"
#include "ToolShown.h"

#include <QLocale>

#include <algorithm>

namespace {

Predicate listed()
{
    return InboxItem::q(InboxItem::f_dismissed) == false;
}

} // namespace

InboxScreenModel::InboxScreenModel(DataStore *store, Navigator *navigator, InboxDeps deps,
                                   QObject *parent)
    : QObject(parent), m_store(store), m_nav(navigator), m_deps(std::move(deps))
{
    if (m_store) {
        connect(m_store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            const bool messages = models.contains(MessageRecord::staticSchema().typeName);
            const bool items = models.contains(InboxItem::staticSchema().typeName);
            if (!messages && !items)
                return;
            // Kept for the comparison below, so that a save without visible effect does not emit
            // changed. The item rows are not part of it, as they live in a model of their own.
            const QVariantList pending = m_pending;
            const bool unread = m_hasUnread;
            const bool more = m_hasMore;
            if (messages)
                refreshPending();
            if (items)
                refreshItems();
            if (pending != m_pending || unread != m_hasUnread || more != m_hasMore)
                emit changed();
        });
    }
    // Read at once, because the flag is wanted before the screen is first opened and no save may
    // have come by then.
    m_hasUnread = readUnread();
}

void InboxScreenModel::setActive(bool active)
{
    if (m_active == active)
        return;
    // Set before the reading below, since refreshPending and readRows give empty lists while the
    // model is inactive.
    m_active = active;
    if (active) {
        // Whether anything is unread is kept current by every save: only the rows are read.
        const QVariantList pending = m_pending;
        const bool more = m_hasMore;
        // Has to precede readRows, as the number of pending calls sets the window: three of them
        // leave firstPage - 3 items, and the window never falls below one. Reopening the screen
        // thus also undoes earlier showMore calls.
        refreshPending();
        // The waiting tool calls above the items take rows of the window's first size.
        m_shown = std::max(1, firstPage - int(m_pending.size()));
        readRows();
        if (pending != m_pending || more != m_hasMore)
            emit changed();
    } else {
        // The rows go once the screen's page has gone: let go of while the page is torn down,
        // each row would be unparented and laid out again for nothing.
        QMetaObject::invokeMethod(this, [this] { if (!m_active) releaseRows(); }, Qt::QueuedConnection);
    }
    emit activeChanged();
}

void InboxScreenModel::refresh()
{
    const QVariantList pending = m_pending;
    const bool unread = m_hasUnread;
    const bool more = m_hasMore;
    refreshPending();
    refreshItems();
    if (pending != m_pending || unread != m_hasUnread || more != m_hasMore)
        emit changed();
}

// Reached through a queued call that tests m_active again, so a screen reopened in the meantime
// keeps its rows.
void InboxScreenModel::releaseRows()
{
    // Whether anything is unread stays as every save keeps it: nothing is read.
    const bool shown = !m_pending.isEmpty() || m_hasMore;
    if (!m_pending.isEmpty()) {
        m_pending.clear();
        emit pendingChanged();
    }
    m_items.setRows({});
    m_hasMore = false;
    if (shown)
        emit changed();
}

void InboxScreenModel::refreshPending()
{
    QVariantList pending = m_active ? readPending() : QVariantList();
    if (pending == m_pending)
        return;
    m_pending = std::move(pending);
    emit pendingChanged();
}

void InboxScreenModel::refreshItems()
{
    readRows();
    // Counted apart from the rows, because an unread item can lie beyond the window and the flag
    // is needed while no rows are read.
    m_hasUnread = readUnread();
}

void InboxScreenModel::readRows()
{
    // The false stands when the model is inactive or has no store, as readItems then does not set
    // it.
    bool more = false;
    m_items.setRows(m_active ? readItems(&more) : QList<InboxRowsModel::Row>());
    m_hasMore = more;
}

void InboxScreenModel::showMore()
{
    if (!m_hasMore)
        return;
    // The window is widened and read again from the top, not continued from an offset, so items
    // that arrived in between cause neither gaps nor duplicates.
    m_shown += pageSize;
    refreshItems();
    emit changed();
}

QString InboxScreenModel::icon(const QString &kind)
{
    static const QHash<QString, QString> icons = {
        {"document", "checkmark.shield"}, {"birthday", "gift"}, {"goal", "flag"}, {"plan", "creditcard"},
        {"suggestion", "lightbulb"}, {"care", "heart"}, {"briefing", "sun.max"}, {"family_merge", "person.2"},
        {"filing", "tray.and.arrow.down.fill"}};
    // A kind without an entry shows the bell.
    return icons.value(kind, QStringLiteral("bell"));
}

QVariantList InboxScreenModel::readPending() const
{
    QVariantList rows;
    if (!m_store)
        return rows;
    const auto messages = m_store->fetch<MessageRecord>(
        FetchDescriptor{MessageRecord::q(MessageRecord::f_toolStatus) == QStringLiteral("pending"),
                        {MessageRecord::q(MessageRecord::f_id).descending()}, pendingLimit, 0});
    const QString language = currentLanguage();
    for (const auto &message : messages) {
        // Stays null without a registry or a tool name; shownToolTitle receives it along with the
        // message's own name, arguments and title.
        const Tool *tool = m_deps.tools && message->toolName() ? m_deps.tools->byName(*message->toolName()) : nullptr;
        rows << QVariantMap{{"id", message->id()}, {"conversationId", message->conversationId()},
                            {"title", shownToolTitle(tool, message->toolName(), message->toolArgs(),
                                                     message->toolTitle(), language)}};
    }
    return rows;
}

// Items created at the same moment are ordered by id, which keeps their order, and the edge of the
// window, the same from one read to the next.
QList<InboxRowsModel::Row> InboxScreenModel::readItems(bool *more) const
{
    QList<InboxRowsModel::Row> rows;
    if (!m_store)
        return rows;
    // One more than is shown, to know whether there are more.
    const auto items = m_store->fetch<InboxItem>(
        FetchDescriptor{listed(), {InboxItem::q(InboxItem::f_createdAt).descending(), InboxItem::q(InboxItem::f_id).descending()},
                        m_shown + 1, 0});
    *more = items.size() > m_shown;
    // With m_shown at 20 the fetch asks for 21: if 21 come back, more is true and 20 are shown; if
    // 20 come back, more is false.
    rows.reserve(std::min<qsizetype>(items.size(), m_shown));
    for (qsizetype i = 0; i < items.size() && i < m_shown; ++i) {
        const auto &item = items.at(i);
        // The kind alone is not enough: acceptMerge and declineMerge take the pair from the dedupe
        // key, so a row whose key gives none offers no answer.
        const bool mergeable = item->kind() == QLatin1String("family_merge")
            && MergePair::fromDedupeKey(item->dedupeKey()).has_value();
        rows << InboxRowsModel::Row{item->id(), icon(item->kind()), item->title(), item->body(), item->read(),
                                    timeText(item->createdAt()), mergeable};
    }
    return rows;
}

bool InboxScreenModel::readUnread() const
{
    if (!m_store)
        return false;
    bool ok = false;
    const qint64 unread = m_store->context().count<InboxItem>(
        InboxItem::q(InboxItem::f_dismissed) == false && InboxItem::q(InboxItem::f_read) == false, &ok);
    // A failed count reads as nothing unread.
    return ok && unread > 0;
}

QString InboxScreenModel::timeText(const QDateTime &created) const
{
    // Both moments are made local before their dates are compared. In UTC+8 an item created at
    // 17:00 UTC on the 1st belongs to the 2nd at 01:00, and shows its time all through that local
    // day, its date afterwards.
    const QDateTime local = created.toLocalTime();
    if (local.date() == m_deps.clock->now().toLocalTime().date())
        return QLocale().toString(local.time(), QLocale::ShortFormat);
    return monthDayText(local.date().month(), local.date().day(), currentLanguage());
}

std::shared_ptr<InboxItem> InboxScreenModel::item(qint64 id) const
{
    return m_store ? m_store->first<InboxItem>(InboxItem::q(InboxItem::f_id) == id) : nullptr;
}

// Success is left to the didSave connection; only a failure rereads from here.
void InboxScreenModel::save()
{
    // A failed save keeps the change pending for the next one; the screen says nothing.
    if (m_store && !m_store->save())
        refresh();
}

void InboxScreenModel::markAllRead()
{
    if (!m_store)
        return;
    // Goes by the store and not by the rows, so items beyond the window are marked as well.
    for (const auto &item : m_store->all<InboxItem>(listed() && InboxItem::q(InboxItem::f_read) == false))
        item->setRead(true);
    save();
}

void InboxScreenModel::openItem(qint64 id)
{
    const auto found = item(id);
    if (!found)
        return;
    found->setRead(true);
    // A file offered from Downloads is filed, as "存起来" of its notice does; the offer is done.
    if (const auto file = found->offeredFile()) {
        // Dismissed and saved before the callback runs, so the offer is already closed when the
        // filing starts.
        found->setDismissed(true);
        save();
        if (m_deps.answerFiling)
            m_deps.answerFiling(*file, QStringLiteral("filing.file"));
        return;
    }
    save();
    if (!m_nav)
        return;
    // A merge question is settled on the family page; the other kinds carry their title, body and
    // prompt into the chat.
    if (found->kind() == QLatin1String("family_merge")) {
        m_nav->go(Route::make(Route::Case::family));
        return;
    }
    m_nav->openInChat(found->kind(), found->refId(), found->title(), found->body(), found->prompt(),
                      QStringLiteral("消息"));
}

void InboxScreenModel::dismissItem(qint64 id)
{
    if (const auto found = item(id)) {
        found->setDismissed(true);
        save();
        // A dismissed offer is not made again.
        if (const auto file = found->offeredFile(); file && m_deps.answerFiling)
            m_deps.answerFiling(*file, QStringLiteral("dismiss"));
    }
}

void InboxScreenModel::openPending(qint64 conversationId)
{
    if (!m_nav)
        return;
    // Opening a conversation through ask also marks the chat initialised, so it stays on it.
    if (m_nav->deps().ask)
        m_nav->deps().ask(conversationId, std::nullopt, false);
    // The chat is shown even when no ask callback is set.
    m_nav->setChatPresented(true);
}

// Changes nothing on the item itself; what follows is up to answerMerge. An unknown id or a key
// without a pair is ignored.
void InboxScreenModel::acceptMerge(qint64 id)
{
    const auto found = item(id);
    const auto pair = found ? MergePair::fromDedupeKey(found->dedupeKey()) : std::nullopt;
    if (pair && m_deps.answerMerge)
        m_deps.answerMerge(*pair);
}

void InboxScreenModel::declineMerge(qint64 id)
{
    const auto found = item(id);
    const auto pair = found ? MergePair::fromDedupeKey(found->dedupeKey()) : std::nullopt;
    if (!pair || !m_deps.decline)
        return;
    // The refusal goes out before familyChanged, so that whoever reacts to the change comes after
    // it.
    m_deps.decline(*pair);
    if (m_deps.familyChanged)
        m_deps.familyChanged();
    m_deps.toasts->show(localizedText(QStringLiteral("好的，不再问")));
}
