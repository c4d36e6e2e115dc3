#include "AppDefaults.h"
#include "DataStore.h"
#include "DownloadsWatcher.h"
#include "Eventually.h"
#include "InboxItem.h"
#include "NotificationCenter.h"
#include "Notifier.h"
#include "TestEnvironment.h"
#include "TestToasts.h"
#include "RecordingDesktop.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

class DownloadsWatcherTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        downloads = env.path(QStringLiteral("Downloads"));
        QDir().mkpath(downloads);
        defaults = std::make_unique<AppDefaults>(env.defaultsFile());
        desktop = std::make_shared<RecordingDesktop>();
        center = std::make_unique<NotificationCenter>(env.path(QStringLiteral("notifications.json")), desktop);
        notifier = std::make_unique<Notifier>(*center, *defaults);
        store = DataStore::inMemory();
        FilingCoordinator::Deps hooks;
        hooks.store = store.get();
        hooks.handOver = &handOver;
        hooks.toasts = &toasts;
        filing = std::make_unique<FilingCoordinator>(std::move(hooks));
        QObject::connect(filing.get(), &FilingCoordinator::newDocumentReady, [this] { ++documents; });
        watcher = std::make_unique<DownloadsWatcher>(*defaults, notifier.get(), filing.get(), store.get(), downloads);
        QObject::connect(notifier.get(), &Notifier::filingAnswered,
                         [this](const QString &path, const QString &action) { watcher->respond(path, action); });
    }

    void touch(const QString &name)
    {
        QFile file(QDir(downloads).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
    }

    QString downloads;
    TestToasts toasts;
    int documents = 0;
    std::unique_ptr<AppDefaults> defaults;
    std::shared_ptr<RecordingDesktop> desktop;
    std::unique_ptr<NotificationCenter> center;
    std::unique_ptr<Notifier> notifier;
    std::unique_ptr<DataStore> store;
    DocumentHandOver handOver;
    std::unique_ptr<FilingCoordinator> filing;
    std::unique_ptr<DownloadsWatcher> watcher;
};

} // namespace

TEST_F(DownloadsWatcherTest, OffersOnlyNewCompleteFilesNamedLikeAStatementItineraryOrDocument)
{
    touch(QStringLiteral("支付宝账单-旧.csv"));
    watcher->setEnabled(true);
    ASSERT_TRUE(watcher->isWatching());
    const QStringList arrived = {
        QStringLiteral("微信支付账单.csv"),      // statement
        QStringLiteral("Hotel-Booking.PDF"),     // itinerary, upper-case extension
        QStringLiteral("护照扫描.jpg"),          // document
        QStringLiteral("账单.docx"),             // a kind, but not an offered extension
        QStringLiteral("photo.png"),             // offered extension, no kind
        QStringLiteral("账单.csv.crdownload"),   // still downloading
        QStringLiteral(".微信账单.csv"),         // hidden
    };
    for (const QString &name : arrived)
        touch(name);
    QStringList offered = watcher->scan();
    offered.sort();
    QStringList expected = {QStringLiteral("微信支付账单.csv"), QStringLiteral("Hotel-Booking.PDF"), QStringLiteral("护照扫描.jpg")};
    expected.sort();
    EXPECT_EQ(offered, expected);
    // Nothing is offered twice, and what was there at the start never.
    EXPECT_TRUE(watcher->scan().isEmpty());
    ASSERT_EQ(desktop->shown.size(), 3u);
    QStringList bodies;
    for (const auto &notice : desktop->shown) {
        EXPECT_EQ(notice.title, QStringLiteral("要帮你存起来吗？"));
        ASSERT_EQ(notice.actions.size(), 1);
        EXPECT_EQ(notice.actions[0].first, QStringLiteral("filing.file"));
        bodies << notice.body;
    }
    EXPECT_TRUE(bodies.contains(QStringLiteral("「微信支付账单.csv」看起来是账单，可以导入记账。")));
    EXPECT_TRUE(bodies.contains(QStringLiteral("「Hotel-Booking.PDF」看起来是行程单，可以加进日程和提醒。")));
    EXPECT_TRUE(bodies.contains(QStringLiteral("「护照扫描.jpg」看起来是证件或保单，可以存进档案库。")));
    QStringList ids;
    for (const NotificationRequest &request : center->delivered())
        ids << request.identifier;
    EXPECT_TRUE(ids.contains(QStringLiteral("filing-护照扫描.jpg")));

    // The browser renames the finished download: the final name is new.
    QFile::rename(QDir(downloads).filePath(QStringLiteral("账单.csv.crdownload")),
                  QDir(downloads).filePath(QStringLiteral("招商银行账单.csv")));
    EXPECT_EQ(watcher->scan(), QStringList{QStringLiteral("招商银行账单.csv")});
}

TEST_F(DownloadsWatcherTest, AnEmptyPlaceholderIsOfferedOnlyOnceTheDownloadFillsIt)
{
    watcher->setEnabled(true);
    const QString path = QDir(downloads).filePath(QStringLiteral("招商银行账单.csv"));
    QFile placeholder(path);
    ASSERT_TRUE(placeholder.open(QIODevice::WriteOnly));
    placeholder.close();
    EXPECT_TRUE(watcher->scan().isEmpty());
    EXPECT_TRUE(desktop->shown.empty());

    // The browser moves the finished download onto the placeholder's name.
    touch(QStringLiteral("招商银行账单.csv.part"));
    QFile::remove(path);
    QFile::rename(path + QStringLiteral(".part"), path);
    EXPECT_EQ(watcher->scan(), QStringList{QStringLiteral("招商银行账单.csv")});
    EXPECT_TRUE(watcher->scan().isEmpty());
}

