/*
 * Checks the Latin search keys made from names and the rule by which a typed query finds a person.
 * pinyinSyllables cuts the text into pieces, pinyinKey joins them into a full key and a string of
 * first characters, and pinyinQueryMatches compares a query with the keys of several candidate
 * names.
 */
#include "PinyinKey.h"

#include <gtest/gtest.h>

TEST(PinyinKeyTest, SyllablesAndKeys)
{
    struct Case
    {
        QString text;
        QStringList syllables;
        QString full;
        QString initials;
    };
    // The vowel ü is written v, and tone marks and capitals are dropped, so lǚ and 吕 both give lv.
    // Latin text splits at white space alone: A1 stays one piece and adds just its a to the
    // initials.
    const Case cases[] = {
        {u"张三"_qs, {u"zhang"_qs, u"san"_qs}, u"zhangsan"_qs, u"zs"_qs},
        {u"女儿"_qs, {u"nv"_qs, u"er"_qs}, u"nver"_qs, u"ne"_qs},
        {u"吕"_qs, {u"lv"_qs}, u"lv"_qs, u"l"_qs},
        {u"lǚ é"_qs, {u"lv"_qs, u"e"_qs}, u"lve"_qs, u"le"_qs},
        {u"Tom  Smith "_qs, {u"tom"_qs, u"smith"_qs}, u"tomsmith"_qs, u"ts"_qs},
        {u"A1 b"_qs, {u"a1"_qs, u"b"_qs}, u"a1b"_qs, u"ab"_qs},
        {u""_qs, {}, u""_qs, u""_qs},
        {u" \t\u3000\n"_qs, {}, u""_qs, u""_qs},
        {u"王小明"_qs, {u"wang"_qs, u"xiao"_qs, u"ming"_qs}, u"wangxiaoming"_qs, u"wxm"_qs},
        {u"妈妈"_qs, {u"ma"_qs, u"ma"_qs}, u"mama"_qs, u"mm"_qs},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        EXPECT_EQ(pinyinSyllables(c.text), c.syllables);
        const PinyinKey key = pinyinKey(c.text);
        EXPECT_EQ(key.full, c.full);
        EXPECT_EQ(key.initials, c.initials);
    }
}

TEST(PinyinKeyTest, PunctuationPieceGivesItsFirstCharacter)
{
    EXPECT_EQ(pinyinKey(u"a - b"_qs).initials, u"a-b"_qs);
}

TEST(PinyinKeyTest, PersonLookupRule)
{
    struct Case
    {
        QString query;
        bool matches;
    };
    // A query must equal the initials, the full key or one whole syllable, so san matches but sa
    // does not. Outer spaces and case are ignored, while a leading line break is not.
    const Case cases[] = {
        {u"zs"_qs, true},      {u"zhang"_qs, true},     {u"  ZS  "_qs, true}, {u"san"_qs, true},
        {u"sa"_qs, false},     {u"z"_qs, false},        {u"zhang san"_qs, false},
        {u"zhangsan"_qs, true}, {u"z1"_qs, false},      {u"张三"_qs, false},  {u"\nzs"_qs, false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.query.toStdString());
        EXPECT_EQ(pinyinQueryMatches(c.query, u"张三"_qs, QString(), QString()), c.matches);
    }
    // The relation word is a candidate too, and an empty name is skipped.
    EXPECT_TRUE(pinyinQueryMatches(u"mama"_qs, u"  "_qs, QString(), u"妈妈"_qs));
    // Tom does not match, so the hit comes from the next candidate, whose outer spaces do no harm.
    EXPECT_TRUE(pinyinQueryMatches(u"lw"_qs, u"Tom"_qs, u" 李伟 "_qs, QString()));
    EXPECT_FALSE(pinyinQueryMatches(u"zs"_qs, QString(), QString(), QString()));
}
