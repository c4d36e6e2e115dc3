#include "AppLanguage.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

// The tools' texts are checked in the interface's source language, whatever the machine's
// locale is.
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

// Texts in failure messages as text, not as bytes.
QT_BEGIN_NAMESPACE
inline void PrintTo(const QString &text, std::ostream *os)
{
    *os << '"' << text.toStdString() << '"';
}
QT_END_NAMESPACE
