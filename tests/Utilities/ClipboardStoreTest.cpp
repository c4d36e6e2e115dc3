/*
 * Drives the clipboard history, its view model and its QML view against a fake clipboard and a
 * clock the tests move by hand. A test puts content on the clipboard, calls poll() to make the
 * store look at it, and reads the result from items(), where the newest entry comes first. The
 * store's surroundings are fixture members reached through callbacks, so a test changes the window
 * in front, a quiet period or the paste result by assigning to them. Pictures and pastes finish
 * later than the call that starts them and are waited for. Stores built in one test share a
 * folder, so a second store shows what the first one saved.
 */
#include "TestClock.h"
#include "AccessiblePress.h"
#include "ClipboardStore.h"
#include "ClipboardViewModel.h"

#include "AppDefaults.h"
#include "ClipboardAccess.h"
#include "Eventually.h"
#include "QStringPrinter.h"
#include "QmlTestHelpers.h"
#include "RelativeDate.h"
#include "TestClipboard.h"
#include "TestEnvironment.h"
#include "UtilityScene.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QElapsedTimer>
#include <QImage>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

#include <sys/stat.h>

namespace {

// Gives -1 when stat fails, which equals no permission value, so a missing file fails a comparison
// with 0600 instead of passing by chance.
int mode(const QString &path)
{
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) != 0)
        return -1;
    // The mask drops the file type bits: a regular file's 0100600 becomes 0600.
    return int(info.st_mode & 0777);
}

