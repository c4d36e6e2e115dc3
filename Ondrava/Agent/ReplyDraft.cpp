/*
 * Mirrors a growing string into one store row. Stream events enter through changed(), which writes
 * at once or arms m_later; write() creates the row the first time and updates it afterwards.
 * finish() or keepAs() settles the object, after which changed() and write() do nothing and the
 * destructor leaves the row alone.
 */
#include "ReplyDraft.h"

#include <QDateTime>

#include <algorithm>

// Holds `text` by reference, so the caller's string must outlive this object; `core` is watched
// through a QPointer and may go earlier.
ReplyDraft::ReplyDraft(ConversationCore &core, qint64 conversationId, const QString &text,
                       std::chrono::milliseconds interval)
    : m_core(&core), m_conversationId(conversationId), m_text(text), m_interval(interval)
{
    m_later.setSingleShot(true);
    connect(&m_later, &QTimer::timeout, this, &ReplyDraft::write);
}

ReplyDraft::~ReplyDraft()
{
    // Unless the chat kept it (a stopped reply is no draft any more).
    if (!m_settled && m_id && m_core) {
        if (const auto row = m_core->message(*m_id); row && row->draft)
            m_core->remove(*m_id);
    }
}

void ReplyDraft::changed()
{
    // Only whether any of it is not blank: a trimmed copy of a long reply at every event of its
    // stream held the window for seconds.
    if (m_settled || m_text.size() == m_written
        || std::all_of(m_text.cbegin(), m_text.cend(), [](QChar c) { return c.isSpace(); }))
        return;
    if (!m_id || m_sinceWrite.hasExpired(m_interval.count())) {
        write();
        return;
    }
    // With an interval of 1000 ms and 300 ms since the last write, the timer runs for 700 ms. A
    // running timer is left alone, since write() reads the newest text anyway.
    if (!m_later.isActive())
        m_later.start(std::max<qint64>(1, m_interval.count() - m_sinceWrite.elapsed()));
}

void ReplyDraft::write()
{
    m_later.stop();
    if (m_settled || m_text.size() == m_written || !m_core)
        return;
    // Noted before the store call: when keep() gives no row, m_id stays empty and the next change
    // in length tries again.
    m_sinceWrite.start();
    m_written = m_text.size();
    m_row.content = m_text;
    if (m_id) {
        m_core->update(m_row);
        return;
    }
    m_row.conversationId = m_conversationId;
    m_row.setKind(MessageRole::assistant);
    m_row.createdAt = QDateTime::currentDateTime();
    m_row.draft = true;
    if (const auto kept = m_core->keep(m_row)) {
        m_id = kept->id;
        m_row.id = kept->id;
    }
}

std::optional<ConversationCore::Kept> ReplyDraft::finish(StoredMessage answer)
{
    // Settled first, so neither a late timer nor the destructor touches the finished row.
    m_settled = true;
    m_later.stop();
    answer.draft = false;
    if (!m_core)
        return std::nullopt;
    if (!m_id) {
        const auto kept = m_core->keep(answer);
        if (kept) {
            answer.id = kept->id;
            m_finished = std::move(answer);
        }
        return kept;
    }
    answer.id = *m_id;
    const bool saved = m_core->update(answer, &m_finished);
    return ConversationCore::Kept{*m_id, saved};
}

void ReplyDraft::keepAs(const QString &text, ReplyEnding ending)
{
    m_settled = true;
    m_later.stop();
    if (!m_core)
        return;
    if (text.isEmpty()) {
        if (m_id)
            m_core->remove(*m_id);
        return;
    }
    if (m_id) {
        m_row.content = text;
        m_row.setEnding(ending);
        m_row.draft = false;
        m_core->update(m_row);
        return;
    }
    StoredMessage kept;
    kept.conversationId = m_conversationId;
    kept.setKind(MessageRole::assistant);
    kept.content = text;
    kept.setEnding(ending);
    kept.createdAt = QDateTime::currentDateTime();
    m_core->keep(kept);
}
