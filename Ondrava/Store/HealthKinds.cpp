/*
 * Holds the fixed table of health measurement kinds and looks up a label or unit by scanning it
 * for the key.
 */
#include "HealthKinds.h"

using namespace Qt::StringLiterals;

namespace HealthKinds {

const QList<Kind> &all()
{
    static const QList<Kind> kinds{
        {u"weight"_s, u"体重"_s, u"kg"_s},
        {u"blood_pressure"_s, u"血压"_s, u"mmHg"_s},
        {u"heart_rate"_s, u"心率"_s, u"次/分"_s},
        {u"blood_sugar"_s, u"血糖"_s, u"mmol/L"_s},
        {u"sleep"_s, u"睡眠"_s, u"小时"_s},
        {u"steps"_s, u"步数"_s, u"步"_s},
        {u"exercise"_s, u"运动"_s, u"分钟"_s},
        {u"other"_s, u"其他"_s, QString()},
    };
    return kinds;
}

QString label(const QString &key)
{
    for (const Kind &kind : all()) {
        if (kind.key == key)
            return kind.label;
    }
    return key;
}

// An empty result does not prove the key unknown, since "other" is in the table with an empty
// unit.
QString unit(const QString &key)
{
    for (const Kind &kind : all()) {
        if (kind.key == key)
            return kind.unit;
    }
    return {};
}

} // namespace HealthKinds