// Encodes in memory and draws nothing random, so two calls with the same side give the same
// picture. The test for repeated pictures depends on that.
QByteArray pngBytes(int side = 8)
{
    QImage image(side, side, QImage::Format_ARGB32);
    image.fill(Qt::red);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// The store gets callbacks that capture this fixture and a pointer to the clipboard, so a store
// has to be destroyed before these members. Stores local to a test are, and so is one held by a
// derived fixture.
class ClipboardStoreTest : public OndravaTest
{
protected:
    TestClipboard clipboard;
    TestClock testClock{QDateTime(QDate(2026, 3, 1), QTime(12, 0), Qt::UTC)};
    // A reference into the clock the store reads, so assigning to it moves the store's time at
    // once.
    QDateTime &clock = testClock.at;
    std::optional<FrontApplication> front = FrontApplication{1, "Firefox", "firefox", 7};
    // Invalid by default, which means no quiet period; assigning {} ends one.
    QDateTime quiet;
    QStringList hints;
    int pastes = 0;
    bool canPaste = true;
    // Gets one element for each call of sendPaste, also for calls that report failure, while
    // pastes counts successes only. The size therefore tells whether a keystroke was attempted at
    // all.
    QList<bool> handBacks;

    QString dir() const { return env.path("clipboard"); }

    // The callbacks read the members when they are called, not when the store is built, so a test
    // may change front, quiet or canPaste afterwards. Each call makes a fresh store over the same
    // folder, which is how the tests check what was saved.
    std::unique_ptr<ClipboardStore> makeStore()
    {
        ClipboardDeps e;
        e.clock = &testClock;
        e.frontmost = [this] { return front; };
        e.quietUntil = [this] { return quiet; };
        e.sendPaste = [this](bool handBack) -> QCoro::Task<bool> {
            handBacks << handBack;
            if (canPaste)
                ++pastes;
            co_return canPaste;
        };
        e.showHint = [this](const QString &text) { hints << text; };
        return std::make_unique<ClipboardStore>(&clipboard, dir(), e);
    }

    // Every call makes a new id, so two entries with equal text are still different entries. A
    // merge can then be checked by which id survives.
    static ClipItem entry(const QString &text, const QDateTime &date, bool pinned = false,
                          ClipItem::Kind kind = ClipItem::Kind::text)
    {
        ClipItem item;
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        item.kind = kind;
        item.text = text;
        item.date = date;
        item.pinned = pinned;
        return item;
    }

    // Has to run before makeStore(), since a store reads its history while it is constructed. The
    // file is closed when the function returns, so the bytes are on disk by then. An existing
    // history is replaced.
    void writeHistory(const QByteArray &json)
    {
        QDir().mkpath(dir());
        QFile file(QDir(dir()).filePath("history.json"));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(json);
    }
};

TEST_F(ClipboardStoreTest, CapturesTextLinksAndFilesFromTheWindowInFront)
{
    auto store = makeStore();
    store->start();
    // A link needs a lower-case http or https scheme followed by a host: "https:nothing" and the
    // upper-case address stay text. Surrounding spaces don't count for the kind, yet they are kept
    // in the stored text.
    const struct { QString text; ClipItem::Kind kind; } cases[] = {
        {"https://example.com/a?b=1", ClipItem::Kind::link},  {"http://host", ClipItem::Kind::link},
        {"  https://example.com  ", ClipItem::Kind::link},   {"HTTPS://EXAMPLE.COM", ClipItem::Kind::text},
        {"ftp://example.com", ClipItem::Kind::text},        {"mailto:a@b.c", ClipItem::Kind::text},
        {"example.com", ClipItem::Kind::text},              {"https:nothing", ClipItem::Kind::text},
    };
    for (const auto &c : cases) {
        clipboard.copyText(c.text);
        store->poll();
        // The address of c minus the start of the table is the row's index, so the third row
        // expects 3 entries. This works only because the loop takes c by reference.
        ASSERT_EQ(store->items().size(), qsizetype(&c - cases + 1)) << c.text.toStdString();
        EXPECT_EQ(store->items().first().kind, c.kind) << c.text.toStdString();
        EXPECT_EQ(store->items().first().text, c.text);
        EXPECT_EQ(store->items().first().sourceApp, "Firefox");
        EXPECT_EQ(store->items().first().sourceBundle, "firefox");
    }

    // A file list beats the text that comes with it.
    clipboard.setContent(TestClipboard::mime({{"text/uri-list", "file:///home/u/a%20b.txt\r\nhttps://x.org/\r\n"},
                                              {"text/plain", "a b.txt"}}));
    store->poll();
    EXPECT_EQ(store->items().first().kind, ClipItem::Kind::files);
    // The web address in the list is left out because it is no local file, and %20 is decoded to a
    // space. The preview shortens the path to its file name.
    EXPECT_EQ(store->items().first().text, "/home/u/a b.txt");
    EXPECT_EQ(ClipItem::preview(store->items().first()), "a b.txt");

    // White space alone and an unchanged clipboard record nothing.
    const auto before = store->items().size();
    clipboard.copyText(" \n\t ");
    // The first poll meets the white space, the second an unchanged clipboard; neither may add an
    // entry.
    store->poll();
    store->poll();
    EXPECT_EQ(store->items().size(), before);

    // Two copies within one tick: only what is there at the tick.
    clipboard.copyText("first");
    clipboard.copyText("second");
    store->poll();
    EXPECT_EQ(store->items().first().text, "second");
    // The entry behind "second" must be the earlier file list, not the copy that was overwritten
    // before the tick.
    EXPECT_FALSE(store->item(store->items().at(1).id)->text == "first");
}

TEST_F(ClipboardStoreTest, LeavesOutSecretsPasswordManagersAndExcludedApplications)
{
    auto store = makeStore();
    store->setExcluded({"org.example.Notes"});
    // The rows copy front while the table is built, so the first three hold Firefox even though
    // the loop assigns to front later. Those three are refused for their formats alone, the other
    // three for the application.
    const struct { const char *name; QList<QPair<QString, QByteArray>> formats; std::optional<FrontApplication> app; } cases[] = {
        {"KDE hint", {{"text/plain", "hunter2"}, {"x-kde-passwordManagerHint", "secret"}}, front},
        {"concealed marker", {{"text/plain", "hunter2"}, {"org.nspasteboard.ConcealedType", ""}}, front},
        {"transient marker", {{"text/plain", "x"}, {"org.nspasteboard.TransientType", ""}}, front},
        {"KeePassXC by class", {{"text/plain", "pw"}}, FrontApplication{2, "KeePassXC", "keepassxc", 3}},
        {"Bitwarden id", {{"text/plain", "pw"}}, FrontApplication{2, "Bitwarden", "com.bitwarden.desktop", 3}},
        {"excluded id", {{"text/plain", "note"}}, FrontApplication{2, "Notes", "org.example.Notes", 3}},
    };
    for (const auto &c : cases) {
        front = c.app;
        clipboard.setContent(TestClipboard::mime(c.formats));
        store->poll();
        // Nothing is cleared between rows, so a copy recorded by mistake makes the following rows
        // fail too; the first name reported is the one to look at.
        EXPECT_TRUE(store->items().isEmpty()) << c.name;
    }
    // A hint other than "secret" is an ordinary copy.
    front = std::nullopt;
    clipboard.setContent(TestClipboard::mime({{"text/plain", "fine"}, {"x-kde-passwordManagerHint", "other"}}));
    store->poll();
    ASSERT_EQ(store->items().size(), 1);
    // With no window in front the copy is still recorded, just without a source.
    EXPECT_FALSE(store->items().first().sourceBundle);

    // While another feature holds the history, changes are consumed for good.
    quiet = clock.addSecs(5);
    // The poll inside the quiet period takes note of the change without recording it. Once the
    // period is over the next poll sees nothing new, so the count stays at 1 and "held" doesn't
    // turn up late.
    clipboard.copyText("held");
    store->poll();
    quiet = {};
    store->poll();
    EXPECT_EQ(store->items().size(), 1);
}

TEST_F(ClipboardStoreTest, CutsLongTextAndBoundsFileLists)
{
    auto store = makeStore();
    // 25000 characters are cut to 20000; the next copy has exactly 20000 and must come through
    // whole. It uses another letter so that it can't merge with the first.
    clipboard.copyText(QString(25000, QLatin1Char('a')));
    store->poll();
    EXPECT_EQ(store->items().first().text.size(), 20000);
    clipboard.copyText(QString(20000, QLatin1Char('b')));
    store->poll();
    EXPECT_EQ(store->items().first().text.size(), 20000);

    // The paths come to about 1.6 million characters with their line breaks, far above the limit
    // of 20000, so the store has to cut the list.
    QByteArray list;
    for (int i = 0; i < 100000; ++i)
        list += "file:///tmp/file-" + QByteArray::number(i) + "\r\n";
    clipboard.setContent(TestClipboard::mime({{"text/uri-list", list}}));
    QElapsedTimer timer;
    timer.start();
    store->poll();
    // A generous bound that catches work growing out of proportion to the list, not a measure of
    // normal speed.
    EXPECT_LT(timer.elapsed(), 5000);
    EXPECT_EQ(store->items().first().kind, ClipItem::Kind::files);
    // Only an upper bound is checked for a list, while plain text is checked for the exact length.
    // The start must still hold the first paths in their order.
    EXPECT_LE(store->items().first().text.size(), 20000);
    EXPECT_TRUE(store->items().first().text.startsWith("/tmp/file-0\n/tmp/file-1\n"));
}

TEST_F(ClipboardStoreTest, CapturesImagesAsPrivatePngFiles)
{
    auto store = makeStore();
    for (int i = 0; i < 2; ++i) {
        clipboard.setContent(TestClipboard::mime({{"image/png", pngBytes()}}));
        store->poll();
        // The entry may appear only after poll() has returned, so the test waits for it before the
        // next copy.
        ASSERT_EVENTUALLY(store->items().size() == i + 1);
    }
    // The same picture twice is two entries with two files.
    ASSERT_NE(store->items().at(0).image, store->items().at(1).image);
    const ClipItem image = store->items().first();
    EXPECT_EQ(image.kind, ClipItem::Kind::image);
    EXPECT_TRUE(image.text.isEmpty());
    // The entry holds just an image name; the store turns it into a path. The dereference relies
    // on this entry having a picture.
    const QString path = *store->imagePath(image);
    EXPECT_TRUE(QImage(path).size() == QSize(8, 8));
    // Copied content is private: only the owner may read the picture and the history, and only the
    // owner may enter the folder.
    EXPECT_EQ(mode(path), 0600);
    EXPECT_EQ(mode(dir()), 0700);
    EXPECT_EQ(mode(QDir(dir()).filePath("history.json")), 0600);
    EXPECT_EQ(ClipItem::preview(image), QStringLiteral("图片"));

    // Damaged image data records nothing.
    clipboard.setContent(TestClipboard::mime({{"image/png", "not a picture"}}));
    store->poll();
    // There is no event to wait for when nothing should happen, so the test gives a wrongly
    // accepted picture time to show up.
    QTest::qWait(300);
    EXPECT_EQ(store->items().size(), 2);

    // Removing an entry must take its picture file along, or deleted copies would stay on disk.
    store->remove(image);
    EXPECT_FALSE(QFile::exists(path));
}

TEST_F(ClipboardStoreTest, MergesAndPrunesAsTables)
{
    auto store = makeStore();
    const QDateTime t0 = clock.addSecs(-100);
    ClipItem pinned = entry("same", t0, true);
    pinned.sourceApp = "Old";
    const ClipItem other = entry("other", t0);
    const QList<ClipItem> list = {other, pinned};

    ClipItem again = entry("same", clock);
    again.sourceApp = "New";
    // A repeated copy keeps the old entry's id and pin, takes the new date and source, and moves
    // to the front. The list stays at 2 entries, and the pin survives copying the text again.
    const auto merged = ClipboardStore::merge(again, list);
    ASSERT_EQ(merged.size(), 2);
    EXPECT_EQ(merged.first().id, pinned.id);
    EXPECT_TRUE(merged.first().pinned);
    EXPECT_EQ(merged.first().date, clock);
    EXPECT_EQ(merged.first().sourceApp, "New");
    // Same text, other kind: two entries.
    EXPECT_EQ(ClipboardStore::merge(entry("same", clock, false, ClipItem::Kind::files), list).size(), 3);
    // Images never merge.
    ClipItem picture = entry("", clock, false, ClipItem::Kind::image);
    // Even the very same picture entry, merged twice, gives two entries.
    EXPECT_EQ(ClipboardStore::merge(picture, ClipboardStore::merge(picture, {})).size(), 2);

    QList<ClipItem> many;
    for (int i = 0; i < 3; ++i)
        many << entry(QStringLiteral("pin %1").arg(i), clock.addDays(-30), true);
    // The list holds 3 pinned entries and 602 others. 500 of the others are kept, which with the
    // pins makes 503.
    for (int i = 0; i < 600; ++i)
        many << entry(QString::number(i), clock.addSecs(-i));
    many << entry("old", clock.addSecs(-604801));
    // 604800 seconds are seven days of 86400, and an entry of exactly that age is still kept.
    // Placed at index 1 it also shows that the count goes by position in the list, not by date.
    many.insert(1, entry("edge", clock.addSecs(-604800)));
    const auto kept = store->prune(many, clock);
    ASSERT_EQ(kept.size(), 503);
    EXPECT_EQ(kept.at(1).text, "edge");
    // "edge" takes one of the 500 places, so 499 numbered entries remain, 0 to 498. The pins are
    // 30 days old and take no place, so neither the age nor the count applies to them.
    EXPECT_EQ(kept.last().text, "498");
}

TEST_F(ClipboardStoreTest, ReadsOnlyAWellFormedHistory)
{
    const QByteArray good =
        R"([{"id":"A","kind":"text","text":"hello","date":794059200,"pinned":true,"sourceApp":"Firefox"}])";
    writeHistory(good);
    EXPECT_EQ(makeStore()->items().size(), 1);

    const QByteArray planted = QByteArray("[{\"id\":\"B\",\"kind\":\"image\",\"text\":\"\",\"date\":1,\"pinned\":false,"
                                          "\"image\":\"../../victim\"}]");
    // In order: an unknown kind, a missing pinned, a number as text, an object in place of the
    // array, JSON that breaks off, and an image name that leaves the folder. Each must give an
    // empty history, not a partly filled one.
    const QByteArray bad[] = {
        R"([{"id":"A","kind":"note","text":"x","date":794059200,"pinned":false}])",
        R"([{"id":"A","kind":"text","text":"x","date":794059200}])",
        R"([{"id":"A","kind":"text","text":3,"date":794059200,"pinned":false}])",
        R"({"id":"A"})",
        "[{\"id\":",
        planted,
    };
    // The planted name would point here if it were ever joined to the folder.
    QFile victim(env.path("victim"));
    // The file must exist beforehand, otherwise the check that it survived would prove nothing.
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.close();
    for (const QByteArray &json : bad) {
        writeHistory(json);
        auto store = makeStore();
        EXPECT_TRUE(store->items().isEmpty()) << json.constData();
        // Clearing is the step that could delete picture files, so it runs for the planted name
        // too.
        store->clear();
    }
    EXPECT_TRUE(QFile::exists(env.path("victim")));
    EXPECT_FALSE(ClipboardStore::isImageName("../x.png"));
    // The whole name has to match, so a valid name with a slash behind it is refused.
    EXPECT_FALSE(ClipboardStore::isImageName("3F2504E0-4F89-11D3-9A0C-0305E82C3301.png/"));
    EXPECT_TRUE(ClipboardStore::isImageName("3F2504E0-4F89-11D3-9A0C-0305E82C3301.png"));
}

TEST_F(ClipboardStoreTest, SavesAndReadsBackPinsDeletesAndClears)
{
    auto store = makeStore();
    for (const char *text : {"one", "two", "three"}) {
        clipboard.copyText(text);
        store->poll();
    }
    // Newest first the list is three, two, one, so index 1 is "two".
    store->togglePin(store->items().at(1)); // two
    // The first store is still alive here, so equal lists show that changes are written as they
    // happen and not when the store is destroyed.
    auto reread = makeStore();
    EXPECT_EQ(reread->items(), store->items());
    // Clearing spares pinned entries; removing one by hand, as below, does not.
    store->clear();
    ASSERT_EQ(store->items().size(), 1);
    EXPECT_EQ(store->items().first().text, "two");
    store->remove(store->items().first());
    EXPECT_TRUE(makeStore()->items().isEmpty());
}

TEST_F(ClipboardStoreTest, WritesBackWithoutRecordingItsOwnCopyAndPastes)
{
    auto store = makeStore();
    for (const char *text : {"one", "two"}) {
        clipboard.copyText(text);
        store->poll();
    }
    // A copy of the entry, because pasting reorders the list. The clock then moves on 30 seconds
    // so that the entry's new date can be told from its old one.
    const ClipItem one = store->items().at(1);
    clock = clock.addSecs(30);
    store->paste(one, true);
    EXPECT_EQ(clipboard.content()->text(), "one");
    EXPECT_EQ(store->items().first().id, one.id);
    EXPECT_EQ(store->items().first().date, clock);
    // The paste itself changed the clipboard. If the store took that for a new copy, this poll
    // would record it.
    store->poll();
    EXPECT_EQ(store->items().size(), 2);
    // Sending the keys is a coroutine, so its result is waited for. The flag passed to paste()
    // must reach sendPaste unchanged.
    ASSERT_EVENTUALLY(pastes == 1);
    EXPECT_EQ(handBacks, QList<bool>{true});
    EXPECT_TRUE(hints.isEmpty());

    // Without a way to send keys: the entry is on the clipboard and the hint says so.
    canPaste = false;
    // The first paste moved "one" to the front, so index 1 is "two" now; after this paste it is
    // "one" again.
    store->paste(store->items().at(1), true);
    ASSERT_EVENTUALLY(hints.size() == 1);
    EXPECT_EQ(hints.first(), QStringLiteral("已复制，按 Ctrl+V 粘贴"));
    EXPECT_EQ(clipboard.content()->text(), "two");

    // From the main window, which is itself in front, no keystroke is sent at all.
    canPaste = true;
    store->paste(store->items().at(1), false);
    ASSERT_EVENTUALLY(hints.size() == 2);
    EXPECT_EQ(hints.last(), QStringLiteral("已复制，切到要粘贴的地方按 Ctrl+V"));
    EXPECT_EQ(clipboard.content()->text(), "one");
    // Still the two calls from the pastes before: with false the store doesn't even try to send
    // keys.
    EXPECT_EQ(handBacks.size(), 2);

    // A files entry goes back as file URLs.
    ClipItem files = entry("/tmp/a\n/tmp/b", clock, false, ClipItem::Kind::files);
    // write() only fills the clipboard and works for an entry that isn't in the history. Each line
    // of the text becomes one file URL.
    store->write(files);
    EXPECT_EQ(clipboard.content()->urls(), (QList<QUrl>{QUrl::fromLocalFile("/tmp/a"), QUrl::fromLocalFile("/tmp/b")}));
}

TEST_F(ClipboardStoreTest, RecordingSwitchAndExclusionsPersist)
{
    {
        // The inner scope destroys this store before the next one is made, so the second can know
        // the settings only from what was saved.
        auto store = makeStore();
        store->start();
        EXPECT_TRUE(store->isPolling());
        store->setEnabled(false);
        EXPECT_FALSE(store->isPolling());
        store->setExcluded({"b", "a"});
    }
    auto store = makeStore();
    EXPECT_FALSE(store->enabled());
    // Set as b, a and given back as a, b: the list is sorted, so it doesn't depend on the order of
    // adding.
    EXPECT_EQ(store->excludedList(), (QStringList{"a", "b"}));
    // start() respects the saved switch and leaves polling off.
    store->start();
    EXPECT_FALSE(store->isPolling());
    // Turning it back on starts from the current clipboard: what was copied meanwhile stays out.
    clipboard.copyText("while off");
    store->setEnabled(true);
    store->poll();
    EXPECT_TRUE(store->items().isEmpty());
}

TEST_F(ClipboardStoreTest, RealClipboardChangesAreCounted)
{
    // The one test here that uses the real access class in place of the fake. The change may be
    // reported only after events have run, hence the wait.
    QtClipboardAccess access;
    const quint64 before = access.changeCount();
    auto *data = new QMimeData;
    data->setText("from the test");
    access.setContent(data);
    ASSERT_EVENTUALLY(access.changeCount() > before);
    EXPECT_EQ(access.content()->text(), "from the test");
}

// ---------------------------------------------------------------- view model

class ClipboardViewModelTest : public ClipboardStoreTest
{
protected:
    std::unique_ptr<ClipboardStore> store;
    // Declared after the store because it holds a plain pointer to it: members are destroyed in
    // reverse order, so the model goes first.
    ClipboardViewModel model;

    // Fills the store directly, without the clipboard. The store's order is weather, second line,
    // the x text, picture; the model puts the pinned second line first, so rows and store indexes
    // differ.
    void SetUp() override
    {
        store = makeStore();
        QList<ClipItem> items;
        items << entry("今天天气不错 weather", clock);
        items << entry("second line\nhere", clock.addSecs(-60), true);
        items.last().sourceApp = "Firefox";
        items << entry(QString(50, QLatin1Char('x')) + "北京", clock.addSecs(-120));
        items << entry("", clock.addSecs(-180), false, ClipItem::Kind::image);
        store->setItems(items);
        model.setStore(store.get());
    }

    QStringList shownTexts() const
    {
        QStringList texts;
        for (const ClipItem &item : model.shown())
            texts << ClipItem::preview(item);
        return texts;
    }
};

TEST_F(ClipboardViewModelTest, FiltersPinnedFirstBySubstringSourceAndPinyin)
{
    // The pinned entry leads although it is a minute older than the weather text. Its line break
    // is shown as a sign to keep the preview on one line.
    EXPECT_EQ(shownTexts().first(), QStringLiteral("second line ⏎ here"));
    // Queries are trimmed and ignore case, and they also match the source application and the
    // preview, which is how 图片 finds an entry without text. Pinyin works in full (jintian) or by
    // initials (jttq), but doesn't reach 北京 behind 50 other characters, while searching for the
    // characters themselves does.
    const struct { const char *query; int count; const char *first; } cases[] = {
        {"", 4, "second line ⏎ here"},  {"   ", 4, "second line ⏎ here"}, {"WEATHER", 1, "今天天气不错 weather"},
        {"firefox", 1, "second line ⏎ here"}, {"jintian", 1, "今天天气不错 weather"}, {"jttq", 1, "今天天气不错 weather"},
        {"beijing", 0, ""}, {"北京", 1, "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxx北京"}, {"图片", 1, "图片"},
    };
    for (const auto &c : cases) {
        model.setQuery(QString::fromUtf8(c.query));
        EXPECT_EQ(model.count(), c.count) << c.query;
        if (c.count > 0) {
            EXPECT_EQ(shownTexts().first(), QString::fromUtf8(c.first)) << c.query;
        }
    }
    model.setQuery("nothing here");
    EXPECT_EQ(model.emptyText(), QStringLiteral("没有找到「nothing here」"));
    // The query without a match is still set, so the paused text takes precedence over the one for
    // no results.
    store->setEnabled(false);
    EXPECT_EQ(model.emptyText(), QStringLiteral("已暂停记录"));
}

TEST_F(ClipboardViewModelTest, KeysMoveTheSelectionPinAndDelete)
{
    model.moveUp();
    EXPECT_EQ(model.selected(), 0);
    // Six steps over four rows: the selection stops at the last row, 3, and doesn't wrap round.
    for (int i = 0; i < 6; ++i)
        model.moveDown();
    EXPECT_EQ(model.selected(), 3);
    EXPECT_TRUE(model.deleteSelected());
    EXPECT_EQ(model.count(), 3);
    // After the last row is deleted the selection stays at 3, one past the end of the three rows
    // left. There is no preview until it moves back to row 2.
    EXPECT_EQ(model.selected(), 3);
    EXPECT_FALSE(model.hasPreview());
    model.moveUp();
    EXPECT_TRUE(model.togglePinSelected());
    // The newly pinned x text joins the pinned group behind the entry already there, so it rises
    // from row 2 to row 1.
    EXPECT_EQ(model.shown().at(1).text, QString(50, QLatin1Char('x')) + "北京");
    model.setQuery("x");
    // With a query set, deleting is refused and the store keeps its three entries.
    EXPECT_FALSE(model.deleteSelected());
    EXPECT_EQ(store->items().size(), 3);

    // A model that was never given a store must cope with the same calls.
    ClipboardViewModel empty;
    empty.moveDown();
    EXPECT_EQ(empty.selected(), 0);
    EXPECT_FALSE(empty.togglePinSelected());
}

TEST_F(ClipboardViewModelTest, PreviewActionsAndPrompt)
{
    model.setSelected(1);
    const QVariantMap preview = model.preview();
    EXPECT_EQ(preview.value("kind").toString(), "text");
    EXPECT_TRUE(preview.value("canAsk").toBool());
    // The entry carries no source identifier, so there is nothing to exclude. Row 3 below is the
    // picture, which can't be asked about.
    EXPECT_FALSE(preview.value("canExclude").toBool());
    model.setSelected(3);
    EXPECT_FALSE(model.preview().value("canAsk").toBool());

    ClipItem withSource = entry(QString(10000, QLatin1Char('z')), clock);
    withSource.sourceBundle = "org.example.Editor";
    // Put at the front of the store, the new entry is still row 1 in the model, behind the pinned
    // one.
    store->setItems(QList<ClipItem>{withSource} + store->items());
    model.setSelected(1);
    EXPECT_TRUE(model.preview().value("canExclude").toBool());
    model.excludeSource(withSource.id);
    EXPECT_TRUE(store->excluded().contains("org.example.Editor"));
    // Excluding the source affects later copies; the entry stays and can still be looked up by its
    // id. Of its 10000 characters, 4000 go into the prompt.
    const QString prompt = model.askPrompt(withSource.id);
    EXPECT_EQ(prompt, QStringLiteral("看看这段内容：\n") + QString(4000, QLatin1Char('z')));
}

TEST(ClipboardDates, RelativeAndAbsoluteInBothLanguages)
{
    const QDateTime now(QDate(2026, 3, 2), QTime(12, 0), Qt::UTC);
    // The language is passed in, so both columns are checked whatever language the interface uses.
    // Eight days are counted as last week, three are still counted in days.
    const struct { qint64 secondsAgo; const char *zh; const char *en; } cases[] = {
        {5, "现在", "now"},           {180, "3分钟前", "3 minutes ago"}, {3600, "1小时前", "1 hour ago"},
        {86400, "昨天", "yesterday"}, {3 * 86400, "3天前", "3 days ago"}, {8 * 86400, "上周", "last week"},
    };
    for (const auto &c : cases) {
        EXPECT_EQ(ClipboardViewModel::relativeText(now.addSecs(-c.secondsAgo), now, "zh"), QString::fromUtf8(c.zh));
        EXPECT_EQ(ClipboardViewModel::relativeText(now.addSecs(-c.secondsAgo), now, "en"), QString::fromUtf8(c.en));
    }
    // Built without a time zone, so it is local time and 15:04 is expected on any machine.
    const QDateTime local(QDate(2026, 3, 2), QTime(15, 4));
    EXPECT_EQ(monthDayTimeText(local, "en"), "Mar 2, 3:04 PM");
    EXPECT_EQ(monthDayTimeText(local, "zh"), QStringLiteral("3月2日 15:04"));
}

// ---------------------------------------------------------------- view

TEST_F(ClipboardViewModelTest, ViewLoadsInBothPlacesAndBothSchemesWithoutWarnings)
{
    // All four rounds share one store, so each must leave the four entries in place for the next.
    for (const bool panel : {false, true}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(QStringLiteral("panel=%1 dark=%2").arg(panel).arg(dark).toStdString());
            // Created before the scene so that warnings from loading the QML are collected too.
            WarningCollector warnings;
            OffscreenScene scene(utilityScene("ClipboardView", "store", panel), QUrl("qrc:/clipboard-test.qml"),
                                 {{"store", QVariant::fromValue<QObject *>(store.get())}, {"dark", dark}},
                                 QSize(900, 600));
            ASSERT_TRUE(scene.root) << scene.errors.toStdString();
            scene.settle();
            // The fixture doesn't call start(); the view has to get the store polling.
            EXPECT_TRUE(store->isPolling());
            EXPECT_TRUE(scene.find("clipboard-preview")->isVisible());
            EXPECT_EQ(scene.find("clipboard-preview-text")->property("text").toString(), "second line\nhere");
            // The null check comes first because the close button may be missing altogether
            // outside the panel.
            EXPECT_EQ(scene.find("tool-close") != nullptr && scene.find("tool-close")->isVisible(), panel);

            // Three steps down from the pinned row 0 reach row 3, the picture, which has no ask
            // button.
            QTest::keyClick(scene.window.get(), Qt::Key_Down);
            QTest::keyClick(scene.window.get(), Qt::Key_Down);
            QTest::keyClick(scene.window.get(), Qt::Key_Down);
            scene.settle();
            EXPECT_FALSE(scene.find("clipboard-ask")); // the image entry
            for (const char key : {'z', 'z', 'z'})
                QTest::keyClick(scene.window.get(), key);
            scene.settle();
            ASSERT_TRUE(scene.find("clipboard-empty"));
            EXPECT_EQ(scene.find("clipboard-empty")->property("text").toString(), QStringLiteral("没有找到「zzz」"));
            // Three key presses take back the three letters. They must edit the query and not
            // delete entries.
            QTest::keyClick(scene.window.get(), Qt::Key_Backspace);
            QTest::keyClick(scene.window.get(), Qt::Key_Backspace);
            QTest::keyClick(scene.window.get(), Qt::Key_Backspace);
            EXPECT_EQ(store->items().size(), 4);

            // These members outlive a round, so without the reset the previous round's values
            // would count here.
            pastes = 0;
            hints.clear();
            QTest::keyClick(scene.window.get(), Qt::Key_Return);
            if (panel) {
                ASSERT_EVENTUALLY(pastes == 1);
                EXPECT_TRUE(handBacks.last());
            } else {
                ASSERT_EVENTUALLY(hints.size() == 1);
                EXPECT_EQ(pastes, 0);
            }
            // The root counts requests to close, from 0 in each new scene. In the panel Return
            // makes it 1 and Escape 2; in the main window both leave it at 0.
            EXPECT_EQ(scene.root->property("closed").toInt(), panel ? 1 : 0);
            QTest::keyClick(scene.window.get(), Qt::Key_Escape);
            EXPECT_EQ(scene.root->property("closed").toInt(), panel ? 2 : 0);
            EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
        }
    }
}

