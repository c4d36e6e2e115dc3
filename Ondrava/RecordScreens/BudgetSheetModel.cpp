#include "BudgetSheetModel.h"

#include "NumberReading.h"

void BudgetSheetModel::reset(double initial)
{
    // Whole yuan; a budget without a whole-number form leaves the field empty.
    const QString whole = initial > 0 ? wholeNumberText(initial) : QString();
    m_value = whole == QStringLiteral("—") ? QString() : whole;
    emit changed();
}

void BudgetSheetModel::setValue(const QString &value)
{
    if (m_value != value) {
        m_value = value;
        emit changed();
    }
}

double BudgetSheetModel::budget() const
{
    return readMoney(m_value).value_or(0);
}

void BudgetSheetModel::save()
{
    if (onSave)
        onSave(budget());
}
