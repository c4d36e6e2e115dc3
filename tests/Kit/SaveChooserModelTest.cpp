// The save dialog's state: the file it hands over is the folder shown with the name typed, the
// name outlives every change of folder and listing, an existing file is replaced only after a
// question naming its full path, and the data folder is refused with the reason.
#include "SaveChooserModel.h"

#include "AppDefaults.h"
#include "DialogFolder.h"
#include "Eventually.h"
#include "PersistentStore.h"
#include "ProcessLocks.h"
#include "TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

// Drives SaveChooserModel over a real directory tree and calls it as a dialog would: rows are
// opened by position, names are set, then save() is called. SetUp builds the tree before it starts
// the model, so the first listing already holds it. The outcome shows in three places: the chosen
// signal carries the file handed over, replacing() an open question and problem() a refusal. The
// tests check both what happens and that the other outcomes stay empty.
class SaveChooserModelTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        root = env.path(QStringLiteral("home"));
        for (const char *folder : {"home/docs", "home/docs/old", "home/Music"})
            QDir().mkpath(env.path(QLatin1String(folder)));
        for (const char *file : {"home/docs/victim.txt", "home/docs/a.log", "home/b.txt"})
            write(env.path(QLatin1String(file)), "kept");
        // The remembered folder and the proposed file below both point at root, so the model
        // starts there and not in a folder left by another dialog.
        appDefaults().setValue(QString::fromLatin1(DialogFolder::lastKey), root);
        model.start(QUrl::fromLocalFile(QDir(root).filePath(QStringLiteral("velmor-backup.velmor"))));
    }
    // ASSERT_TRUE needs a void function and returns only from this helper, so a failed open is
    // reported but the calling test runs on. The file is closed, and its bytes flushed, as it goes
    // out of scope.
    static void write(const QString &path, const QByteArray &bytes)
    {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    // A folder gets a trailing slash, so one look at the names checks order and kind together.
    QStringList rows() const
    {
        QStringList names;
        for (int row = 0; row < model.rowCount(); ++row)
            names << model.data(model.index(row), SaveChooserModel::NameRole).toString()
                         + (model.data(model.index(row), SaveChooserModel::FolderRole).toBool() ? QStringLiteral("/") : QString());
        return names;
    }
    // The match is exact, slash included: "docs/" is found, "docs" gives -1. Positions shift as
    // the listing changes, so look a row up right before opening it.
    int rowOf(const QString &name) const { return int(rows().indexOf(name)); }

    QString root;
    SaveChooserModel model;
};

} // namespace

TEST_F(SaveChooserModelTest, TheNameTypedOutlivesEveryChangeOfFolderAndListing)
{
    // The model reports the resolved path, which differs from root when the test directory lies
    // behind a link.
    EXPECT_EQ(model.folder(), QDir(root).canonicalPath());
    EXPECT_EQ(model.name(), QStringLiteral("velmor-backup.velmor"));
    // Folders come before files, and case is ignored: by character code "Music" (M is 77) would
    // precede "docs" (d is 100).
    EXPECT_EQ(rows(), (QStringList{"docs/", "Music/", "b.txt"}));
    EXPECT_TRUE(model.canSave());

    model.setName(QString());
    EXPECT_FALSE(model.canSave());
    model.setName(QStringLiteral("w03.png"));
    EXPECT_TRUE(model.canSave()); // as soon as a name is typed, no Enter needed

    model.open(rowOf(QStringLiteral("docs/")));
    EXPECT_EQ(model.folder(), QDir(root).canonicalPath() + QStringLiteral("/docs"));
    EXPECT_EQ(rows(), (QStringList{"old/", "a.log", "victim.txt"}));
    EXPECT_EQ(model.name(), QStringLiteral("w03.png"));
    EXPECT_TRUE(model.canSave());

    // Another program writes into the folder: the listing follows, the name stays.
    write(env.path(QStringLiteral("home/docs/app.log")), "busy");
    // The listing catches up with the disk some time after the write, hence the wait; the removal
    // below is awaited the same way.
    ASSERT_EVENTUALLY(rows().contains(QStringLiteral("app.log")), 3000);
    QFile::remove(env.path(QStringLiteral("home/docs/a.log")));
    ASSERT_EVENTUALLY(!rows().contains(QStringLiteral("a.log")), 3000);
    EXPECT_EQ(model.name(), QStringLiteral("w03.png"));

    model.up();
    EXPECT_EQ(model.folder(), QDir(root).canonicalPath());
    EXPECT_EQ(model.name(), QStringLiteral("w03.png"));

    QSignalSpy chosen(&model, &SaveChooserModel::chosen);
    model.open(rowOf(QStringLiteral("docs/")));
    // No w03.png exists in docs, so save() emits chosen at once, with false as its second
    // argument.
    model.save();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toUrl(), QUrl::fromLocalFile(QDir(root).canonicalPath() + QStringLiteral("/docs/w03.png")));
    EXPECT_FALSE(chosen.at(0).at(1).toBool());
    // The next dialog starts where this one saved.
    EXPECT_EQ(DialogFolder::start(), QDir(root).canonicalPath() + QStringLiteral("/docs"));
}

