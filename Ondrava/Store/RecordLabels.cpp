/*
 * Maps mood scores and meal type texts to fixed Chinese labels, with a default label for unknown
 * input.
 */
#include "RecordLabels.h"

using namespace Qt::StringLiterals;

QString moodLabel(int score)
{
    switch (score) {
    case 1:
        return u"很低落"_s;
    case 2:
        return u"有点低"_s;
    case 4:
        return u"不错"_s;
    case 5:
        return u"很好"_s;
    default:
        return u"一般"_s;
    }
}

QString mealTypeLabel(const QString &type)
{
    if (type == u"breakfast")
        return u"早餐"_s;
    if (type == u"lunch")
        return u"午餐"_s;
    if (type == u"dinner")
        return u"晚餐"_s;
    // Matching is case-sensitive, so "Lunch" lands here too.
    return u"加餐"_s;
}
