#include "Tool.h"

#include <gtest/gtest.h>

// The agent finds a model's tool call by its exact name: no trimming, letter case counts.
TEST(ToolLookupTest, NamesMatchExactly)
{
    Tool tool;
    tool.name = QStringLiteral("add_reminder");
    ToolRegistry registry({tool}, {});
    ASSERT_NE(registry.byName(QStringLiteral("add_reminder")), nullptr);
    for (const char *name : {"Add_Reminder", "ADD_REMINDER", " add_reminder", "add_reminder ", "add_reminder\n", ""})
        EXPECT_EQ(registry.byName(QString::fromLatin1(name)), nullptr) << '"' << name << '"';
}
