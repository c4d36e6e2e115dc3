#include "StatementPreviewModel.h"
#include "AppLanguage.h"
#include "DataStore.h"
#include "ExpenseRecord.h"
#include "FilingScreenServices.h"
#include "Money.h"
#include "RecordNumbers.h"
#include "Day.h"
#include "Uid.h"

#include <QCoreApplication>

#include <cmath>

namespace {

QString previewText(const char *text, int count = -1)
{
    return QCoreApplication::translate("StatementPreview", text, nullptr, count);
}

const QStringList &categoryValues()
{
    static const QStringList values = {"餐饮", "交通", "购物", "居住", "娱乐", "医疗", "教育", "人情", "旅行", "其他", "还款", "收入"};
    return values;
}

QString categoryTitle(const QString &category)
{
    // The stored word stays Chinese; only its display follows the interface language.
    return QCoreApplication::translate("StatementPreview", category.toUtf8().constData());
}

} // namespace

StatementPreviewModel::StatementPreviewModel(FilingScreenServices *services, QString file, StatementImport data,
                                             QObject *parent)
    : QAbstractListModel(parent), m_services(services), m_file(std::move(file)), m_data(std::move(data))
{
    for (const StatementRow &row : std::as_const(m_data.rows))
        count(row, 1);
}

// Adds (sign 1) or takes away (sign -1) an included row's share of the totals.
void StatementPreviewModel::count(const StatementRow &row, int sign)
{
    if (!row.include)
        return;
    m_includedCount += sign;
    const qint64 fen = fenOfYuan(row.amount).value_or(0);
    if (row.amount > 0)
        m_spendingFen += sign * fen;
    else if (row.amount < 0)
        m_incomeFen -= sign * fen;
}

int StatementPreviewModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_data.rows.size());
}

QVariant StatementPreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_data.rows.size())
        return {};
    const StatementRow &row = m_data.rows.at(index.row());
    switch (role) {
    case TitleRole:
        return row.note.isEmpty() ? categoryTitle(row.category) : row.note;
    case DayTextRole:
        return monthDayText(row.day, currentLanguage());
    case CategoryRole:
        return row.category;
    case CategoryTitleRole:
        return categoryTitle(row.category);
    case IncludeRole:
        return row.include;
    case SkipTextRole:
        return row.skipReason ? categoryTitle(*row.skipReason) : QString();
    case AmountTextRole:
        return (row.amount < 0 ? QStringLiteral("+¥") : QStringLiteral("-¥")) + moneyText(std::fabs(row.amount));
    case IncomeRole:
        return row.amount < 0;
    case LastRole:
        return index.row() == m_data.rows.size() - 1;
    default:
        return {};
    }
}

QHash<int, QByteArray> StatementPreviewModel::roleNames() const
{
    return {{TitleRole, "title"},           {DayTextRole, "dayText"},       {CategoryRole, "category"},
            {IncludeRole, "include"},       {SkipTextRole, "skipText"},     {AmountTextRole, "amountText"},
            {IncomeRole, "income"},         {LastRole, "last"},             {CategoryTitleRole, "categoryTitle"}};
}

QString StatementPreviewModel::title() const
{
    if (m_data.source == StatementImport::Source::generic)
        return previewText("导入账单");
    return previewText("导入%1账单").arg(categoryTitle(StatementImport::rawValue(m_data.source)));
}

QString StatementPreviewModel::summary() const
{
    QString text = previewText("%1 · 共 %n 笔，将导入 %2 笔：支出 ¥%3", int(m_data.rows.size()))
                       .arg(m_file)
                       .arg(includedCount())
                       .arg(moneyTextOfFen(spendingFen()));
    if (const qint64 income = incomeFen(); income > 0)
        text += previewText("，收入 ¥%1").arg(moneyTextOfFen(income));
    return text;
}

QString StatementPreviewModel::importText() const
{
    return previewText("导入 %1 笔").arg(includedCount());
}

QStringList StatementPreviewModel::categories() const
{
    return categoryValues();
}

QStringList StatementPreviewModel::categoryTitles() const
{
    QStringList titles;
    for (const QString &category : categoryValues())
        titles << categoryTitle(category);
    return titles;
}

void StatementPreviewModel::setInclude(int row, bool include)
{
    if (row < 0 || row >= m_data.rows.size() || m_data.rows[row].include == include)
        return;
    count(m_data.rows[row], -1);
    m_data.rows[row].include = include;
    count(m_data.rows[row], 1);
    emit dataChanged(index(row), index(row), {IncludeRole});
    emit totalsChanged();
}

void StatementPreviewModel::setCategory(int row, const QString &category)
{
    if (row < 0 || row >= m_data.rows.size() || !categoryValues().contains(category)
        || m_data.rows[row].category == category)
        return;
    m_data.rows[row].category = category;
    emit dataChanged(index(row), index(row), {CategoryRole, CategoryTitleRole, TitleRole});
}

bool StatementPreviewModel::importIncluded()
{
    if (!m_services || !m_services->store() || includedCount() == 0)
        return false;
    DataStore &store = *m_services->store();
    ModelContext &context = store.context();
    QList<std::shared_ptr<ExpenseRecord>> made;
    context.holdSaves();
    for (const StatementRow &row : std::as_const(m_data.rows)) {
        if (!row.include)
            continue;
        const QDateTime now = QDateTime::currentDateTime();
        auto record = std::make_shared<ExpenseRecord>(nextRecordNumber<ExpenseRecord>(), row.amount, row.category,
                                                      row.note, row.day, now);
        record->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
        context.insert(record);
        made << record;
    }
    const bool saved = store.save();
    if (!saved) {
        // Nothing half-imported stays behind to be saved later with other changes.
        for (const auto &record : std::as_const(made))
            context.remove(record);
    }
    context.releaseSaves();
    if (!saved) {
        m_services->toast(QCoreApplication::translate("StatementPreview", "保存失败：数据暂时无法写入，请稍后再试"));
        return false;
    }
    m_services->toast(previewText("已导入 %n 笔记账", int(made.size())));
    emit dismissRequested();
    return true;
}

void StatementPreviewModel::cancel()
{
    emit dismissRequested();
}

QString StatementPreviewModel::moneyText(double yuan)
{
    if (!std::isfinite(yuan))
        return QStringLiteral("0");
    return formatYuan(yuan, MoneyStyle::plain());
}

QString StatementPreviewModel::moneyTextOfFen(qint64 fen)
{
    return formatFen(fen, MoneyStyle::plain());
}
