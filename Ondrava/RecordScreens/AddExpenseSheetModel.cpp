/*
 * Holds the fields of the expense sheet and turns them into a record. QML edits the fields through
 * the setters, and save() builds the record and passes it to onSave, which does the storing.
 * canSave() and makeRecord() apply the same amount test, so a sheet that can't be saved yields no
 * record.
 */
#include "AddExpenseSheetModel.h"

#include "AppLanguage.h"
#include "DayValue.h"
#include "ExpenseRecord.h"
#include "NumberReading.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <QVariantMap>

// The keys themselves go into the record, while categoryOptions() localizes only their labels. The
// first key is the default, so reordering the list changes what a fresh sheet selects.
const QStringList &AddExpenseSheetModel::categoryKeys()
{
    static const QStringList keys{QStringLiteral("餐饮"), QStringLiteral("交通"), QStringLiteral("购物"),
                                  QStringLiteral("居住"), QStringLiteral("娱乐"), QStringLiteral("医疗"),
                                  QStringLiteral("教育"), QStringLiteral("人情"), QStringLiteral("旅行"),
                                  QStringLiteral("其他"), QStringLiteral("还款")};
    return keys;
}

AddExpenseSheetModel::AddExpenseSheetModel(QObject *parent) : FormSheet(parent), m_category(categoryKeys().first()) {}

void AddExpenseSheetModel::reset(const Day &today)
{
    // Fields are written directly, so the view gets a single changed() once all of them are
    // consistent.
    m_income = false;
    m_amount.clear();
    m_category = categoryKeys().first();
    m_note.clear();
    m_date = today;
    emit changed();
}

QVariant AddExpenseSheetModel::date() const
{
    return DayValue::of(m_date);
}

void AddExpenseSheetModel::setDate(const QVariant &date)
{
    // A value that does not read as a day leaves the current date in place.
    if (const auto day = DayValue::from(date))
        assign(m_date, day);
}

bool AddExpenseSheetModel::canSave() const
{
    const auto value = readMoney(m_amount);
    return value && *value > 0;
}

QVariantList AddExpenseSheetModel::categoryOptions() const
{
    QVariantList out;
    for (const QString &key : categoryKeys())
        out << QVariantMap{{QStringLiteral("value"), key}, {QStringLiteral("label"), localizedText(key)}};
    return out;
}

std::shared_ptr<ExpenseRecord> AddExpenseSheetModel::makeRecord(const QDateTime &now) const
{
    const auto value = readMoney(m_amount);
    if (!value || *value <= 0)
        return nullptr;
    // Without a chosen day, as before the first reset(), the record takes the local day of `now`.
    const Day day = m_date.value_or(Day::fromLocal(now));
    // Spending is stored positive and income negative: 25 becomes 25 or -25. Income also ignores
    // the selected category and uses its own fixed one.
    auto record = std::make_shared<ExpenseRecord>(nextRecordNumber<ExpenseRecord>(), m_income ? -*value : *value,
                                                  m_income ? QStringLiteral("收入") : m_category, m_note, day, now);
    record->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
    return record;
}

void AddExpenseSheetModel::save()
{
    // Does nothing when the amount is missing, unreadable or not above zero, or when no onSave is
    // set.
    if (const auto record = makeRecord(clock->now()); record && onSave)
        onSave(record);
}