TEST_F(DownloadsWatcherTest, ABurstOfFilesGivesOneScanAfterTheQuietTime)
{
    watcher->setEnabled(true);
    int offered = 0;
    watcher->notify = [&](const QUrl &, FileKind) { ++offered; };
    for (int i = 0; i < 10; ++i)
        touch(QStringLiteral("账单%1.csv").arg(i));
    ASSERT_EVENTUALLY(offered == 10, 8000);
    // Switched off: nothing more is watched.
    watcher->setEnabled(false);
    EXPECT_FALSE(watcher->isWatching());
    touch(QStringLiteral("又一份账单.csv"));
    QTest::qWait(DownloadsWatcher::kDebounceMs + 300);
    EXPECT_EQ(offered, 10);
}

TEST_F(DownloadsWatcherTest, AnAnsweredSuggestionIsFiledOnlyWhenAcceptedAndNeverOfferedAgain)
{
    watcher->setEnabled(true);
    touch(QStringLiteral("微信支付账单.csv"));
    touch(QStringLiteral("护照.jpg"));
    ASSERT_EQ(watcher->scan().size(), 2);
    ASSERT_TRUE(desktop->events.invoked);

    quint32 statementId = 0, passportId = 0;
    for (size_t i = 0; i < desktop->shown.size(); ++i)
        (desktop->shown[i].body.contains(u"护照") ? passportId : statementId) = quint32(i + 1);

    // Dismissed: nothing filed, the name remembered.
    desktop->events.closed(statementId, 2);
    EXPECT_TRUE(filing->working().isEmpty());
    EXPECT_TRUE(defaults->stringList(QStringLiteral("filing.downloads.dismissed")).contains(QStringLiteral("微信支付账单.csv")));

    // "存起来" files it like a drop (an unreadable statement still goes through filing).
    desktop->events.invoked(passportId, QStringLiteral("filing.file"));
    // A picture becomes a new document.
    ASSERT_EVENTUALLY(documents == 1, 5000);
    handOver.takeDraft();
    handOver.takeRecognition();
    EXPECT_TRUE(defaults->stringList(QStringLiteral("filing.downloads.dismissed")).contains(QStringLiteral("护照.jpg")));

    // Deleted and downloaded anew under the same name: not offered again.
    QFile::remove(QDir(downloads).filePath(QStringLiteral("微信支付账单.csv")));
    watcher->scan();
    touch(QStringLiteral("微信支付账单.csv"));
    EXPECT_TRUE(watcher->scan().isEmpty());
}

// Without a notification service the offer waits in the inbox, once per file, instead of being
// dropped unseen.
TEST_F(DownloadsWatcherTest, WithoutANotificationServiceTheOfferGoesToTheInbox)
{
    desktop->running = false;
    watcher->setEnabled(true);
    touch(QStringLiteral("微信支付账单.csv"));
    ASSERT_EQ(watcher->scan().size(), 1);
    EXPECT_TRUE(desktop->shown.empty());
    const auto items = store->all<InboxItem>();
    ASSERT_EQ(items.size(), 1);
    EXPECT_EQ(items.first()->kind(), QLatin1String(InboxItem::filingKind));
    EXPECT_EQ(items.first()->title(), QStringLiteral("要帮你存起来吗？"));
    EXPECT_TRUE(items.first()->body().contains(QStringLiteral("「微信支付账单.csv」看起来是账单")));
    EXPECT_EQ(items.first()->offeredFile(), QDir(downloads).filePath(QStringLiteral("微信支付账单.csv")));
    watcher->post(QUrl::fromLocalFile(QDir(downloads).filePath(QStringLiteral("微信支付账单.csv"))), FileKind::statement);
    EXPECT_EQ(store->all<InboxItem>().size(), 1);
}

TEST_F(DownloadsWatcherTest, TheNameListsStayBoundedAndKeepWhatIsInTheFolder)
{
    QStringList old;
    for (int i = 0; i < DownloadsWatcher::kNamesKept + 50; ++i)
        old << QStringLiteral("old-%1").arg(i, 5, 10, QLatin1Char('0'));
    defaults->setValue(QStringLiteral("filing.downloads.seen"), old);
    touch(QStringLiteral("zz-present.txt"));
    watcher->setEnabled(true);
    touch(QStringLiteral("zz-new.txt"));
    watcher->scan();
    const QStringList seen = defaults->stringList(QStringLiteral("filing.downloads.seen"));
    EXPECT_LE(seen.size(), DownloadsWatcher::kNamesKept);
    EXPECT_TRUE(seen.contains(QStringLiteral("zz-present.txt")));
    EXPECT_TRUE(seen.contains(QStringLiteral("zz-new.txt")));
}

TEST_F(DownloadsWatcherTest, TheFirstSwitchOnWaitsForTheUsersAgreement)
{
    EXPECT_FALSE(watcher->accessRequested());
    watcher->requestAccess();
    EXPECT_TRUE(watcher->accessRequested());
    EXPECT_TRUE(watcher->enabled());
    EXPECT_TRUE(watcher->isWatching());
    // A folder that cannot be watched leaves it silent, not broken.
    DownloadsWatcher missing(*defaults, notifier.get(), filing.get(), store.get(), env.path(QStringLiteral("nowhere")));
    missing.start();
    EXPECT_FALSE(missing.isWatching());
    EXPECT_TRUE(missing.scan().isEmpty());
}