// In the main window the preview's buttons act on the entry shown and keep showing it: its
// copy goes to the clipboard without a keystroke into this window's own search field, and
// pinning moves the selection with it. The buttons and 清空 are buttons to a screen reader too.
TEST_F(ClipboardViewModelTest, PreviewButtonsKeepTheirEntryAndReachAssistiveTechnology)
{
    WarningCollector warnings;
    OffscreenScene scene(utilityScene("ClipboardView", "store", false), QUrl("qrc:/clipboard-buttons.qml"),
                         {{"store", QVariant::fromValue<QObject *>(store.get())}, {"dark", false}}, QSize(900, 600));
    ASSERT_TRUE(scene.root) << scene.errors.toStdString();
    scene.settle();
    // Clicks the middle of the item in scene coordinates and lets the scene settle, so the next
    // check sees the result. A failed assertion leaves only this lambda, not the test.
    const auto click = [&](const char *name) {
        QQuickItem *item = scene.find(name);
        ASSERT_TRUE(item && item->isVisible()) << name;
        QTest::mouseClick(scene.window.get(), Qt::LeftButton, {},
                          item->mapToScene(QPointF(item->width() / 2, item->height() / 2)).toPoint());
        scene.settle();
    };
    const auto shownText = [&] { return scene.find("clipboard-preview-text")->property("text").toString(); };
    QQuickItem *search = scene.find("clipboard-search");
    ASSERT_TRUE(search);
    ASSERT_EQ(shownText(), "second line\nhere");
    // Index 1 is the store's order; in the view the same entry is row 0. The id is kept because
    // pinning and pasting change positions.
    const QString shownId = store->items().at(1).id;

    // 置顶 off: the entry leaves the pinned group and the preview goes along.
    click("clipboard-pin");
    EXPECT_FALSE(store->item(shownId)->pinned);
    EXPECT_EQ(shownText(), "second line\nhere");

    // 复制: on the clipboard, no keystroke, the search field and the list as they were.
    QAccessible::setActive(true);
    QAccessibleInterface *copy = QAccessible::queryAccessibleInterface(scene.find("clipboard-paste"));
    ASSERT_TRUE(copy);
    EXPECT_EQ(copy->role(), QAccessible::Button);
    EXPECT_EQ(copy->text(QAccessible::Name), QStringLiteral("复制"));
    QAccessible::setActive(false);
    click("clipboard-paste");
    ASSERT_EVENTUALLY(hints.size() == 1);
    EXPECT_EQ(pastes, 0);
    EXPECT_EQ(clipboard.content()->text(), "second line\nhere");
    EXPECT_TRUE(search->property("text").toString().isEmpty());
    // Copying an entry that is already there adds none, so the list still has four rows.
    EXPECT_EQ(scene.find("clipboard-list")->property("count").toInt(), 4);
    EXPECT_EQ(shownText(), "second line\nhere");

    // Pinned again, the entry is the only one to survive the clear below, which is why one of the
    // four is left.
    EXPECT_TRUE(pressAccessibly(scene.find("clipboard-pin")));
    EXPECT_TRUE(store->item(shownId)->pinned);
    EXPECT_EQ(shownText(), "second line\nhere");
    EXPECT_TRUE(pressAccessibly(scene.find("clipboard-clear")));
    EXPECT_EQ(store->items().size(), 1);
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
