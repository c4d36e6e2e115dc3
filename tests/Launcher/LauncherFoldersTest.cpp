/*
 * Checks a store of application folders that is kept in a JSON file, by comparing its folders in
 * memory and the bytes on disk after each change. An application sits in at most one folder, and a
 * change that leaves a folder with fewer than two dissolves it. Loading is more lenient and keeps
 * a folder of one. The last test covers the default name derived from application categories,
 * which needs no file.
 */
#include "AppLanguage.h"
#include "LauncherFolders.h"
#include "TestEnvironment.h"

#include <QFile>

#include <gtest/gtest.h>

namespace {

class LauncherFoldersTest : public OndravaTest
{
protected:
    // The default folder names are compared in Chinese, so the language is fixed for each test.
    LanguageOverride chinese{u"zh"_qs};
    QString path = env.path(u"launcher-folders.json"_qs);

    QString layout(const LauncherFolders &store)
    {
        QStringList parts;
        for (const LauncherFolder &f : store.folders())
            parts << f.apps.join(u'+');
        return parts.join(u'|');
    }
    // Compared before and after a call to show whether it changed the saved file; a file that
    // cannot be opened reads as empty.
    QByteArray file() const
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
};

} // namespace

TEST_F(LauncherFoldersTest, KeepsEveryApplicationInOneFolderOfAtLeastTwo)
{
    LauncherFolders store(path);
    EXPECT_FALSE(store.create({u"a"_qs, u"a"_qs}, u"x"_qs));
    // The repeated a is dropped before counting, so a,b,a makes a folder of two, while a,a above
    // makes none.
    const auto ab = store.create({u"a"_qs, u"b"_qs, u"a"_qs}, u"  工作  "_qs);
    ASSERT_TRUE(ab);
    EXPECT_EQ(ab->name, "工作");
    EXPECT_EQ(ab->id.size(), 36);
    EXPECT_EQ(ab->id, ab->id.toUpper());
    EXPECT_EQ(layout(store), "a+b");

    // a leaves for a new folder: b alone is no folder.
    store.create({u"a"_qs, u"c"_qs}, QString());
    EXPECT_EQ(layout(store), "a+c");
    EXPECT_EQ(store.folders().first().name, "文件夹");
    const QString ac = store.folders().first().id;
    const auto de = store.create({u"d"_qs, u"e"_qs}, u"第三十个字符的名字太长了一二三四五六七八九十一二三四五六"_qs);
    EXPECT_EQ(de->name.size(), 24);

    // Moving the second-last application out dissolves the folder it left.
    store.add(u"d"_qs, ac);
    EXPECT_EQ(layout(store), "a+c+d");
    const QByteArray saved = file();
    store.add(u"d"_qs, ac); // already there: nothing written
    // Trimmed, this is the name the folder already has, so the file stays as it was.
    store.rename(ac, u" 文件夹 "_qs);
    EXPECT_EQ(file(), saved);
    EXPECT_EQ(store.folderContaining(u"c"_qs)->id, ac);
    EXPECT_FALSE(store.folderContaining(u"e"_qs));

    // A new store reads back what was saved.
    LauncherFolders again(path);
    EXPECT_EQ(again.folders(), store.folders());
    again.deleteFolder(ac);
    EXPECT_TRUE(again.folders().isEmpty());
}

TEST_F(LauncherFoldersTest, PrunesOnlyWithAListOfInstalledApplications)
{
    LauncherFolders store(path);
    store.create({u"a"_qs, u"b"_qs}, u"一"_qs);
    store.create({u"c"_qs, u"d"_qs, u"e"_qs}, u"二"_qs);
    const QByteArray saved = file();
    // A scan that listed nothing must never dissolve the user's folders.
    store.prune({});
    EXPECT_EQ(layout(store), "a+b|c+d+e");
    store.prune({u"a"_qs, u"b"_qs, u"c"_qs, u"d"_qs, u"e"_qs});
    EXPECT_EQ(file(), saved);
    // Without b, the first folder holds only a and dissolves; without d, the second still has c
    // and e.
    store.prune({u"a"_qs, u"c"_qs, u"e"_qs});
    EXPECT_EQ(layout(store), "c+e");
    EXPECT_NE(file(), saved);
}

TEST_F(LauncherFoldersTest, DamagedFilesLoadAsNoFoldersAndOneAppFoldersAsTheyAre)
{
    // Cut-off JSON, an entry without apps, an application that is a number, and an object in place
    // of the list.
    for (const char *bad : {"{", R"([{"id":"X","name":"n"}])", R"([{"id":"X","name":"n","apps":[1]}])", "{}"}) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bad);
        f.close();
        EXPECT_TRUE(LauncherFolders(path).folders().isEmpty()) << bad;
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(R"([{"id":"X","name":"单个","apps":["a"],"extra":1},{"id":"Y","name":"n","apps":["b","c"]}])");
    f.close();
    LauncherFolders store(path);
    EXPECT_EQ(layout(store), "a|b+c");
    // Taking b out leaves c alone, and the folder of a, kept at loading, goes in the same step.
    store.removeApp(u"b"_qs);
    EXPECT_TRUE(store.folders().isEmpty());
}

TEST_F(LauncherFoldersTest, NamesFoldersAfterTheirCommonCategory)
{
    using C = std::optional<QString>;
    // The category prefix is optional and case is ignored, so both spellings of music agree, and
    // action and puzzle games share one name. A missing category, two different ones, an unknown
    // one or an empty list fall back to the generic name.
    const struct { QList<C> categories; const char *name; } cases[] = {
        {{C(u"public.app-category.action-games"_qs), C(u"public.app-category.puzzle-games"_qs)}, "游戏"},
        {{C(u"public.app-category.music"_qs), std::nullopt}, "文件夹"},
        {{C(u"Public.App-Category.Music"_qs), C(u"music"_qs)}, "音乐"},
        {{C(u"developer-tools"_qs), C(u"productivity"_qs)}, "文件夹"},
        {{C(u"unknown"_qs), C(u"unknown"_qs)}, "文件夹"},
        {{}, "文件夹"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(LauncherFolders::defaultName(c.categories), QString::fromUtf8(c.name)) << c.name;
}
