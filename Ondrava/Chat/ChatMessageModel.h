#pragma once

#include <QAbstractListModel>
#include <QStringList>
#include <QtQml/qqmlregistration.h>

#include <optional>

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
    QString cardJSON;            // the decoded, refreshed card as JSON; empty without one

    bool operator==(const ChatMessageRow &) const = default;
};

// The newest `pageLimit` rows of a conversation. The view model's adapter hands in the
// whole display list; unchanged rows keep their delegates.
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
        ToolArgsRole, ToolStatusRole, CardRole, KindRole
    };

    explicit ChatMessageModel(QObject *parent = nullptr);

    void setMessages(const QList<ChatMessageRow> &messages);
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
    void rebuild(const QList<ChatMessageRow> &previousWindow);
    QList<ChatMessageRow> window() const;

    QList<ChatMessageRow> m_all;
    int m_pageLimit = pageStep;
    int m_shown = 0;
};
