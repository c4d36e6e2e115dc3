/*
 * Feeds the list of logged assistant actions with rows of ready-to-show text, read from the store
 * in pages. The constructor and each save that touches the log run reload(), which reads the shown
 * span again from the top; loadMore() appends the next page below it. Both go through read() and
 * set m_atEnd. The row count in m_rows doubles as the offset of the next page, so the rows must
 * stay one unbroken run from the newest.
 */
#include "AuditScreenModel.h"

#include "ActionLogRecord.h"
#include "AppLanguage.h"
#include "DataStore.h"

#include <QLocale>
#include <QVariantMap>

#include <algorithm>

namespace {

// An English interface gets QLocale's English time format whatever the system is set to; other
// languages take the system's own format. An invalid time gives an empty text.
QString timeText(const QDateTime &at)
{
    if (!at.isValid())
        return {};
    const QDateTime local = at.toLocalTime();
    const QString language = currentLanguage();
    const QLocale locale = language == QLatin1String("en") ? QLocale(QLocale::English) : QLocale::system();
    return monthDayText(local.date().month(), local.date().day(), language) + u' '
        + locale.toString(local.time(), QLocale::ShortFormat);
}

} // namespace

AuditScreenModel::AuditScreenModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent)
{
    if (m_deps.store) {
        connect(m_deps.store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            if (models.contains(ActionLogRecord::staticSchema().typeName))
                reload();
        });
    }
    reload();
}

std::pair<QString, QString> AuditScreenModel::status(const QString &status)
{
    if (status == QLatin1String("auto"))
        return {localizedText(QStringLiteral("自动")), QStringLiteral("secondary")};
    if (status == QLatin1String("approved"))
        return {localizedText(QStringLiteral("已批准")), QStringLiteral("accent")};
    if (status == QLatin1String("rejected"))
        return {localizedText(QStringLiteral("已拒绝")), QStringLiteral("faint")};
    if (status == QLatin1String("denied"))
        return {localizedText(QStringLiteral("已禁止")), QStringLiteral("faint")};
    return {localizedText(QStringLiteral("失败")), QStringLiteral("danger")};
}

// The record number breaks ties between equal times. Without it their order could differ between
// two reads, and a page cut by offset could repeat or miss a row.
QVariantList AuditScreenModel::read(int offset, int count) const
{
    QVariantList rows;
    if (!m_deps.store || count <= 0)
        return rows;
    // Newest first through the index on the time, a page at a time however long the log is.
    const auto logs = m_deps.store->fetch<ActionLogRecord>(FetchDescriptor{
        std::nullopt,
        {ActionLogRecord::q(ActionLogRecord::f_at).descending(), ActionLogRecord::q(ActionLogRecord::f_id).descending()},
        count, offset});
    rows.reserve(logs.size());
    for (const auto &log : logs) {
        const auto [label, tone] = status(log->status());
        rows << QVariantMap{{QStringLiteral("id"), log->id()},
                            {QStringLiteral("title"), log->title()},
                            {QStringLiteral("status"), label},
                            {QStringLiteral("tone"), tone},
                            {QStringLiteral("time"), timeText(log->at())},
                            {QStringLiteral("args"), localizedText(QStringLiteral("参数：%1")).arg(log->args())},
                            {QStringLiteral("result"), localizedText(QStringLiteral("结果：%1")).arg(log->result())}};
    }
    return rows;
}

void AuditScreenModel::reload()
{
    // Keeps the list at its length: 0 rows ask for 40, 95 for 95, and never more than 200.
    const int wanted = std::clamp(m_rows.count(), pageRows, shownRows);
    const QVariantList rows = read(0, wanted);
    m_atEnd = rows.size() < wanted;
    m_rows.setRows(rows);
}

void AuditScreenModel::loadMore()
{
    const int shown = m_rows.count();
    if (m_atEnd || shown >= shownRows)
        return;
    // A restore's slices are visible to reads before it commits or rolls back; the commit's
    // didSave reloads, and the list asks again as it scrolls.
    if (m_deps.store && m_deps.store->context().inBatch())
        return;
    const int wanted = std::min(pageRows, shownRows - shown);
    const QVariantList more = read(shown, wanted);
    // A log of exactly 40 rows leaves m_atEnd false after the first page; the next read is empty
    // and sets it.
    m_atEnd = more.size() < wanted;
    if (!more.isEmpty())
        m_rows.setRows(m_rows.rows() + more);
}

void AuditScreenModel::toggle(qint64 id)
{
    // The open row's own number folds it; another number moves the unfolding there.
    m_open = m_open == id ? 0 : id;
    emit openChanged();
}