// save() on a taken name emits nothing and puts the full path in replacing(). From there replace()
// emits chosen with true, while keep() or a new name clears the question.
TEST_F(SaveChooserModelTest, AnExistingFileIsReplacedOnlyWhenTheUserSaysSoToItsFullPath)
{
    QSignalSpy chosen(&model, &SaveChooserModel::chosen);
    model.open(rowOf(QStringLiteral("docs/")));
    // Opening a file's row takes over its name and leaves the folder as it is.
    model.open(rowOf(QStringLiteral("victim.txt")));
    EXPECT_EQ(model.name(), QStringLiteral("victim.txt"));
    const QString victim = QDir(root).canonicalPath() + QStringLiteral("/docs/victim.txt");
    model.save();
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_EQ(model.replacing(), victim);

    model.keep();
    EXPECT_EQ(model.replacing(), QString());
    EXPECT_EQ(chosen.size(), 0);

    model.save();
    // Typing leaves the question: it was about the name before.
    model.setName(QStringLiteral("victim2.txt"));
    EXPECT_EQ(model.replacing(), QString());
    model.setName(QStringLiteral("victim.txt"));
    // Typing the old name again does not bring the question back; save() has to ask anew before
    // replace() can answer.
    model.save();
    model.replace();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen.at(0).at(0).toUrl(), QUrl::fromLocalFile(victim));
    EXPECT_TRUE(chosen.at(0).at(1).toBool());
}

TEST_F(SaveChooserModelTest, WhatCannotBeSavedSaysWhyAndHandsNothingOver)
{
    // The open store, as the program has it, in the data folder, reached through a link too.
    QString error;
    const QString store = QDir(env.dataDirectory()).filePath(QStringLiteral("Ondrava.store"));
    auto open = PersistentStore::open(store, {}, &error);
    ASSERT_TRUE(open) << error.toStdString();
    // Through this link the data folder appears under home, so comparing path text alone would not
    // recognise it.
    ASSERT_TRUE(QFile::link(env.dataDirectory(), QDir(root).filePath(QStringLiteral("data"))));
    // Where these are POSIX record locks, closing any descriptor of a file drops all the process
    // holds on it. An equal count at the end shows that the checks did not cost the open store its
    // locks.
    const int locks = heldLocks(QCoreApplication::applicationPid(), storeFiles(store));

    QSignalSpy chosen(&model, &SaveChooserModel::chosen);
    struct Case
    {
        const char *name;
        const char *problem;
    };
    // The third name does not exist yet and is refused all the same, because the folder decides.
    // The last two are refused for the name itself, which would lead out of the folder shown.
    const Case cases[] = {
        {"Ondrava.store", "数据文件夹"},
        {"Ondrava.store-wal", "数据文件夹"},
        {"new.velmor", "数据文件夹"},
        {"a/b.velmor", "/"},
        {"..", "/"},
    };
    // The link was made after start() had listed the folder.
    model.refresh();
    ASSERT_GE(rowOf(QStringLiteral("data/")), 0);
    model.open(rowOf(QStringLiteral("data/")));
    EXPECT_TRUE(rows().contains(QStringLiteral("Ondrava.store")));
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        model.setName(QString::fromUtf8(c.name));
        model.save();
        EXPECT_TRUE(model.problem().contains(QString::fromUtf8(c.problem))) << model.problem().toStdString();
        // Ondrava.store exists, yet no question comes up: the refusal goes before the offer to
        // replace.
        EXPECT_EQ(model.replacing(), QString());
    }
    model.up();
    model.setName(QStringLiteral("docs"));
    model.save();
    EXPECT_TRUE(model.problem().contains(QStringLiteral("文件夹"))) << model.problem().toStdString();
    EXPECT_EQ(chosen.size(), 0);
    EXPECT_EQ(heldLocks(QCoreApplication::applicationPid(), storeFiles(store)), locks);
}
