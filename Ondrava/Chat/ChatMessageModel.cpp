#include "ChatMessageModel.h"

#include "ChatCardFormat.h"
#include "ChatLayoutLog.h"

ChatMessageModel::ChatMessageModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QList<ChatMessageRow> ChatMessageModel::window() const
{
    return m_all.mid(m_all.size() - m_shown);
}

void ChatMessageModel::setMessages(const QList<ChatMessageRow> &messages)
{
    const QList<ChatMessageRow> before = window();
    m_all = messages;
    rebuild(before);
}

void ChatMessageModel::setPageLimit(int limit)
{
    if (limit == m_pageLimit)
        return;
    const QList<ChatMessageRow> before = window();
    m_pageLimit = limit;
    rebuild(before);
}

void ChatMessageModel::resetPaging()
{
    setPageLimit(pageStep);
}

QVariant ChatMessageModel::showEarlier()
{
    const QVariant anchor = m_shown > 0 ? QVariant(m_all[m_all.size() - m_shown].id) : QVariant();
    const int next = std::min<int>(m_pageLimit + pageStep, int(m_all.size()));
    ChatLayoutLog::shared().ring().add(QStringLiteral("earlier limit %1->%2 anchor=%3")
                                           .arg(m_pageLimit).arg(next)
                                           .arg(anchor.isValid() ? anchor.toString() : QStringLiteral("nil")));
    setPageLimit(next);
    return anchor;
}

// Keeps delegates of rows that did not change: rows are matched by id from the end.
void ChatMessageModel::rebuild(const QList<ChatMessageRow> &previous)
{
    m_shown = std::clamp<int>(m_pageLimit, 0, int(m_all.size()));
    const QList<ChatMessageRow> next = window();

    // Common prefix of ids keeps rows in place; the rest is replaced.
    qsizetype prefix = 0;
    while (prefix < previous.size() && prefix < next.size() && previous[prefix].id == next[prefix].id)
        ++prefix;
    const bool sameStart = prefix > 0 || previous.isEmpty() || next.isEmpty();
    if (!sameStart) {
        // Earlier rows came in (or another conversation): look for the old first row.
        qsizetype offset = -1;
        if (!previous.isEmpty())
            for (qsizetype i = 0; i < next.size(); ++i)
                if (next[i].id == previous.front().id) {
                    offset = i;
                    break;
                }
        if (offset > 0 && next.size() - offset == previous.size()) {
            beginInsertRows({}, 0, int(offset - 1));
            endInsertRows();
            emit dataChanged(index(0), index(int(next.size() - 1)));
            emit pageChanged();
            return;
        }
        beginResetModel();
        endResetModel();
        emit pageChanged();
        return;
    }
    if (previous.size() > prefix) {
        beginRemoveRows({}, int(prefix), int(previous.size() - 1));
        endRemoveRows();
    }
    for (qsizetype i = 0; i < prefix; ++i)
        if (!(previous[i] == next[i]))
            emit dataChanged(index(int(i)), index(int(i)));
    if (next.size() > prefix) {
        beginInsertRows({}, int(prefix), int(next.size() - 1));
        endInsertRows();
    }
    emit pageChanged();
}

QVariant ChatMessageModel::lastId() const
{
    return m_all.isEmpty() ? QVariant() : QVariant(m_all.back().id);
}

QString ChatMessageModel::lastRole() const
{
    return m_all.isEmpty() ? QString() : m_all.back().role;
}

bool ChatMessageModel::lastHasImage() const
{
    return !m_all.isEmpty() && !m_all.back().imageNames.isEmpty();
}

int ChatMessageModel::displayIndex(qint64 id) const
{
    for (qsizetype i = 0; i < m_all.size(); ++i)
        if (m_all[i].id == id)
            return int(i);
    return -1;
}

int ChatMessageModel::rowOf(qint64 id) const
{
    const int i = displayIndex(id);
    return i < 0 ? -1 : i - (int(m_all.size()) - m_shown);
}

int ChatMessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown;
}

QVariant ChatMessageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_shown)
        return {};
    const ChatMessageRow &m = m_all[m_all.size() - m_shown + index.row()];
    auto opt = [](const std::optional<QString> &v) { return v ? QVariant(*v) : QVariant(); };
    switch (role) {
    case IdRole: return m.id;
    case RoleRole: return m.role;
    case ContentRole: return m.content;
    case ImagesRole: return m.imageNames;
    case ErrorRole: return opt(m.error);
    case ToolNameRole: return opt(m.toolName);
    case ToolTitleRole: return m.toolTitle.value_or(m.toolName.value_or(QString()));
    case ToolArgsRole: return opt(m.toolArgs);
    case ToolStatusRole: return opt(m.toolStatus);
    case CardRole: return m.cardJSON;
    case KindRole: {
        ChatRowFacts facts;
        facts.role = m.role;
        facts.hasImage = !m.imageNames.isEmpty();
        facts.toolStatus = m.toolStatus;
        if (auto card = chatcard::ChatCard::fromJSON(m.cardJSON.isEmpty() ? std::nullopt : std::optional(m.cardJSON)))
            facts.cardType = card->type;
        facts.hasError = m.error.has_value();
        facts.content = m.content;
        return ChatLayoutLog::rowKind(facts);
    }
    }
    return {};
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const
{
    return {{IdRole, "messageId"}, {RoleRole, "role"}, {ContentRole, "content"}, {ImagesRole, "imageNames"},
            {ErrorRole, "errorText"}, {ToolNameRole, "toolName"}, {ToolTitleRole, "toolTitle"},
            {ToolArgsRole, "toolArgs"}, {ToolStatusRole, "toolStatus"}, {CardRole, "cardJSON"}, {KindRole, "rowKind"}};
}
