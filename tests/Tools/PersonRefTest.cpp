/*
 * Checks how a word for a person is cleaned, mapped to a relation and matched against a list of
 * people. The word helpers are tested first, then PersonRef::resolve, which builds on such words,
 * then the grouping of relations and the labels people are shown with. The people are plain
 * objects passed in as lists, so no store is involved.
 */
#include "AppLanguage.h"
#include "Person.h"
#include "PersonRef.h"
#include "TestEnvironment.h"
#include "ToolTestSupport.h"

namespace {

std::shared_ptr<Person> person(qint64 id, const QString &name, const QString &relation = {}, const QString &realName = {})
{
    return std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt, QString(), QString(),
                                    QDateTime(), QString(), QString(), QString(), QString(), false, realName);
}

// Keeps the order of the result, so comparisons check the order of the people as well as who was
// found.
QList<qint64> ids(const QList<std::shared_ptr<Person>> &people)
{
    QList<qint64> out;
    for (const auto &p : people)
        out << p->id();
    return out;
}

class PersonRefTest : public OndravaTest
{
};

} // namespace

TEST_F(PersonRefTest, WordsThatMeanTheUserAndCleanedWords)
{
    // Padding and letter case do not matter, and a possessive 我的 in front is allowed. 我妈 and 我们
    // start with the same character but mean other people.
    for (const char *word : {"我", " 本人 ", "Me", "myself", "我的自己"})
        EXPECT_TRUE(isSelfWord(QString::fromUtf8(word))) << word;
    EXPECT_FALSE(isSelfWord(std::nullopt));
    EXPECT_FALSE(isSelfWord(QStringLiteral("我妈")));
    EXPECT_FALSE(isSelfWord(QStringLiteral("我们")));

    // Possessives are removed at both ends, in Chinese and English. 我自己 stays whole, although 我妈
    // loses its first character.
    const QList<QPair<QString, QString>> normalized{
        {"我的妈妈", "妈妈"}, {"我家老公", "老公"}, {"我妈", "妈"}, {"妈妈的", "妈妈"},
        {"My Mom's", "Mom"}, {"our dad", "dad"}, {"我自己", "我自己"}};
    for (const auto &[word, expected] : normalized)
        EXPECT_EQ(normalizeRelationWord(word), expected) << word.toStdString();
    EXPECT_EQ(relationToStore(QStringLiteral("my mom")), QStringLiteral("Mom"));
    EXPECT_EQ(relationToStore(QStringLiteral("老妈")), QStringLiteral("妈妈"));
    // A word that is no known relation gives an empty string, so a name is not stored as a
    // relation.
    EXPECT_EQ(relationToStore(QStringLiteral("小满")), QString());
    EXPECT_EQ(cleanPersonWord(QStringLiteral("my mom's")), QStringLiteral("Mom"));
    EXPECT_EQ(cleanPersonWord(QStringLiteral("our Lily")), QStringLiteral("Lily"));
    EXPECT_EQ(cleanPersonWord(QStringLiteral("我的小满")), QStringLiteral("小满"));
}

TEST_F(PersonRefTest, ResolveTakesTheFirstPassThatFindsAnyone)
{
    // An exact name wins: person 2 has the relation 妈妈 but is not added, because person 1 already
    // answers to the word.
    const QList<std::shared_ptr<Person>> named{person(1, "妈妈"), person(2, "张丽", "妈妈")};
    EXPECT_EQ(ids(PersonRef::resolve("妈妈", named)), QList<qint64>{1});

    const QList<std::shared_ptr<Person>> parents{person(1, "张丽", "妈妈"), person(2, "王强", "爸爸"), person(3, "张三")};
    EXPECT_EQ(ids(PersonRef::resolve("父母", parents)), (QList<qint64>{1, 2}));
    EXPECT_EQ(ids(PersonRef::resolve("mom", parents)), QList<qint64>{1});
    EXPECT_EQ(ids(PersonRef::resolve("我妈", parents)), QList<qint64>{1});
    EXPECT_TRUE(PersonRef::resolve("我", parents).isEmpty());
    EXPECT_EQ(ids(PersonRef::resolve("张三的护照", parents)), QList<qint64>{3});
    // A single character from inside a name is too little to match, whereas the pinyin initials
    // below do find 张三.
    EXPECT_TRUE(PersonRef::resolve("三", parents).isEmpty());
    EXPECT_EQ(ids(PersonRef::resolve("zs", parents)), QList<qint64>{3});
    EXPECT_EQ(ids(PersonRef::resolve("ZS", parents)), QList<qint64>{3});
    EXPECT_TRUE(PersonRef::resolve("zs1", parents).isEmpty());

    const QList<std::shared_ptr<Person>> wife{person(7, "小芳", "妻子")};
    for (const char *word : {"老婆", "wife", "爱人", "配偶"})
        EXPECT_EQ(ids(PersonRef::resolve(QString::fromUtf8(word), wife)), QList<qint64>{7}) << word;
    // 配偶 covers either spouse, but a word for a husband must not find a wife.
    EXPECT_TRUE(PersonRef::resolve("丈夫", wife).isEmpty());
}

TEST_F(PersonRefTest, RelationCategoriesAndChips)
{
    const QList<QPair<QString, QString>> categories{
        {"老公", "配偶"}, {"boyfriend", "配偶"}, {"闺女", "子女"}, {"公公", "父母"}, {"岳父母", "父母"}, {"姥爷", "祖父母"},
        {"grandma", "祖父母"}, {"brother", "兄弟姐妹"}, {"同事", "亲友"}, {"boss", "亲友"}, {"", ""}};
    // Unknown relations such as boss fall into 亲友, while an empty one stays empty.
    // relationCategoriesOf is stricter: it gives nothing for boss or for the group word 父母.
    for (const auto &[word, expected] : categories)
        EXPECT_EQ(relationCategory(word), expected) << word.toStdString();
    EXPECT_EQ(relationCategoriesOf("妈妈"), QStringList{"父母"});
    EXPECT_EQ(relationCategoriesOf("老婆"), QStringList{"配偶"});
    EXPECT_EQ(relationCategoriesOf("朋友"), QStringList{"亲友"});
    EXPECT_TRUE(relationCategoriesOf("父母").isEmpty());
    EXPECT_TRUE(relationCategoriesOf("boss").isEmpty());
    EXPECT_TRUE(relationMatches("兄弟姐妹", "brother"));
    EXPECT_TRUE(relationMatches("grandma", "外婆"));
    EXPECT_FALSE(relationMatches("妻子", "丈夫"));
}

TEST_F(PersonRefTest, PersonRecordsNameThemselvesWithTheSharedLabels)
{
    const auto mother = person(3, "老妈", "妈妈", "李梅");
    EXPECT_EQ(mother->displayName("zh"), QStringLiteral("李梅（老妈）"));
    EXPECT_EQ(mother->displayName("en"), QStringLiteral("李梅 (老妈)"));
    // displayLabel takes no language argument, so the language is fixed for the rest of the test.
    LanguageOverride chinese(QStringLiteral("zh"));
    EXPECT_EQ(person(4, "老妈", "妈妈")->displayLabel(), QStringLiteral("妈妈 · 老妈"));
}
