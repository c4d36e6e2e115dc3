// Files dropped on the real window: the container's filing stores a picture's pages and opens a
// new document in the vault, and a ticket opens the window's trip sheet.
#include "AppContainer.h"
#include "AppScreens.h"
#include "Eventually.h"
#include "FilingCoordinator.h"
#include "FilingSheets.h"
#include "InMemoryAppTest.h"
#include "LocalImage.h"
#include "OndravaApplication.h"
#include "QmlTestHelpers.h"
#include "SidebarNavigation.h"

#include <QDir>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

namespace {

class FilingWiringTest : public InMemoryAppTest
{
};

} // namespace

TEST_F(FilingWiringTest, APictureBecomesANewDocumentAndATicketOpensTheTripSheet)
{
    QTemporaryDir dir;
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(dir.filePath("证件.png")));
    {
        QPdfWriter writer(dir.filePath("ticket.pdf"));
        QPainter painter(&writer);
        painter.drawText(100, 100, "Flight CA981 date 2024-07-01 depart 08:10");
    }
    WarningCollector warnings;
    {
        auto container = inMemoryContainer();
        ASSERT_TRUE(container);
        OndravaApplication app(std::move(container), nullptr);
        FilingSheets &filing = *app.screens().filing();
        SidebarNavigation &navigation = *app.screens().sidebarNavigation();
        const FilingCoordinator &coordinator = app.container().filing();

        filing.fileUrls({QUrl::fromLocalFile(dir.filePath("ticket.pdf"))});
        ASSERT_EVENTUALLY(filing.itinerarySheet() != nullptr, 10000);
        EXPECT_EQ(filing.itinerarySheet()->segments().first().code, QStringLiteral("CA981"));
        EXPECT_NE(navigation.selection(), SidebarItem::vault);

        const QStringList before = QDir(LocalImage::directory()).entryList(QDir::Files);
        filing.fileUrls({QUrl::fromLocalFile(dir.filePath("证件.png"))});
        ASSERT_EVENTUALLY(navigation.selection() == SidebarItem::vault && coordinator.working().isEmpty(), 10000);
        EXPECT_EQ(navigation.path(SidebarItem::vault), QList<Route>{Route::numbered(Route::Case::doc, 0)});
        EXPECT_EQ(QDir(LocalImage::directory()).entryList(QDir::Files).size(), before.size() + 1);
        // The window the filing brought up is still making its welcome sheet.
        EXPECT_TRUE(doneMaking(app));
    }
    EXPECT_TRUE(noWarnings(warnings));
}
