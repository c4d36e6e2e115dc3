/*
 * Exercises two ways into the vault's document screen: the new-document route pushed on the
 * sidebar navigation, and files passed to FilingSheets. In the second test files enter through
 * fileUrls, the coordinator works on them past that call, and the outcome is read from the
 * itinerary sheet, the navigation and the DocumentHandOver.
 */
#include "DataStore.h"
#include "DocumentDraft.h"
#include "Eventually.h"
#include "FilingCoordinator.h"
#include "FilingScreenServices.h"
#include "FilingSheets.h"
#include "LocalImage.h"
#include "SidebarNavigation.h"
#include "TestEnvironment.h"

#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcorotask.h>

TEST(FilingDocumentDoorsTest, ANewDocumentOpensInTheVaultAndReopensWhenAlreadyShown)
{
    // With no navigation there is nothing to check; the call just has to return.
    FilingSheets::showNewDocument(nullptr);
    SidebarNavigation navigation;
    const Route newDocument = Route::numbered(Route::Case::doc, 0);
    FilingSheets::showNewDocument(&navigation);
    EXPECT_EQ(navigation.selection(), SidebarItem::vault);
    EXPECT_EQ(navigation.path(SidebarItem::vault), QList<Route>{newDocument});

    // Already shown: closed now, shown again after a moment so it takes the new draft.
    FilingSheets::showNewDocument(&navigation);
    EXPECT_TRUE(navigation.path(SidebarItem::vault).isEmpty());
    ASSERT_EVENTUALLY(navigation.path(SidebarItem::vault) == QList<Route>{newDocument}, 2000);
}

TEST(FilingDocumentDoorsTest, ATicketPdfOpensTheTripSheetAndAPictureANewDocument)
{
    // Later objects keep raw pointers to earlier ones, so this order matters: filing goes first at
    // the end, the store and the environment last.
    TestEnvironment environment;
    QTemporaryDir dir;
    auto store = DataStore::inMemory();
    FilingScreenServices::Deps serviceHooks;
    serviceHooks.store = store.get();
    FilingScreenServices services(std::move(serviceHooks));
    DocumentHandOver handOver;
    FilingCoordinator::Deps hooks;
    hooks.store = store.get();
    hooks.handOver = &handOver;
    hooks.saveImage = [](const QImage &image) { return LocalImage::saveImage(image); };
    FilingCoordinator coordinator(std::move(hooks));
    SidebarNavigation navigation;
    FilingSheets filing(&coordinator, &services, &navigation);

    {
        // The block ends the painter and then the writer, so the PDF is complete on disk before it
        // is filed.
        QPdfWriter writer(dir.filePath("ticket.pdf"));
        QPainter painter(&writer);
        painter.drawText(100, 100, "Flight CA981 date 2024-07-01 depart 08:10");
    }
    filing.fileUrls({QUrl::fromLocalFile(dir.filePath("ticket.pdf"))});
    ASSERT_EVENTUALLY(coordinator.working().isEmpty());
    ASSERT_TRUE(filing.itinerarySheet());
    // Also shows that the vault selected further down comes from the picture.
    EXPECT_NE(navigation.selection(), SidebarItem::vault);

    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(dir.filePath("证件.png")));
    filing.fileUrls({QUrl::fromLocalFile(dir.filePath("证件.png"))});
    ASSERT_EVENTUALLY(coordinator.working().isEmpty());
    EXPECT_EQ(navigation.selection(), SidebarItem::vault);
    const auto draft = handOver.takeDraft();
    ASSERT_TRUE(draft);
    ASSERT_EQ(draft->images.size(), 1);
    EXPECT_TRUE(LocalImage::exists(draft->images.first()));
    // The saveImage hook really stored the picture, so it is removed by the name the draft
    // carries.
    LocalImage::remove(draft->images.first());
    handOver.takeRecognition();
}
