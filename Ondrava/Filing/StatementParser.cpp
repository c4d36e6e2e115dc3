#include "StatementParser.h"

#include "TextCut.h"

#include <algorithm>
#include <cmath>

namespace {

const QStringList kDateNames = {"交易时间", "交易日期", "记账日期", "日期", "时间", "Date", "date"};
const QStringList kAmountNames = {"金额(元)", "金额", "交易金额", "Amount", "amount"};
const QStringList kExpenseNames = {"支出金额", "支出", "借方金额"};
const QStringList kIncomeNames = {"收入金额", "收入", "贷方金额"};
const QStringList kDirectionNames = {"收/支"};
const QStringList kCategoryNames = {"交易分类"};
const QStringList kTypeNames = {"交易类型"};
const QStringList kCounterpartyNames = {"交易对方", "对方户名", "商户", "Merchant", "merchant"};
const QStringList kDescriptionNames = {"商品说明", "商品", "摘要", "交易摘要", "描述", "说明", "Description", "description"};
const QStringList kStatusNames = {"交易状态", "当前状态"};
const QStringList kRemarkNames = {"备注"};

std::optional<int> findColumn(const QStringList &header, const QStringList &names)
{
    for (const QString &name : names) {
        for (int i = 0; i < header.size(); ++i) {
            if (header.at(i) == name)
                return i;
        }
    }
    for (const QString &name : names) {
        for (int i = 0; i < header.size(); ++i) {
            if (header.at(i).contains(name, Qt::CaseInsensitive))
                return i;
        }
    }
    return std::nullopt;
}

QString cell(const QStringList &row, std::optional<int> column)
{
    if (!column || *column >= row.size())
        return QString();
    const QString &text = row.at(*column);
    return text == u"/" ? QString() : text;
}

} // namespace

StatementParser::StatementParser(const QList<ExistingExpense> &existing) : m_existing(existing)
{
    for (qsizetype i = 0; i < existing.size(); ++i)
        m_byDay[existing.at(i).day].append(i);
}

void StatementParser::add(const QStringList &row)
{
    if (m_columns)
        addData(row);
    else
        findHeader(row);
}

bool StatementParser::findHeader(const QStringList &header)
{
    const auto date = findColumn(header, kDateNames);
    if (!date)
        return false;
    Columns columns;
    columns.amount = findColumn(header, kAmountNames);
    columns.expense = findColumn(header, kExpenseNames);
    columns.income = findColumn(header, kIncomeNames);
    if (!columns.amount && !columns.expense && !columns.income)
        return false;
    columns.date = *date;
    columns.direction = findColumn(header, kDirectionNames);
    columns.category = findColumn(header, kCategoryNames);
    columns.type = findColumn(header, kTypeNames);
    columns.counterparty = findColumn(header, kCounterpartyNames);
    columns.description = findColumn(header, kDescriptionNames);
    columns.status = findColumn(header, kStatusNames);
    columns.remark = findColumn(header, kRemarkNames);
    m_columns = columns;

    if (header.contains(QStringLiteral("交易分类"))) {
        m_source = StatementImport::Source::alipay;
    } else if (header.contains(QStringLiteral("交易类型"))
               && std::any_of(header.begin(), header.end(),
                              [](const QString &c) { return c.startsWith(QStringLiteral("金额")); })) {
        m_source = StatementImport::Source::wechat;
    }
    return true;
}

void StatementParser::addData(const QStringList &row)
{
    const Columns &columns = *m_columns;
    m_anyDataRow = true;
    // Every row below the header counts towards the majority, usable or not.
    const auto value = StatementFile::parseNumber(cell(row, columns.amount));
    if (!columns.direction && value) {
        ++m_numbers;
        if (*value < 0)
            ++m_negatives;
    }

    const auto day = StatementFile::parseDate(cell(row, columns.date));
    if (!day)
        return;
    const QString status = cell(row, columns.status);
    const QString direction = cell(row, columns.direction);

    Pending pending;
    double magnitude = 0;
    if (value) {
        if (*value == 0)
            return;
        if (columns.direction)
            pending.received = direction.contains(QStringLiteral("收入"));
        else
            pending.value = value;
        magnitude = std::fabs(*value);
    } else if (const auto e = StatementFile::parseNumber(cell(row, columns.expense)); e && *e != 0) {
        magnitude = std::fabs(*e);
    } else if (const auto in = StatementFile::parseNumber(cell(row, columns.income)); in && *in != 0) {
        magnitude = std::fabs(*in);
        pending.received = true;
    } else {
        return;
    }

    const QString counterparty = cell(row, columns.counterparty);
    const QString description = cell(row, columns.description);
    QStringList noteParts;
    if (!counterparty.isEmpty())
        noteParts << counterparty;
    if (!description.isEmpty() && !(noteParts.size() == 1 && noteParts.first() == description))
        noteParts << description;
    const QString fullNote = noteParts.join(QStringLiteral(" · "));

    StatementRow &out = pending.row;
    out.id = int(m_rows.size());
    out.day = *day;
    out.amount = magnitude;
    out.note = leadingCharacters(fullNote, 60);
    const QString typeText = cell(row, columns.type);
    // A row that turns out to be money received is "收入" whatever its text says.
    if (!pending.received) {
        const QString categoryText = QStringList{cell(row, columns.category), typeText, counterparty, description,
                                                 cell(row, columns.remark)}
                                         .join(u' ');
        out.category = StatementFile::categorize(categoryText, false);
    }

    if (direction.contains(QStringLiteral("不计收支")) || (columns.direction && direction.isEmpty())) {
        out.skipReason = QStringLiteral("不计收支");
    } else if (status.contains(QStringLiteral("退款")) || typeText.contains(QStringLiteral("退款"))) {
        out.skipReason = QStringLiteral("退款");
    } else if (status.contains(QStringLiteral("关闭")) || status.contains(QStringLiteral("失败"))) {
        out.skipReason = QStringLiteral("交易未成功");
    } else {
        pending.key = counterparty.isEmpty() ? fullNote : counterparty;
        pending.noteEmpty = fullNote.isEmpty();
    }
    m_rows.append(std::move(pending));
}

std::optional<StatementImport> StatementParser::finish()
{
    if (!m_columns || m_rows.isEmpty())
        return std::nullopt;
    const bool negativesMajority = m_anyDataRow && m_numbers > 0 && m_negatives * 2 > m_numbers;
    StatementImport result;
    result.source = m_source;
    result.rows.reserve(m_rows.size());
    for (Pending &pending : m_rows) {
        StatementRow &out = pending.row;
        const bool received =
            pending.value ? (negativesMajority ? *pending.value > 0 : *pending.value < 0) : pending.received;
        if (received) {
            out.amount = -out.amount;
            out.category = QStringLiteral("收入");
        }
        if (!out.skipReason) {
            for (const qsizetype index : m_byDay.value(out.day)) {
                const ExistingExpense &e = m_existing.at(index);
                if (std::fabs(out.amount - e.amount) < 0.005
                    && (pending.noteEmpty || e.note == out.note || e.note.contains(pending.key))) {
                    out.skipReason = QStringLiteral("已记过");
                    break;
                }
            }
        }
        out.include = !out.skipReason.has_value();
        result.rows.append(std::move(out));
    }
    m_rows.clear();
    return result;
}
