#include "FillItem.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace {

using Doc = FillSource::Doc;
using FillPerson = FillSource::Person;

QStringList ids(const QList<FillItem> &items)
{
    QStringList out;
    for (const FillItem &item : items)
        out << item.id;
    return out;
}

const FillItem *byId(const QList<FillItem> &items, const QString &id)
{
    for (const FillItem &item : items) {
        if (item.id == id)
            return &item;
    }
    return nullptr;
}

struct Snapshot
{
    QList<Doc> docs{
        {7, u"passport"_s, u"护照"_s, u" E12345678 "_s, u"张丽"_s, 2},
        {8, u"id_card"_s, u"身份证"_s, u"110101199001011234"_s, u""_s, std::nullopt},
        {9, u"green_card"_s, u"妈妈的绿卡"_s, u"AB"_s, u""_s, 2},
        {10, u"insurance_policy"_s, u"保险"_s, u"P-1"_s, u""_s, 99},
    };
    QList<FillPerson> people{
        {2, u"张丽"_s, u"妈妈"_s, u"13800001111"_s, u"北京市朝阳区建国路 88 号"_s, u""_s},
        {3, u"小王"_s, u"父母"_s, u""_s, u"上海徐汇"_s, u""_s},
        {4, u""_s, u"朋友"_s, u""_s, u""_s, u"  "_s},
    };
    QHash<QString, QString> profile{{u"phone"_s, u"  "_s},
                                    {u"mobile"_s, u" 13912345678\t"_s},
                                    {u"self_real_name"_s, u"李雷"_s},
                                    {u"name"_s, u"Lei"_s},
                                    {u"email"_s, u"lilei@example.com"_s}};
};

} // namespace

TEST(FillSourceTest, CandidatesComeInOwnProfilePeopleUnownedOrder)
{
    const Snapshot s;
    const auto items = FillSource::items(s.docs, s.people, s.profile, u"zh"_s);
    EXPECT_EQ(ids(items), (QStringList{u"doc:8:number"_s, u"profile:name"_s, u"profile:phone"_s, u"profile:email"_s,
                                       u"doc:7:number"_s, u"doc:7:holder"_s, u"doc:9:number"_s,
                                       u"person:2:name"_s, u"person:2:phone"_s, u"person:2:address"_s,
                                       u"person:3:name"_s, u"person:3:address"_s, u"doc:10:number"_s}));
    EXPECT_TRUE(FillSource::items({}, {}, {}, u"zh"_s).isEmpty());
}

