#include "AppDefaults.h"
#include "TestEnvironment.h"

#include <QFile>

class AppDefaultsTest : public OndravaTest {};

TEST_F(AppDefaultsTest, MissingAndNonNumericIntegersReadAsZero)
{
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Person")), 0);
    appDefaults().setValue(QStringLiteral("seq.Person"), QStringLiteral("abc"));
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Person")), 0);
    appDefaults().setValue(QStringLiteral("seq.Person"), 41);
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Person")), 41);
}

TEST_F(AppDefaultsTest, ValuesSurviveAReopen)
{
    appDefaults().setValue(QStringLiteral("provider_active"), QStringLiteral("deepseek"));
    appDefaults().sync();
    setAppDefaultsFile(env.defaultsFile());
    EXPECT_EQ(appDefaults().string(QStringLiteral("provider_active")), QStringLiteral("deepseek"));
}
