#include "ChatMessageModel.h"

#include "ChatLayoutLog.h"
#include "MarkdownChunks.h"
#include "MarkdownDocument.h"
#include "QuickAskPrompt.h"

#include <QStringView>

#include <algorithm>
#include <cmath>
#include <utility>

namespace {

// Lines `text` wraps to at `width`, counting wide (CJK) characters as a full em.
int wrappedLines(QStringView text, qreal width, qreal em)
{
    int lines = 0;
    for (QStringView line : text.split(u'\n')) {
        qreal advance = 0;
        for (QChar c : line)
            advance += c.unicode() >= 0x2e80 ? em : em * 0.55;
        lines += std::max(1, int(std::ceil(advance / std::max<qreal>(em, width))));
    }
    return lines;
}

constexpr qreal em = 15;
constexpr qreal line = 22;
// The read-aloud row under a reply (the caret while it streams).
constexpr qreal replyButtons = 30;

// A reply's height before its Markdown is laid out: its lines, a little for the gaps between
// blocks, and the row under it.
qreal guessedReplyHeight(QStringView text, qreal width)
{
    return wrappedLines(text, width, em) * line + replyButtons;
}

// A row's height before its view is made, near enough that the rows around it barely move
// when it is.
qreal guessedHeight(const ChatMessageRow &row, qreal width)
{
    if (row.role == u"user") {
        const qsizetype images = row.imageNames.size();
        const qreal thumbs = images == 0 ? 0
            : images == 1                ? 160 + 6
            : images == 2                ? 120 + 6
            : images == 4                ? 244 + 6
                                         : ((images + 2) / 3) * 96 + 6;
        return thumbs + (row.content.isEmpty() ? 0 : wrappedLines(row.content, std::min<qreal>(270, width - 30), em) * line + 22);
    }
    if (row.card)
        return 160;
    if (row.role == u"tool")
        return row.toolStatus == u"pending" ? 170 : 30;
    if (row.role == u"event")
        return 24;
    if (row.role == u"intent")
        return 64;
    if (row.role == u"card")
        return 0;
    if (row.error)
        return 24;
    return guessedReplyHeight(row.content, width) + (row.ending.isEmpty() ? 0 : line);
}

} // namespace

ChatMessageModel::ChatMessageModel(QObject *parent)
    : QAbstractListModel(parent)
    , m_streaming(new MarkdownDocument(this))
{
}

ChatMessageModel::~ChatMessageModel() = default;

qsizetype ChatMessageModel::positionOf(qint64 id) const
{
    const auto it = std::lower_bound(m_all.cbegin(), m_all.cend(), id,
                                     [](const ChatMessageRow &row, qint64 wanted) { return row.id < wanted; });
    return it - m_all.cbegin();
}

void ChatMessageModel::setMessages(const QList<ChatMessageRow> &messages)
{
    beginResetModel();
    m_all = messages;
    m_shown = std::clamp<int>(m_pageLimit, 0, int(m_all.size()));
    for (MarkdownDocument *document : std::as_const(m_documents))
        document->deleteLater();
    m_documents.clear();
    m_heights.clear();
    endResetModel();
    emit pageChanged();
}

void ChatMessageModel::appendRow(const ChatMessageRow &row)
{
    // The stored reply takes over the streaming row with what streamed so far.
    flushStreaming();
    const qsizetype at = positionOf(row.id);
    if (at < m_all.size() && m_all[at].id == row.id) {
        updateRow(row);
        return;
    }
    if (m_live && at == m_all.size() && row.role == u"assistant") {
        insertShown(at, row);
        m_live = false;
        if (m_streamingHolders > 0) {
            // The stored reply may differ from what streamed (a marker added, say): the
            // document changes only where it does.
            m_streaming->setText(row.content);
            m_documents.insert(row.id, m_streaming);
        } else {
            // No view holds it, so none would let it go: it would stay as long as the row.
            m_streaming->deleteLater();
        }
        m_streamingHolders = 0; // the views that held it hold the stored row's now
        if (m_heights.contains(streamingId))
            m_heights.insert(row.id, m_heights.take(streamingId));
        m_streaming = new MarkdownDocument(this);
        const QModelIndex changed = index(m_shown - 1);
        emit dataChanged(changed, changed);
        emit pageChanged();
        return;
    }
    // A row older than the shown window stays among the hidden ones.
    if (at < firstShown()) {
        m_all.insert(at, row);
        emit pageChanged();
        return;
    }
    const int modelRow = int(at - firstShown());
    beginInsertRows({}, modelRow, modelRow);
    insertShown(at, row);
    endInsertRows();
    emit pageChanged();
}

void ChatMessageModel::insertShown(qsizetype at, const ChatMessageRow &row)
{
    m_all.insert(at, row);
    ++m_shown;
    // The window grows with it, so the newest row never pushes the oldest shown out.
    m_pageLimit = std::max(m_pageLimit, m_shown);
}