TEST(FillSourceTest, TitlesLabelsOwnersAndPreviews)
{
    const Snapshot s;
    const auto items = FillSource::items(s.docs, s.people, s.profile, u"zh"_s);
    struct Case
    {
        QString id, title, fieldLabel, owner, masked, label;
    };
    const Case cases[] = {
        {u"doc:8:number"_s, u"身份证"_s, u"身份证号码"_s, u"我"_s, u"尾号 1234"_s, u"身份证的身份证号码"_s},
        {u"doc:7:number"_s, u"妈妈的护照"_s, u"护照号码"_s, u"妈妈 · 张丽"_s, u"尾号 5678"_s, u"妈妈的护照的护照号码"_s},
        {u"doc:7:holder"_s, u"妈妈的护照"_s, u"护照上的姓名"_s, u"妈妈 · 张丽"_s, u"张丽"_s, {}},
        // The name already holds the owner, so it is kept; 2 characters show as "**".
        {u"doc:9:number"_s, u"妈妈的绿卡"_s, u"绿卡号码"_s, u"妈妈 · 张丽"_s, u"尾号 **"_s, {}},
        {u"doc:10:number"_s, u"保险"_s, u"号码"_s, u"没有归属的证件"_s, u"尾号 -1"_s, {}},
        {u"profile:name"_s, u"我"_s, u"真实姓名"_s, u"我"_s, u"李雷"_s, u"我的真实姓名"_s},
        {u"profile:phone"_s, u"我"_s, u"手机号"_s, u"我"_s, u"尾号 5678"_s, u"我的手机号"_s},
        {u"profile:email"_s, u"我"_s, u"邮箱"_s, u"我"_s, u"li…@example.com"_s, {}},
        {u"person:2:phone"_s, u"妈妈"_s, u"手机号"_s, u"妈妈 · 张丽"_s, u"尾号 1111"_s, u"妈妈的手机号"_s},
        // Nine characters and more: the first six; eight or fewer in full.
        {u"person:2:address"_s, u"妈妈"_s, u"地址"_s, u"妈妈 · 张丽"_s, u"北京市朝阳区…"_s, {}},
        // A category word is no title: the name stands in.
        {u"person:3:name"_s, u"小王"_s, u"姓名（昵称）"_s, u"父母 · 小王"_s, u"小王"_s, {}},
        {u"person:3:address"_s, u"小王"_s, u"地址"_s, u"父母 · 小王"_s, u"上海徐汇"_s, {}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        const FillItem *item = byId(items, c.id);
        ASSERT_TRUE(item);
        EXPECT_EQ(item->title, c.title);
        EXPECT_EQ(item->fieldLabel, c.fieldLabel);
        EXPECT_EQ(item->owner, c.owner);
        EXPECT_EQ(item->masked, c.masked);
        if (!c.label.isEmpty()) {
            EXPECT_EQ(item->label(u"zh"_s), c.label);
        }
    }
}

TEST(FillSourceTest, EnglishTitlesAndLabels)
{
    const Snapshot s;
    const auto items = FillSource::items(s.docs, s.people, s.profile, u"en"_s);
    const FillItem *own = byId(items, u"profile:phone"_s);
    ASSERT_TRUE(own);
    EXPECT_EQ(own->title, u"Me"_s);
    const FillItem *passport = byId(items, u"doc:7:number"_s);
    ASSERT_TRUE(passport);
    EXPECT_TRUE(passport->title.contains(u"Passport"_s)) << passport->title.toStdString();
    EXPECT_TRUE(passport->masked.endsWith(u"5678"_s));
}

TEST(FillItemTest, TextIsLookedUpByIdAndOnlyByAWellFormedOne)
{
    const Snapshot s;
    const struct
    {
        QString id;
        std::optional<QString> text;
    } cases[] = {
        {u"doc:7:number"_s, u"E12345678"_s},
        {u"doc:7:holder"_s, u"张丽"_s},
        {u"doc:+7:number"_s, u"E12345678"_s},
        // A mistyped part fills nothing rather than another value.
        {u"doc:7:numbr"_s, std::nullopt},
        {u"doc:7:anything"_s, std::nullopt},
        {u"doc:x:number"_s, std::nullopt},
        {u"doc: 7:number"_s, std::nullopt},
        {u"doc:99999999999999999999:number"_s, std::nullopt},
        {u"doc:8:holder"_s, std::nullopt},
        {u"doc:70:number"_s, std::nullopt},
        {u"doc:7"_s, std::nullopt},
        {u"person:2:name"_s, u"张丽"_s},
        {u"person:2:phone"_s, u"13800001111"_s},
        {u"person:2:email"_s, std::nullopt},
        {u"person:4:name"_s, std::nullopt},
        {u"profile:phone"_s, u"13912345678"_s},
        {u"profile:name"_s, u"李雷"_s},
        {u"profile:address"_s, std::nullopt},
        {u"profile:fax"_s, std::nullopt},
        {u"::doc::8::number"_s, u"110101199001011234"_s},
        {u"nothing"_s, std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.id.toStdString());
        EXPECT_EQ(FillItem::text(c.id, s.docs, s.people, s.profile), c.text);
    }
}

// The items the panel lists for a query, best first.
static QList<FillItem> matching(const QList<FillItem> &items, const QString &query)
{
    QList<FillItem> out;
    for (const qsizetype index : FillItem::matchingIndexes(items, query))
        out << items[index];
    return out;
}

TEST(FillItemTest, MatchingNeedsEveryTokenAndRanksBestFirst)
{
    const Snapshot s;
    const auto items = FillSource::items(s.docs, s.people, s.profile, u"zh"_s);
    EXPECT_EQ(matching(items, u"  \t"_s), items);

    const auto passport = matching(items, u"妈妈 护照"_s);
    EXPECT_EQ(ids(passport), (QStringList{u"doc:7:number"_s, u"doc:7:holder"_s}));

    // English relation words reach the Chinese ones; pinyin initials reach Chinese labels.
    EXPECT_TRUE(ids(matching(items, u"mom 手机"_s)).contains(u"person:2:phone"_s));
    EXPECT_EQ(ids(matching(items, u"sfz"_s)).value(0), u"doc:8:number"_s);
    EXPECT_TRUE(matching(items, u"妈妈 邮箱"_s).isEmpty());

    // Equal scores keep the input order.
    const auto phones = matching(items, u"手机号"_s);
    EXPECT_EQ(ids(phones), (QStringList{u"profile:phone"_s, u"person:2:phone"_s}));
}

TEST(FillItemTest, HostileValuesGiveShortOneLinePreviews)
{
    const QString huge = QString(100000, u'9');
    const QList<Doc> docs{{1, u"passport"_s, QString(100000, u'护'), huge, u"A\nB\tC\u202E"_s + huge, std::nullopt}};
    const QList<FillPerson> people{{5, u"小\n王"_s, u""_s, u""_s, u"路\r\n1号"_s + QString(5000, u'x'), u""_s}};
    const auto items = FillSource::items(docs, people, {}, u"zh"_s);
    for (const FillItem &item : items) {
        SCOPED_TRACE(item.id.toStdString());
        EXPECT_LE(item.masked.size(), 48);
        EXPECT_LE(item.title.size(), 48);
        EXPECT_FALSE(item.masked.contains(u'\n'));
        EXPECT_FALSE(item.title.contains(u'\n'));
    }
    // The value itself is untouched: delivery bounds what is typed.
    EXPECT_EQ(FillItem::text(u"doc:1:number"_s, docs, people, {})->size(), 100000);
}

TEST(FillItemTest, FieldRawValues)
{
    for (auto field : {FillItem::Field::number, FillItem::Field::holder, FillItem::Field::name, FillItem::Field::phone,
                       FillItem::Field::address, FillItem::Field::email})
        EXPECT_EQ(FillItem::fieldFromRaw(FillItem::raw(field)), field);
    EXPECT_EQ(FillItem::fieldFromRaw(u"fax"_s), std::nullopt);
}
