#pragma once

#include <QFutureWatcher>
#include <QList>
#include <QObject>
#include <QString>


class DataStore;

// Finds the conversations whose messages (the user's and the assistant's replies) hold a text,
// newest message first. SQLite searches with a limit, on a worker over the store's read-only
// connection, so that a heavy user's hundreds of thousands of messages are never walked in
// memory nor on the GUI thread; a store in memory is searched in place.
class MessageSearch : public QObject
{
    Q_OBJECT

public:
    struct Match
    {
        qint64 conversationId = 0;
        qint64 messageId = 0;
        QString text;
        bool operator==(const Match &) const = default;
    };
    // The newest matching messages read for one query; conversations beyond them stay unfound.
    static constexpr int rowLimit = 200;

    explicit MessageSearch(DataStore &store, QObject *parent = nullptr);
    ~MessageSearch() override;

    // Starts the search for the trimmed query, dropping the one under way; `found` follows.
    void search(const QString &query);
    // The matches of the last search that ended, one per conversation, newest first, and the
    // trimmed query they are for.
    const QList<Match> &matches() const { return m_matches; }
    QString matchedQuery() const { return m_matchedQuery; }
    bool running() const { return m_running; }

    // The rows of messages that hold `query`, as the search reads them (conversation, message,
    // content), newest first; one per conversation.
    static QList<Match> firstPerConversation(const QList<QVariantList> &rows);

signals:
    void found();

private:
    void finish(const QString &query, const QList<Match> &matches);

    DataStore &m_store;
    QFutureWatcher<QList<Match>> *m_watcher = nullptr;
    QList<Match> m_matches;
    QString m_matchedQuery;
    bool m_running = false;
};

// The line of a message shown under its conversation: the plain text around the first place
// that holds `query`, cut with "…" at either end.
QString matchedSnippet(const QString &text, const QString &query);