bool ChatMessageModel::updateRow(const ChatMessageRow &row)
{
    const qsizetype at = positionOf(row.id);
    if (at >= m_all.size() || m_all[at].id != row.id)
        return false;
    if (m_all[at] == row)
        return true;
    const bool retyped = delegateTypeOf(m_all[at]) != delegateTypeOf(row) && at >= firstShown();
    if (retyped) {
        // A list keeps a row's view through a change of its data: one of another type takes
        // its place instead.
        const int modelRow = int(at - firstShown());
        beginRemoveRows({}, modelRow, modelRow);
        m_all.removeAt(at);
        --m_shown;
        endRemoveRows();
        beginInsertRows({}, modelRow, modelRow);
        m_all.insert(at, row);
        ++m_shown;
        endInsertRows();
    } else {
        m_all[at] = row;
    }
    // What it shows changed (a waiting call refused to one line): the height its view had says nothing now.
    m_heights.remove(row.id);
    if (MarkdownDocument *document = m_documents.value(row.id))
        document->setText(row.content);
    if (at >= firstShown() && !retyped) {
        const QModelIndex changed = index(int(at - firstShown()));
        emit dataChanged(changed, changed);
    }
    if (at == m_all.size() - 1)
        emit pageChanged();
    return true;
}

void ChatMessageModel::removeRow(qint64 id)
{
    const qsizetype at = positionOf(id);
    if (at >= m_all.size() || m_all[at].id != id)
        return;
    dropDocument(id);
    m_heights.remove(id);
    if (at < firstShown()) {
        m_all.removeAt(at);
        emit pageChanged();
        return;
    }
    const int modelRow = int(at - firstShown());
    beginRemoveRows({}, modelRow, modelRow);
    m_all.removeAt(at);
    --m_shown;
    endRemoveRows();
    emit pageChanged();
}

void ChatMessageModel::setPageLimit(int limit)
{
    if (limit == m_pageLimit)
        return;
    m_pageLimit = limit;
    const int shown = std::clamp<int>(limit, 0, int(m_all.size()));
    if (shown > m_shown) {
        // Earlier rows come in above the ones shown.
        beginInsertRows({}, 0, shown - m_shown - 1);
        m_shown = shown;
        endInsertRows();
    } else if (shown < m_shown) {
        beginRemoveRows({}, 0, m_shown - shown - 1);
        m_shown = shown;
        endRemoveRows();
    }
    emit pageChanged();
}

void ChatMessageModel::resetPaging()
{
    setPageLimit(pageStep);
}

QVariant ChatMessageModel::showEarlier()
{
    const QVariant anchor = m_shown > 0 ? QVariant(m_all[firstShown()].id) : QVariant();
    const int next = std::min<int>(m_shown + pageStep, int(m_all.size()));
    ChatLayoutLog::shared().ring().add(QStringLiteral("earlier limit %1->%2 anchor=%3")
                                           .arg(m_pageLimit).arg(next)
                                           .arg(anchor.isValid() ? anchor.toString() : QStringLiteral("nil")));
    setPageLimit(std::max(next, m_pageLimit));
    return anchor;
}

QString ChatMessageModel::streamingText() const
{
    return m_pending.isEmpty() ? m_streaming->text() : m_streaming->text() + m_pending;
}

void ChatMessageModel::showStreaming()
{
    if (m_live || m_streaming->text().isEmpty())
        return;
    beginInsertRows({}, m_shown, m_shown);
    m_live = true;
    endInsertRows();
}

void ChatMessageModel::appendStreaming(const QString &delta)
{
    if (delta.isEmpty())
        return;
    // A network read brings hundreds of deltas at once: the document takes them all in one
    // step on the next turn of the loop. Laid out and announced delta by delta, a long reply
    // held the window for seconds.
    m_pending += delta;
    if (!m_flushQueued) {
        m_flushQueued = true;
        QMetaObject::invokeMethod(this, &ChatMessageModel::flushStreaming, Qt::QueuedConnection);
    }
}

void ChatMessageModel::flushStreaming()
{
    m_flushQueued = false;
    if (m_pending.isEmpty())
        return;
    m_streaming->append(std::exchange(m_pending, QString()));
    showStreaming();
}

void ChatMessageModel::setStreaming(const QString &text)
{
    m_pending.clear();
    if (!text.isEmpty()) {
        m_streaming->setText(text);
        showStreaming();
        return;
    }
    if (m_streaming->text().isEmpty())
        return;
    if (m_live) {
        beginRemoveRows({}, m_shown, m_shown);
        m_live = false;
        endRemoveRows();
    }
    m_heights.remove(streamingId);
    // The row's items go with their view; emptying the document first would take them down
    // one by one before that.
    m_streaming->deleteLater();
    m_streaming = new MarkdownDocument(this);
}

void ChatMessageModel::dropDocument(qint64 id)
{
    if (MarkdownDocument *document = m_documents.take(id))
        document->deleteLater();
}

void ChatMessageModel::holdDocument(qint64 id)
{
    if (id == streamingId)
        ++m_streamingHolders;
}

