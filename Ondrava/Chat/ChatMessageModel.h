#pragma once

#include "ChatCard.h"

#include <QAbstractListModel>
#include <QHash>
#include <QStringList>
#include <QVariantMap>
#include <QtQml/qqmlregistration.h>

#include <optional>

Q_DECLARE_METATYPE(chatcard::ChatCard)

// One stored chat message as a row of the chat list shows it.
struct ChatMessageRow
{
    qint64 id = 0;
    QString role;
    QString content;
    QStringList imageNames;      // already without "sha256:" names
    std::optional<QString> error;
    std::optional<QString> toolName;
    std::optional<QString> toolTitle;
    std::optional<QString> toolArgs;
    std::optional<QString> toolStatus;
    std::optional<chatcard::ChatCard> card; // decoded and brought up to date once, in C++
    bool cutOff = false;                    // a tool call the program's end cut off
    QString ending;                         // how a cut-off reply ended, as shown; empty when whole

    bool operator==(const ChatMessageRow &) const = default;
};

class MarkdownDocument;

// The rows of one conversation, ascending by id, of which the newest `pageStep` are shown
// when the conversation opens. Rows that arrive later are inserted, changed or removed one
// at a time, so delegates of untouched rows stay; a row appended while the list is open is
// always shown (the shown window grows), so the newest row never pushes the window.
//
// The reply that streams in is one more row after the stored ones (id -1, "streaming" true),
// showing its text through the laid-out document of the stream. The stored reply that ends it
// takes over that row and its document in place, so a view keeps the items it built while the
// reply streamed instead of destroying them and building the same again; with no view holding
// the streamed document, the stored reply drops it and is laid out from its text when shown.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int hidden READ hidden NOTIFY pageChanged)
    Q_PROPERTY(int total READ total NOTIFY pageChanged)
    Q_PROPERTY(QVariant lastId READ lastId NOTIFY pageChanged)
    Q_PROPERTY(QString lastRole READ lastRole NOTIFY pageChanged)
    Q_PROPERTY(bool lastHasImage READ lastHasImage NOTIFY pageChanged)

public:
    static constexpr int pageStep = 80;

    enum Roles {
        IdRole = Qt::UserRole + 1, RoleRole, ContentRole, ImagesRole, ErrorRole, ToolNameRole, ToolTitleRole,
        ToolArgsRole, ToolStatusRole, CardRole, HasCardRole, KindRole, DocumentRole, StreamingRole, CutOffRole,
        DelegateTypeRole, EndingRole, QuoteRole
    };
    // The view a row takes in the chat list.
    enum DelegateType {
        Assistant, // a reply, stored or streaming in
        User,
        Card,        // a tool result or a card row carrying a card
        PendingTool, // a call waiting for the user's answer
        Tool,
        Event,
        Intent,
        Empty // a card row without a card
    };
    Q_ENUM(DelegateType)
    static DelegateType delegateTypeOf(const ChatMessageRow &row);
    // A question sent with another application's selection, taken apart for its bubble and
    // chip ({question, selection, appName}); empty for any other text.
    static QVariantMap quoteOf(const QString &content);
    // The id of the streaming row.
    static constexpr qint64 streamingId = -1;

    explicit ChatMessageModel(QObject *parent = nullptr);
    ~ChatMessageModel() override;

    // Another conversation (or the first): the newest page of it, from scratch.
    void setMessages(const QList<ChatMessageRow> &messages);
    // A new row; kept in id order. A reply that comes while one streams takes over the
    // streaming row when it is the newest.
    void appendRow(const ChatMessageRow &row);
    // The row with the same id as it now is; false when there is none.
    bool updateRow(const ChatMessageRow &row);
    void removeRow(qint64 id);
    const QList<ChatMessageRow> &messages() const { return m_all; }

    // The streamed text: the streaming row is shown while it is not empty.
    MarkdownDocument *streamingDocument() const { return m_streaming; }
    QString streamingText() const;
    bool hasStreaming() const { return m_live || !m_pending.isEmpty(); }
    void appendStreaming(const QString &delta);
    // An empty text ends the stream without a stored reply: the row goes.
    void setStreaming(const QString &text);
    // A row's view was made: it holds the streamed document while the row streams.
    Q_INVOKABLE void holdDocument(qint64 id);
    // A row's view went away: the document it took over from the stream is let go, and a view
    // made again lays the row out from its text.
    Q_INVOKABLE void releaseDocument(qint64 id);

    // Shows the newest `limit` rows, or all when there are fewer.
    void setPageLimit(int limit);
    int hidden() const { return int(m_all.size()) - m_shown; }
    int total() const { return int(m_all.size()); }
    QVariant lastId() const;
    QString lastRole() const;
    bool lastHasImage() const;

    // Shows up to 80 more rows; gives the id of the row that was first before, or null.
    Q_INVOKABLE QVariant showEarlier();
    Q_INVOKABLE int displayIndex(qint64 id) const;
    Q_INVOKABLE int rowOf(qint64 id) const;
    Q_INVOKABLE void resetPaging();
    // The height a row's view had when last made at this width, or one guessed from its text:
    // the row stands at that height while its content is being made.
    Q_INVOKABLE qreal rowHeight(qint64 id, qreal width) const;
    Q_INVOKABLE void keepRowHeight(qint64 id, qreal width, qreal height);

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void pageChanged();

private:
    qsizetype firstShown() const { return m_all.size() - m_shown; }
    // Where a row with `id` is or would go, keeping ids ascending.
    qsizetype positionOf(qint64 id) const;
    // Stores `row` at `at`, within the shown window, and shows it.
    void insertShown(qsizetype at, const ChatMessageRow &row);
    void showStreaming();
    // Hands the deltas that came since the last turn to the streamed document.
    void flushStreaming();
    void dropDocument(qint64 id);

    QList<ChatMessageRow> m_all;
    int m_pageLimit = pageStep;
    int m_shown = 0;
    MarkdownDocument *m_streaming = nullptr;
    bool m_live = false; // the streaming row follows the shown rows
    QString m_pending; // deltas not yet in the streamed document
    bool m_flushQueued = false;
    int m_streamingHolders = 0; // views of the streaming row, which hold its document
    // Documents that stored rows took over from the stream, while their views live.
    QHash<qint64, MarkdownDocument *> m_documents;
    struct KeptHeight
    {
        qreal width = 0;
        qreal height = 0;
    };
    QHash<qint64, KeptHeight> m_heights;
};
