#include "AppScreens.h"
#include "AppContainer.h"
#include "AppDelegate.h"
#include "ConnectorScreens.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "InMemoryAppTest.h"
#include "FindItem.h"

#include <QFile>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>
#include <QUrl>

namespace {

class BillImportWiringTest : public InMemoryAppTest
{
};

} // namespace

// A bill picked on the data-sources page opens the window's statement sheet, the same one a
// dropped file opens; an unreadable pick opens nothing. The pick comes before the first frame,
// while the sheet's loader still waits: the sheet shows once it is made.
TEST_F(BillImportWiringTest, APickedBillOpensTheStatementSheet)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = app.mainWindow();
        ASSERT_NE(window, nullptr);
        ASSERT_FALSE(window->property("firstFrameDrawn").toBool());

        auto *screens = qobject_cast<ConnectorScreens *>(app.screens().property("connectorScreens").value<QObject *>());
        QObject *filing = app.screens().property("filing").value<QObject *>();
        ASSERT_TRUE(screens && filing);
        DataSourcesScreenModel *page = screens->dataSourcesScreen();
        ASSERT_TRUE(page);
        std::unique_ptr<QObject> owned(page);
        EXPECT_TRUE(page->property("canImportBill").toBool());

        bool read = true;
        QMetaObject::invokeMethod(page, "importBill", Q_RETURN_ARG(bool, read),
                                  Q_ARG(QUrl, QUrl::fromLocalFile(env.path("missing.csv"))));
        EXPECT_FALSE(read);
        EXPECT_EQ(filing->property("statementSheet").value<QObject *>(), nullptr);

        QFile bill(env.path("bill.csv"));
        ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
        bill.write("交易时间,交易对方,商品,收/支,金额(元)\n2026-12-01 12:00:00,食堂,午饭,支出,¥23.50\n");
        bill.close();
        QMetaObject::invokeMethod(page, "importBill", Q_RETURN_ARG(bool, read),
                                  Q_ARG(QUrl, QUrl::fromLocalFile(bill.fileName())));
        EXPECT_TRUE(read);
        EXPECT_NE(filing->property("statementSheet").value<QObject *>(), nullptr);

        ASSERT_TRUE(QTest::qWaitFor([&] { return app.hasVisibleMainWindow(); }, 2000));
        QQuickItem *preview = nullptr;
        EXPECT_TRUE(QTest::qWaitFor([&] {
            preview = findItem(window->contentItem(), QStringLiteral("statement-preview"));
            return preview && preview->isVisible();
        }, 5000));
        // The window is still making its welcome sheet.
        EXPECT_TRUE(doneMaking(app));
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}

// A bill opened with the program while the window is closed brings the window back on the
// statement sheet; a file of no kind it files leaves the window closed.
TEST_F(BillImportWiringTest, AFileOpenedWithTheProgramBringsTheWindowBack)
{
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        QQuickWindow *window = shownMainWindow(app);
        ASSERT_NE(window, nullptr);
        QObject *filing = app.screens().property("filing").value<QObject *>();
        ASSERT_TRUE(filing);
        window->close();
        ASSERT_FALSE(app.hasVisibleMainWindow());

        app.openFiles({env.path("notes.txt")});
        QTest::qWait(50);
        EXPECT_FALSE(app.hasVisibleMainWindow());

        QFile bill(env.path("bill.csv"));
        ASSERT_TRUE(bill.open(QIODevice::WriteOnly));
        bill.write("交易时间,交易对方,商品,收/支,金额(元)\n2026-12-01 12:00:00,食堂,午饭,支出,¥23.50\n");
        bill.close();
        app.openFiles({bill.fileName()});
        EXPECT_TRUE(app.hasVisibleMainWindow());
        EXPECT_TRUE(QTest::qWaitFor([&] { return filing->property("statementSheet").value<QObject *>() != nullptr; }, 5000));
        EXPECT_TRUE(doneMaking(app)) << "the window is still making its welcome sheet";
        window->close();
    }
    EXPECT_TRUE(noWarnings(warnings));
}
