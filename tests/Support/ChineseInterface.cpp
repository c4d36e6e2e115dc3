#include "AppLanguage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// Texts are checked in the interface's source language, whatever the machine's locale is.
// Linked into the test programs that want it (OndravaTestChinese).
class ChineseInterface : public testing::Environment
{
public:
    void SetUp() override { m_override = std::make_unique<LanguageOverride>(QStringLiteral("zh")); }
    void TearDown() override { m_override.reset(); }

private:
    std::unique_ptr<LanguageOverride> m_override;
};

const auto *registered = testing::AddGlobalTestEnvironment(new ChineseInterface);

} // namespace
