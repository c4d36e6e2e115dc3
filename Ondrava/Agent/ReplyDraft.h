#pragma once

#include "ConversationCore.h"
#include "StoredMessage.h"

#include <QElapsedTimer>
#include <QObject>
#include <QPointer>
#include <QTimer>

#include <chrono>
#include <optional>

// The reply of one model round as it streams in, kept as a draft row of its conversation so
// that a program that ends mid-reply leaves what had arrived. The row is written when the first
// text comes and then at most once per interval (and once more when the stream goes quiet), so
// a long reply never writes at every delta. The chat does not show a draft: the streamed text
// is on screen already.
class ReplyDraft : public QObject
{
    Q_OBJECT
public:
    ReplyDraft(ConversationCore &core, qint64 conversationId, const QString &text,
               std::chrono::milliseconds interval = std::chrono::milliseconds(1000));
    // A draft left unsettled (a stopped or replaced reply) goes: what the user stopped is kept
    // by the chat, a replaced reply by no one.
    ~ReplyDraft() override;

    // The text has grown (or the stream said anything).
    void changed();
    std::optional<qint64> id() const { return m_id; }

    // The finished reply takes the draft's row, or a row of its own when none was written.
    // None when it could not be numbered; `saved` false while it waits for the store.
    std::optional<ConversationCore::Kept> finish(StoredMessage answer);
    // The finished reply's row as the store now holds it; none before `finish` or when it could
    // not be numbered.
    const std::optional<StoredMessage> &finished() const { return m_finished; }
    // What arrived stays as the reply, `text` ending as `ending`, or the draft goes when
    // nothing is to be kept (an empty `text`).
    void keepAs(const QString &text, ReplyEnding ending);

private:
    void write();

    // The store may go before a turn that never ends (the program quitting mid-reply).
    QPointer<ConversationCore> m_core;
    qint64 m_conversationId;
    const QString &m_text;
    std::chrono::milliseconds m_interval;
    std::optional<qint64> m_id;
    StoredMessage m_row; // the draft as written
    std::optional<StoredMessage> m_finished;
    qsizetype m_written = -1; // length of the text last written
    bool m_settled = false;
    QElapsedTimer m_sinceWrite;
    QTimer m_later;
};
