/*
 * Checks the path from an app's name to its place in a search. Pinyin cuts text into tokens and
 * lists alternative readings, SearchKeys turns these into names, spellings, initials, words and a
 * sort key, and LauncherSearch::match rates a query against them with a Level. The last tests
 * cover building keys on several threads and sorting apps by them. Most results are compared as
 * text through the show helpers, so a failure prints readable values.
 */
#include "InstalledApp.h"
#include "LauncherSearch.h"
#include "Pinyin.h"
#include "SearchKeys.h"

#include <gtest/gtest.h>

#include <QThread>
#include <QtConcurrent/QtConcurrentMap>

using LauncherSearch::Level;

namespace {

std::string show(const QStringList &list)
{
    return list.join(u',').toStdString();
}

// Prints the number of the level, or "none" for no match, so an absent level can't be confused
// with a real one.
std::string show(std::optional<Level> level)
{
    return level ? std::to_string(int(*level)) : "none";
}

} // namespace

TEST(PinyinTest, SplitsLatinRunsIntoWords)
{
    // A word starts where lower case turns to upper case, at the last capital of a run (XML,
    // Parser) and between digits and letters. A split that would cut off a single leading letter
    // is not made, hence iPhone and DMark stay whole.
    const struct { const char *run; QStringList words; } cases[] = {
        {"WeChat", {"We", "Chat"}},       {"iPhone", {"iPhone"}},           {"macOS", {"mac", "OS"}},
        {"3DMark", {"3", "DMark"}},        {"XMLParser", {"XML", "Parser"}}, {"VSCode", {"VS", "Code"}},
        {"Office365", {"Office", "365"}}, {"QQ", {"QQ"}},                   {"a", {"a"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.run);
        EXPECT_EQ(show(Pinyin::splitWords(QString::fromUtf8(c.run))), show(c.words));
    }
}

TEST(PinyinTest, TransliteratesOneCharacterAtATime)
{
    EXPECT_EQ(Pinyin::syllable(U'中').value_or(""), "zhong");
    // Syllables carry no tone marks, and ü is written as v.
    EXPECT_EQ(Pinyin::syllable(U'绿').value_or(""), "lv");
    EXPECT_EQ(Pinyin::syllable(U'护').value_or(""), "hu");
    EXPECT_FALSE(Pinyin::containsHan(u"Café ｶﾅ"_qs));
    EXPECT_TRUE(Pinyin::containsHan(u"a微"_qs));

    // Punctuation and letters outside ASCII end a run and vanish.
    const QList<Pinyin::Token> tokens = Pinyin::tokens(u"Café-微信 x"_qs);
    QStringList texts;
    // The star marks tokens that came from a Han character, so the check covers the latin flag as
    // well as the text.
    for (const auto &token : tokens)
        texts << token.text + (token.latin ? "" : "*");
    EXPECT_EQ(show(texts), "caf,wei*,xin*,x");
}

TEST(PinyinTest, VariantsAreCappedAtEightWithTheDefaultFirst)
{
    // Four polyphonic characters, each with another reading: 16 combinations, 8 kept.
    const QList<Pinyin::Token> tokens = Pinyin::tokens(u"长乐行重"_qs);
    const auto variants = Pinyin::variants(tokens);
    ASSERT_EQ(variants.size(), 8);
    // The order matters to the keys built later: the default reading of 乐 puts "qqyinle" before
    // "qqyinyue" in the test below.
    EXPECT_EQ(variants.first(), tokens);
    // 种 has only the reading the transliteration already gives: no second variant.
    EXPECT_EQ(Pinyin::variants(Pinyin::tokens(u"种"_qs)).size(), 1);
}

TEST(SearchKeysTest, BuildsTheKeysOfTheWorkedExamples)
{
    const SearchKeys wechat(u"WeChat"_qs, {u"微信"_qs});
    EXPECT_EQ(show(wechat.names), "wechat,微信");
    EXPECT_EQ(show(wechat.pinyin), "wechat,weixin");
    // A Latin run counts once by the first letters of its words (wc) and once as a whole (wechat),
    // so both ways of typing it can match as initials.
    EXPECT_EQ(show(wechat.initials), "wc,wechat,wx");
    EXPECT_EQ(show(wechat.words), "we,chat,wei,xin");
    EXPECT_EQ(wechat.sortKey, "wechat");

    const SearchKeys music(u"QQ音乐"_qs, {});
    EXPECT_EQ(show(music.pinyin), "qqyinle,qqyinyue");
    // Each reading of 乐 gives two entries, one with QQ as the single word q and one with the run
    // in full. The words list "yin" only once although both readings contain it.
    EXPECT_EQ(show(music.initials), "qyl,qqyl,qyy,qqyy");
    EXPECT_EQ(show(music.words), "qq,yin,le,yue");

    // Duplicated aliases stay in the names only.
    const SearchKeys twice(u"微信"_qs, {u"微信"_qs});
    EXPECT_EQ(twice.names.size(), 2);
    EXPECT_EQ(show(twice.pinyin), "weixin");
    EXPECT_EQ(SearchKeys(u"!!"_qs, {}).sortKey, "");
}

TEST(SearchKeysTest, RatesQueriesWithTheEightLevels)
{
    const SearchKeys wechat(u"WeChat"_qs, {u"微信"_qs});
    const SearchKeys music(u"QQ音乐"_qs, {});
    const SearchKeys code(u"Visual Studio Code"_qs, {});
    // The best level that applies wins: "chat" also occurs inside the name, but a word prefix
    // ranks higher. Spaces within a query may be ignored against the spellings, so "we chat" meets
    // "wechat" there and not as a name. A single letter is found inside a name ("i" in Visual) but
    // not inside a spelling, which is why "u" misses "yinyue". Han characters and Latin letters
    // don't combine across names and spellings, so "微x" finds nothing.
    const struct { const SearchKeys *keys; const char *query; std::optional<Level> level; } cases[] = {
        {&wechat, "WeChat ", Level::exact},        {&wechat, "微", Level::namePrefix},
        {&wechat, "信", Level::contains},          {&wechat, "weix", Level::pinyinPrefix},
        {&wechat, "wx", Level::initialsPrefix},    {&wechat, "chat", Level::wordPrefix},
        {&wechat, "x", Level::wordPrefix},         {&wechat, "w", Level::namePrefix},
        {&wechat, "we chat", Level::pinyinPrefix}, {&wechat, "wei xin", Level::pinyinPrefix},
        {&wechat, "微x", std::nullopt},            {&wechat, "  \n", std::nullopt},
        {&music, "qq", Level::namePrefix},         {&music, "音乐", Level::contains},
        {&music, "qqyy", Level::initialsPrefix},   {&music, "yinyue", Level::contains},
        {&music, "yy", Level::initialsContains},   {&music, "qyue", Level::fuzzy},
        {&music, "y", Level::wordPrefix},          {&music, "u", std::nullopt},
        {&code, "visual st", Level::namePrefix},   {&code, "visualstudio", Level::pinyinPrefix},
        {&code, "vsc", Level::initialsPrefix},     {&code, "code", Level::wordPrefix},
        {&code, "dio", Level::contains},           {&code, "vscode", Level::fuzzy},
        {&code, "i", Level::contains},             {&code, "x", std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.query);
        EXPECT_EQ(show(LauncherSearch::match(QString::fromUtf8(c.query), *c.keys)), show(c.level));
    }
    // Decomposed and composed forms are one text.
    EXPECT_EQ(show(LauncherSearch::match(u"cafe\u0301"_qs, SearchKeys(u"Café"_qs, {}))), show(Level::exact));
}

TEST(SearchKeysTest, TheUnitCheckNeverChangesALevel)
{
    // The same keys with every unit bit set take the checks on the texts alone.
    const auto unfiltered = [](SearchKeys keys) {
        // With all bits set the quick check can't reject a query, so the texts alone decide. The
        // keys are passed by value, which leaves the originals filtered.
        keys.nameFirsts = keys.nameUnits = keys.keyFirsts = keys.spellingUnits = ~quint64(0);
        return keys;
    };
    const QList<SearchKeys> all = {SearchKeys(u"WeChat"_qs, {u"微信"_qs}), SearchKeys(u"QQ音乐"_qs, {}),
                                   SearchKeys(u"Visual Studio Code"_qs, {u"code"_qs, u"Tool 12"_qs}),
                                   SearchKeys(u"系统设置"_qs, {u"Settings"_qs, u"k7"_qs})};
    // Every prefix and infix of every key, plus units that share a bit with a key's ("!" and "a",
    // "Q" and "\u0111" are 64 apart) or that no key has.
    QStringList queries = {u"!"_qs, u"\u0111"_qs, u"z!"_qs, u"vz"_qs, u"设置x"_qs, u"tool 1"_qs, u"ol 1"_qs};
    for (const SearchKeys &keys : all) {
        for (const QStringList *list : {&keys.names, &keys.pinyin, &keys.initials, &keys.words}) {
            for (const QString &text : *list) {
                // Takes every substring, 21 of them for "wechat", so matches at the start, in the
                // middle and at the end are all tried.
                for (qsizetype from = 0; from < text.size(); ++from) {
                    for (qsizetype length = 1; from + length <= text.size(); ++length)
                        queries << text.mid(from, length);
                }
            }
        }
    }
    int matched = 0;
    for (const SearchKeys &keys : all) {
        const SearchKeys plain = unfiltered(keys);
        for (const QString &query : std::as_const(queries)) {
            SCOPED_TRACE(query.toStdString() + " in " + show(keys.names));
            const auto level = LauncherSearch::match(query, keys);
            // A difference here means that the quick check rejected a query the texts accept.
            // Letting too much through changes no level, since the texts are still compared.
            EXPECT_EQ(show(level), show(LauncherSearch::match(query, plain)));
            // Adds 1 per match over all the key sets, so one query can count several times.
            matched += level.has_value();
        }
    }
    // Most queries come from the keys themselves: the table is not a table of misses.
    EXPECT_GT(matched, queries.size() / 2);
}

TEST(SearchKeysTest, LevelsExistOnlyForOneToEight)
{
    // Values outside the range give an empty optional, not the nearest level.
    EXPECT_FALSE(LauncherSearch::levelFromRaw(0));
    EXPECT_FALSE(LauncherSearch::levelFromRaw(9));
    EXPECT_EQ(LauncherSearch::levelFromRaw(1), Level::fuzzy);
    EXPECT_EQ(LauncherSearch::levelFromRaw(8), Level::exact);
    // The order of the enum values carries meaning: a better match must compare greater.
    EXPECT_LT(Level::fuzzy, Level::exact);
}

TEST(SearchKeysTest, KeysAreBuiltTheSameOnWorkerThreads)
{
    // The name holds several characters with more than one reading, so the workers also go through
    // the building of variants.
    const SearchKeys expected(u"重庆长乐音乐"_qs, {u"Chongqing"_qs});
    QList<int> runs(8);
    // The numbers in runs are not used; eight elements simply mean eight calls. blockingMapped
    // returns when all of them are done, so the loop below sees finished keys.
    const QList<SearchKeys> built = QtConcurrent::blockingMapped(runs, [](int) {
        return SearchKeys(u"重庆长乐音乐"_qs, {u"Chongqing"_qs});
    });
    for (const SearchKeys &keys : built)
        EXPECT_EQ(keys, expected);
}

TEST(InstalledAppTest, SortsBySortKeyThenName)
{
    auto app = [](const QString &name, const QStringList &aliases = {}) {
        InstalledApp a;
        a.id = name;
        a.name = name;
        a.keys = SearchKeys(name, aliases);
        return a;
    };
    QList<InstalledApp> apps{app(u"微信"_qs), app(u"WeChat"_qs), app(u"!"_qs), app(u"Zoom"_qs), app(u"wechat"_qs)};
    InstalledApp::sortAlphabetically(apps);
    QStringList names;
    for (const auto &a : apps)
        names << a.name;
    // "!" has an empty sort key and comes first. WeChat and wechat share the key "wechat", so the
    // name decides, with capital W before small w. 微信 sorts as "weixin", after "wechat" because i
    // follows c.
    EXPECT_EQ(show(names), "!,WeChat,wechat,微信,Zoom");
}