void ChatMessageModel::releaseDocument(qint64 id)
{
    // A view of a stream that ended without a reply may go only after the next reply took
    // its row over (and the count began again).
    if (id == streamingId)
        m_streamingHolders = std::max(0, m_streamingHolders - 1);
    dropDocument(id);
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
    const qsizetype at = positionOf(id);
    return at < m_all.size() && m_all[at].id == id ? int(at) : -1;
}

int ChatMessageModel::rowOf(qint64 id) const
{
    const int i = displayIndex(id);
    return i < 0 ? -1 : i - int(firstShown());
}

qreal ChatMessageModel::rowHeight(qint64 id, qreal width) const
{
    const auto kept = m_heights.constFind(id);
    if (kept != m_heights.cend() && std::abs(kept->width - width) < 0.5)
        return kept->height;
    if (id == streamingId) {
        // Its Markdown is parsed already: each row guesses as it will when it is built.
        const int rows = int(m_streaming->rows().size());
        if (rows == 0)
            return guessedReplyHeight(m_streaming->text(), width);
        qreal sum = replyButtons;
        for (int i = 0; i < rows; ++i)
            sum += MarkdownRange::guessedRowHeight(*m_streaming, i, width);
        return sum;
    }
    const qsizetype at = positionOf(id);
    return at < m_all.size() && m_all[at].id == id ? guessedHeight(m_all[at], width) : 0;
}

void ChatMessageModel::keepRowHeight(qint64 id, qreal width, qreal height)
{
    m_heights.insert(id, {width, height});
}

int ChatMessageModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : m_shown + (m_live ? 1 : 0);
}

QVariant ChatMessageModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() > m_shown || (index.row() == m_shown && !m_live))
        return {};
    if (index.row() == m_shown) {
        switch (role) {
        case IdRole: return streamingId;
        case RoleRole: return QStringLiteral("assistant");
        case ContentRole:
        case ToolTitleRole:
        case EndingRole: return QString();
        case ImagesRole: return QStringList();
        case HasCardRole:
        case CutOffRole: return false;
        case KindRole: return QStringLiteral("assistant.streaming");
        case QuoteRole: return QVariantMap();
        case DocumentRole: return QVariant::fromValue(static_cast<QObject *>(m_streaming));
        case StreamingRole: return true;
        case DelegateTypeRole: return int(Assistant);
        }
        return {};
    }
    const ChatMessageRow &m = m_all[firstShown() + index.row()];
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
    case CardRole: return m.card ? QVariant::fromValue(*m.card) : QVariant();
    case HasCardRole: return m.card.has_value();
    case DocumentRole: return QVariant::fromValue(static_cast<QObject *>(m_documents.value(m.id)));
    case StreamingRole: return false;
    case CutOffRole: return m.cutOff;
    case EndingRole: return m.ending;
    case DelegateTypeRole: return int(delegateTypeOf(m));
    case QuoteRole: return m.role == u"user" ? quoteOf(m.content) : QVariantMap();
    case KindRole: {
        ChatRowFacts facts;
        facts.role = m.role;
        facts.hasImage = !m.imageNames.isEmpty();
        facts.toolStatus = m.toolStatus;
        if (m.card)
            facts.cardType = m.card->type;
        facts.hasError = m.error.has_value();
        facts.content = m.content;
        return ChatLayoutLog::rowKind(facts);
    }
    }
    return {};
}

QVariantMap ChatMessageModel::quoteOf(const QString &content)
{
    const auto parts = QuickAskPrompt::parse(content);
    if (!parts)
        return {};
    return {{QStringLiteral("question"), parts->question},
            {QStringLiteral("selection"), parts->selection},
            {QStringLiteral("appName"), parts->appName ? QVariant(*parts->appName) : QVariant()}};
}

ChatMessageModel::DelegateType ChatMessageModel::delegateTypeOf(const ChatMessageRow &row)
{
    const bool tool = row.role == u"tool";
    const bool card = row.role == u"card";
    if (row.role == u"user")
        return User;
    if ((tool || card) && row.card)
        return Card;
    if (tool)
        return row.toolStatus == u"pending" ? PendingTool : Tool;
    if (row.role == u"event")
        return Event;
    if (row.role == u"intent")
        return Intent;
    if (card)
        return Empty;
    return Assistant;
}

QHash<int, QByteArray> ChatMessageModel::roleNames() const
{
    return {{IdRole, "messageId"}, {RoleRole, "role"}, {ContentRole, "content"}, {ImagesRole, "imageNames"},
            {ErrorRole, "errorText"}, {ToolNameRole, "toolName"}, {ToolTitleRole, "toolTitle"},
            {ToolArgsRole, "toolArgs"}, {ToolStatusRole, "toolStatus"}, {CardRole, "card"}, {HasCardRole, "hasCard"},
            {KindRole, "rowKind"}, {DocumentRole, "document"}, {StreamingRole, "streaming"}, {CutOffRole, "cutOff"},
            {DelegateTypeRole, "delegateType"}, {EndingRole, "ending"}, {QuoteRole, "quote"}};
}
