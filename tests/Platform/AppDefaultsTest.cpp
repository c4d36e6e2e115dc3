/*
 * Checks the application's settings store against its file: values are readable at once in memory,
 * reach an ini file by themselves or at the latest with sync, and are shared by objects opened on
 * the same path. The global object is pointed at a file with setAppDefaultsFile, which the tests
 * also use to reopen it. Plain QSettings and stat serve as independent readers of content and
 * access rights.
 */
#include "AppDefaults.h"
#include "Eventually.h"
#include "TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSettings>

#include <sys/stat.h>
#include <unistd.h>

class AppDefaultsTest : public OndravaTest {};

TEST_F(AppDefaultsTest, MissingAndNonNumericIntegersReadAsZero)
{
    // A missing key and a text that is no number give the same 0, so a caller cannot tell them
    // apart by the value.
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Person")), 0);
    appDefaults().setValue(QStringLiteral("seq.Person"), QStringLiteral("abc"));
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Person")), 0);
    appDefaults().setValue(QStringLiteral("seq.Person"), 41);
    EXPECT_EQ(appDefaults().integer(QStringLiteral("seq.Person")), 41);
}

TEST_F(AppDefaultsTest, ValuesSurviveAReopen)
{
    appDefaults().setValue(QStringLiteral("provider_active"), QStringLiteral("deepseek"));
    appDefaults().sync();
    // Setting the same file again reopens it; the sync before makes sure the value is in the file
    // by then.
    setAppDefaultsFile(env.defaultsFile());
    EXPECT_EQ(appDefaults().string(QStringLiteral("provider_active")), QStringLiteral("deepseek"));
}

namespace {

// The file as another reader sees it.
QVariant onDisk(const QString &file, const QString &key)
{
    // Opens the file anew for each call, so a polling check sees later writes.
    return QSettings(file, QSettings::IniFormat).value(key);
}

} // namespace

TEST_F(AppDefaultsTest, ChangesReachTheFileWithoutASyncAndAllOfThemAfterOne)
{
    const QString file = env.defaultsFile();
    appDefaults().setValue(QStringLiteral("first"), QStringLiteral("one"));
    // No sync has been called yet: the change has to arrive while the check waits.
    ASSERT_EVENTUALLY(onDisk(file, QStringLiteral("first")).toString() == QStringLiteral("one"));
    // Many changes while writes are under way: every one lands, in order.
    for (int i = 0; i < 300; ++i)
        appDefaults().setValue(QStringLiteral("n/%1").arg(i % 50), i);
    appDefaults().remove(QStringLiteral("first"));
    appDefaults().sync();
    QSettings reread(file, QSettings::IniFormat);
    EXPECT_FALSE(reread.contains(QStringLiteral("first")));
    // 300 writes go to 50 keys, so each key is written six times and the last round decides: n/0
    // ends at 250 and n/49 at 299. An older value here would mean writes landed out of order.
    for (int i = 250; i < 300; ++i)
        EXPECT_EQ(reread.value(QStringLiteral("n/%1").arg(i % 50)).toInt(), i);
}

TEST_F(AppDefaultsTest, ObjectsOnOneFileShareValuesAndKeysReadAsQSettingsSpellsThem)
{
    const QString file = QDir(env.defaultsFile()).absoluteFilePath(QStringLiteral("../other.ini"));
    AppDefaults one(file);
    AppDefaults two(file);
    one.setValue(QStringLiteral("/group//key/"), 7);
    // The slashes at both ends are dropped and the double one becomes single, and the second
    // object sees the value without a sync.
    EXPECT_EQ(two.integer(QStringLiteral("group/key")), 7);
    one.setValue(QStringLiteral("group/other"), true);
    one.setValue(QStringLiteral("grouped"), QStringLiteral("kept"));
    // A key takes every key under it, as in QSettings; a longer name is another key.
    two.remove(QStringLiteral("group"));
    EXPECT_FALSE(one.contains(QStringLiteral("group/key")));
    EXPECT_FALSE(one.contains(QStringLiteral("group/other")));
    // "grouped" starts with the same letters but has no slash after "group", so it stays.
    EXPECT_EQ(one.allKeys(), QStringList{QStringLiteral("grouped")});
    one.sync();
    EXPECT_EQ(QSettings(file, QSettings::IniFormat).allKeys(), QStringList{QStringLiteral("grouped")});
}

TEST_F(AppDefaultsTest, AFileThatCannotBeWrittenKeepsTheValuesInMemory)
{
    const QString folder = QFileInfo(env.defaultsFile()).absolutePath() + QStringLiteral("/locked");
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString file = folder + QStringLiteral("/settings.ini");
    AppDefaults defaults(file);
    // Without the write right no file can be created in the folder, so the sync below cannot store
    // the value.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::ExeOwner);
    defaults.setValue(QStringLiteral("k"), QStringLiteral("v"));
    defaults.sync();
    // Given back before the checks, so the folder can be removed again even if one of them fails.
    QFile::setPermissions(folder, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    EXPECT_EQ(defaults.string(QStringLiteral("k")), QStringLiteral("v"));
    if (::geteuid() != 0) { // root writes anyway
        EXPECT_FALSE(QFileInfo::exists(file));
    }
}

// It holds the device id and the account's e-mail: other users of the machine read neither it
// nor its folder, also where the umask would let them and where an earlier version left them so.
TEST_F(AppDefaultsTest, TheFileAndItsFolderAreTheOwnersAlone)
{
    // With this umask new folders would commonly get 0755 and files 0644, so the narrow modes
    // below must come from the settings code.
    const mode_t umaskBefore = ::umask(022);
    const auto modeOf = [](const QString &path) {
        struct stat info;
        // 01000 lies outside the 0777 mask, so a path that cannot be read never equals an expected
        // mode.
        return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? (info.st_mode & 0777) : mode_t(01000);
    };
    const QString folder = QFileInfo(env.defaultsFile()).absolutePath() + QStringLiteral("/config/Ondrava");
    const QString file = folder + QStringLiteral("/settings.ini");
    setAppDefaultsFile(file);
    appDefaults().setValue(QStringLiteral("sync/device"), QStringLiteral("d1"));
    appDefaults().sync();
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(file), mode_t(0600));
    // Rewritten: still the owner's.
    appDefaults().setValue(QStringLiteral("account/email"), QStringLiteral("a@example.com"));
    appDefaults().sync();
    EXPECT_EQ(modeOf(file), mode_t(0600));

    // As an earlier version left them: narrowed when the file is opened again.
    setAppDefaultsFile(env.defaultsFile());
    // The global object was moved to another file first, so the call below really opens this one
    // again.
    ASSERT_EQ(::chmod(QFile::encodeName(folder).constData(), 0755), 0);
    ASSERT_EQ(::chmod(QFile::encodeName(file).constData(), 0644), 0);
    setAppDefaultsFile(file);
    // Checked before any new value is set: opening alone must narrow the rights.
    EXPECT_EQ(modeOf(folder), mode_t(0700));
    EXPECT_EQ(modeOf(file), mode_t(0600));
    EXPECT_EQ(appDefaults().string(QStringLiteral("account/email")), QStringLiteral("a@example.com"));
    setAppDefaultsFile(env.defaultsFile());
    ::umask(umaskBefore);
}
