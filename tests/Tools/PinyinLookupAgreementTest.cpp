#include "Person.h"
#include "PersonRef.h"
#include "PinyinKey.h"
#include "TestEnvironment.h"

namespace {

class PinyinLookupAgreementTest : public OndravaTest
{
};

} // namespace

// The person lookup and the store's pinyin rule are one rule: a padded query, a padded name or a
// relation word gives the same answer through either door.
TEST_F(PinyinLookupAgreementTest, LookupAndStoreRuleAgree)
{
    struct Case
    {
        QString query;
        QString name;
        QString realName;
        QString relation;
        bool matches;
    };
    const Case cases[] = {
        {u"zs"_qs, u"张三"_qs, {}, {}, true},
        {u" zhang\t"_qs, u"张三"_qs, {}, {}, true},
        // Only spaces and tabs are trimmed off a query; other padding keeps it from being plain letters.
        {u"zs\u00a0"_qs, u"张三"_qs, {}, {}, false},
        {u"zs\u3000"_qs, u"张三"_qs, {}, {}, false},
        {u"zs\n"_qs, u"张三"_qs, {}, {}, false},
        {u"lw"_qs, u"Tom"_qs, u"\u3000李伟 "_qs, {}, true},
        {u"mama"_qs, u"小满"_qs, {}, u"妈妈"_qs, true},
        {u"sa"_qs, u"张三"_qs, {}, {}, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString() + " / " + c.name.toStdString());
        const Person person(1, c.name, c.relation, std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
                            QDateTime(), QString(), QString(), QString(), QString(), false, c.realName);
        EXPECT_EQ(pinyinQueryMatches(c.query, c.name, c.realName, c.relation), c.matches);
        EXPECT_EQ(pinyinMatches(person, c.query), c.matches);
    }
}
