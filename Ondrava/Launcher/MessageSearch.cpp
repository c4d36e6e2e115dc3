/*
 * Searches stored messages for a text and reports at most one match per conversation. search()
 * hands the query to the store's reader and either finishes at once or waits on a watcher; both
 * ways end in finish(), which stores the result and emits found(). Until then matches() and
 * matchedQuery() keep describing the previous search. matchedSnippet() separately cuts the line to
 * show for a match.
 */
#include "MessageSearch.h"

#include "DataStore.h"
#include "MarkdownPlainText.h"
#include "MessageRecord.h"

#include <QSet>
#include <QtConcurrent/QtConcurrentRun>

namespace {

FetchDescriptor matching(const QString &query)
{
    const QVariantList roles{QStringLiteral("user"), QStringLiteral("assistant")};
    // The row limit applies before rows are grouped by conversation, so 200 hits in one
    // conversation yield a single match.
    return FetchDescriptor{MessageRecord::q(MessageRecord::f_role).in(roles)
                               && MessageRecord::q(MessageRecord::f_content).contains(query),
                           {MessageRecord::q(MessageRecord::f_id).descending()}, MessageSearch::rowLimit, 0};
}

const QList<int> &readFields()
{
    // firstPerConversation() reads these columns by position, so the order here and there must
    // change together.
    static const QList<int> fields{MessageRecord::f_conversationId, MessageRecord::f_id, MessageRecord::f_content};
    return fields;
}

} // namespace

MessageSearch::MessageSearch(DataStore &store, QObject *parent)
    : QObject(parent), m_store(store)
{
}

MessageSearch::~MessageSearch()
{
    if (m_watcher) {
        // Disconnecting first keeps the completion handler from running on a half-destroyed
        // object; the wait then lets the current read end.
        m_watcher->disconnect(this);
        m_watcher->waitForFinished();
    }
}

QList<MessageSearch::Match> MessageSearch::firstPerConversation(const QList<QVariantList> &rows)
{
    QList<Match> out;
    QSet<qint64> seen;
    for (const QVariantList &row : rows) {
        const qint64 conversation = row.value(0).toLongLong();
        if (seen.contains(conversation))
            continue;
        seen.insert(conversation);
        out << Match{conversation, row.value(1).toLongLong(), row.value(2).toString()};
    }
    return out;
}

void MessageSearch::search(const QString &query)
{
    const QString q = query.trimmed();
    if (m_watcher) {
        // Its answer is for an older text: let it end on its own.
        m_watcher->disconnect(this);
        connect(m_watcher, &QFutureWatcherBase::finished, m_watcher, &QObject::deleteLater);
        m_watcher = nullptr;
    }
    // An empty query is answered inside this call, so found() can arrive before search() returns.
    if (q.isEmpty()) {
        m_running = false;
        finish(q, {});
        return;
    }
    // The worker captures the query by value and uses the reader it is given, touching no member
    // of this object.
    QFuture<QList<Match>> reading = m_store.readOffThread([q](DataStore &reader) {
        QList<QVariantList> rows;
        reader.context().visit<MessageRecord>(readFields(), matching(q), [&](const QVariantList &row) { rows << row; });
        return firstPerConversation(rows);
    });
    // A store in memory has answered already.
    if (reading.isFinished()) {
        m_running = false;
        finish(q, reading.result());
        return;
    }
    m_running = true;
    m_watcher = new QFutureWatcher<QList<Match>>(this);
    connect(m_watcher, &QFutureWatcherBase::finished, this, [this, q] {
        QFutureWatcher<QList<Match>> *done = m_watcher;
        // State is cleared before finish(), since a receiver of found() may start another search.
        // The result can still be read after deleteLater(), which deletes only once control is
        // back in the event loop.
        m_watcher = nullptr;
        m_running = false;
        done->deleteLater();
        finish(q, done->result());
    });
    // Set after connecting, so that a read ending right now is still noticed.
    m_watcher->setFuture(reading);
}

void MessageSearch::finish(const QString &query, const QList<Match> &matches)
{
    m_matchedQuery = query;
    m_matches = matches;
    emit found();
}

QString matchedSnippet(const QString &text, const QString &query)
{
    QString plain = markdownPlainText(text).simplified();
    const qsizetype at = plain.indexOf(query.trimmed(), 0, Qt::CaseInsensitive);
    // The stored text matched with its Markdown, so the query may sit in markup that the plain
    // text no longer has; the opening 40 units stand in.
    if (at < 0)
        return plain.left(40) + (plain.size() > 40 ? QStringLiteral("…") : QString());
    constexpr qsizetype before = 12;
    constexpr qsizetype after = 40;
    const qsizetype start = std::max<qsizetype>(0, at - before);
    // For a three-letter query found at 20 in 100 units, start is 8 and end is 63, with "…" on
    // both sides.
    const qsizetype end = std::min(plain.size(), at + query.trimmed().size() + after);
    return (start > 0 ? QStringLiteral("…") : QString()) + plain.mid(start, end - start)
           + (end < plain.size() ? QStringLiteral("…") : QString());
}
