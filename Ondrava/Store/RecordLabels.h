#pragma once

#include <QString>

// The mood scale, 1 to 5; any other score reads as "一般".
QString moodLabel(int score);
// "breakfast", "lunch", "dinner"; anything else reads as "加餐".
QString mealTypeLabel(const QString &type);
