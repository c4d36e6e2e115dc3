/*
 * Edits the daily calorie target as digits and hands the text to onStore, which also decides
 * whether the sheet closes.
 */
#include "CalorieTargetSheetModel.h"

#include "Region.h"
#include "TextCut.h"

void CalorieTargetSheetModel::reset(const QString &stored, const QString &estimate)
{
    m_text = stored;
    m_placeholder = estimate;
    emit changed();
}

void CalorieTargetSheetModel::setText(const QString &text)
{
    // "1,800 kcal" becomes "1800"; a minus sign or decimal point is dropped as well, so "-5"
    // becomes "5".
    QString digits;
    for (const QChar c : text)
        if (c >= u'0' && c <= u'9')
            digits.append(c);
    // Longer than any target: nothing beyond 32 bits reaches the profile.
    digits.truncate(9);
    if (digits == m_text)
        return;
    m_text = digits;
    emit changed();
}

void CalorieTargetSheetModel::save()
{
    if (onStore)
        onStore(trimSpacesTabs(m_text));
}

void CalorieTargetSheetModel::restoreAuto()
{
    if (onStore)
        onStore(QString());
}
