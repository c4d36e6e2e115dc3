// Money on the finance screen and in the brief reads the same whatever the machine's locale.
#include "BriefingSignals.h"

#include <QLocale>

#include <gtest/gtest.h>

TEST(AmountTextLocaleTest, SameTextUnderEveryLocale)
{
    const QLocale locales[] = {QLocale(QLocale::German, QLocale::Germany), QLocale(QLocale::French, QLocale::France),
                               QLocale(QLocale::English, QLocale::UnitedStates),
                               QLocale(QLocale::Chinese, QLocale::China)};
    for (const QLocale &locale : locales) {
        SCOPED_TRACE(locale.name().toStdString());
        QLocale::setDefault(locale);
        EXPECT_EQ(amountText(1234.5), QStringLiteral("¥1,234.50"));
        EXPECT_EQ(amountText(1234567), QStringLiteral("¥1,234,567"));
        EXPECT_EQ(amountText(-20), QStringLiteral("¥-20"));
    }
    QLocale::setDefault(QLocale::system());
}
