#pragma once

#include "ChatCard.h"

#include <QAbstractListModel>
#include <QStringList>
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

    bool operator==(const ChatMessageRow &) const = default;
};

// The rows of one conversation, ascending by id, of which the newest `pageLimit` are shown
// when the conversation opens. Rows that arrive later are inserted, changed or removed one
// at a time, so delegates of untouched rows stay; a row appended while the list is open is
// always shown (the shown window grows), so the newest row never pushes the window.
class ChatMessageModel : public QAbstractListModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(int pageLimit READ pageLimit WRITE setPageLimit NOTIFY pageChanged)
    Q_PROPERTY(int hidden READ hidden NOTIFY pageChanged)
    Q_PROPERTY(int total READ total NOTIFY pageChanged)
    Q_PROPERTY(QVariant lastId READ lastId NOTIFY pageChanged)
    Q_PROPERTY(QString lastRole READ lastRole NOTIFY pageChanged)
    Q_PROPERTY(bool lastHasImage READ lastHasImage NOTIFY pageChanged)

public:
    static constexpr int pageStep = 80;

    enum Roles {
        IdRole = Qt::UserRole + 1, RoleRole, ContentRole, ImagesRole, ErrorRole, ToolNameRole, ToolTitleRole,
        ToolArgsRole, ToolStatusRole, CardRole, HasCardRole, KindRole
    };

    explicit ChatMessageModel(QObject *parent = nullptr);

    // Another conversation (or the first): the newest page of it, from scratch.
    void setMessages(const QList<ChatMessageRow> &messages);
    // A new row; kept in id order.
    void appendRow(const ChatMessageRow &row);
    // The row with the same id as it now is; false when there is none.
    bool updateRow(const ChatMessageRow &row);
    void removeRow(qint64 id);
    const QList<ChatMessageRow> &messages() const { return m_all; }

    int pageLimit() const { return m_pageLimit; }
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

    int rowCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void pageChanged();

private:
    qsizetype firstShown() const { return m_all.size() - m_shown; }
    // Where a row with `id` is or would go, keeping ids ascending.
    qsizetype positionOf(qint64 id) const;

    QList<ChatMessageRow> m_all;
    int m_pageLimit = pageStep;
    int m_shown = 0;
};
