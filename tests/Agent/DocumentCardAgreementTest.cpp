// The card a tap opens and the card the assistant's document tool builds name the owner alike.
#include "DocumentTools.h"
#include "IntentCards.h"

#include "Records.h"
#include "TestRecords.h"

#include <gtest/gtest.h>

// Each owner and document goes through both card builders, and the results are compared with each
// other and with fixed texts. A relation like 妈妈 replaces the name in the title, while 父母 or an
// empty relation leaves 张丽 there. A document name that already holds the name or the relation gets
// no second prefix.
TEST(DocumentCardAgreementTest, TappedAndToolCardsNameTheOwnerAlike)
{
    struct Case
    {
        const char *name;
        const char *relation;
        const char *documentName;
        const char *title;
        const char *owner;
    };
    const Case cases[] = {
        {"张丽", "妈妈", "护照", "妈妈的护照", "妈妈 · 张丽"},
        {"张丽", "父母", "护照", "张丽的护照", "父母 · 张丽"},
        {"张丽", "", "护照", "张丽的护照", "张丽"},
        {"妈妈", "妈妈", "护照", "妈妈的护照", "妈妈"},
        {"张丽", "妻子", "张丽的驾照", "张丽的驾照", "妻子 · 张丽"},
        {"王明", "老公", "老公的社保卡", "老公的社保卡", "老公 · 王明"},
    };
    const Day today{2024, 8, 1};
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " / " + c.relation + " / " + c.documentName);
        const Person owner(2, QString::fromUtf8(c.name), QString::fromUtf8(c.relation), std::nullopt, std::nullopt,
                           std::nullopt, QString(), QString(), QDateTime(), QString(), QString(), QString(), QString(),
                           false, QString());
        auto document = makeDocument(1, QStringLiteral("passport"), QString::fromUtf8(c.documentName), Day{2024, 8, 31});

        const auto tapped = IntentCards::document(*document, today, QStringLiteral("首页"), &owner, false).card;
        const auto built = documentCard(*document, &owner);
        EXPECT_EQ(tapped.title, QString::fromUtf8(c.title));
        EXPECT_EQ(built.title, QString::fromUtf8(c.title));
        EXPECT_EQ(tapped.owner, built.owner);
        // The masked number and the date have no expected text here; the two builders only have to
        // agree.
        EXPECT_EQ(tapped.masked, built.masked);
        EXPECT_EQ(tapped.date, built.date);
        // Both builders were just compared, so one literal pins both. Where name and relation are
        // the same word, it appears once.
        EXPECT_EQ(tapped.owner, QString::fromUtf8(c.owner));
    }
}
