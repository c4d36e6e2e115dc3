#include "DataStore.h"
#include "Eventually.h"
#include "FilingCoordinator.h"
#include "PdfFixtures.h"
#include "TestAppWindows.h"
#include "TestEnvironment.h"
#include "TestToasts.h"
#include "TextRecognizer.h"
#include "ZipFixtures.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include <qcorotask.h>

using namespace ZipFixtures;

TEST(FileKindTest, GuessesFromTheName)
{
    const struct
    {
        QString name;
        std::optional<FileKind> kind;
    } cases[] = {
        {"微信支付账单(2024).csv", FileKind::statement}, {"bank.csv", std::nullopt}, {"行程单.csv", std::nullopt},
        {"Hotel-Booking.PDF", FileKind::itinerary},        {"护照扫描.jpg", FileKind::document},
        {"12306订单", FileKind::itinerary},                 {"policy-行程单.pdf", FileKind::itinerary},
        {"Alipay_Statement.ZIP", FileKind::statement},     {"photo.png", std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FileKinds::guess(c.name), c.kind) << c.name.toStdString();
    EXPECT_EQ(FileKinds::fromContent("XLSX", ""), FileKind::statement);
    EXPECT_EQ(FileKinds::fromContent("docx", ""), FileKind::unsupported);
}

class FilingCoordinatorTest : public OndravaTest
{
protected:
    void SetUp() override
    {
        OndravaTest::SetUp();
        store = DataStore::inMemory();
        coordinator = std::make_unique<FilingCoordinator>(hooks());
        QObject::connect(coordinator.get(), &FilingCoordinator::newDocumentReady,
                         [this] { documents << handOver.takeDraft().value_or(DocumentDraft{}).images.join(u','); });
        QObject::connect(coordinator.get(), &FilingCoordinator::sheetChanged, [this] {
            if (coordinator->currentSheet())
                sheets << coordinator->currentSheet()->kind + ":" + coordinator->currentSheet()->file;
        });
    }

    FilingCoordinator::Deps hooks()
    {
        FilingCoordinator::Deps hooks;
        hooks.store = store.get();
        hooks.handOver = &handOver;
        hooks.toasts = &toasts;
        hooks.windows = &windows;
        return hooks;
    }

    QUrl write(const QString &name, const QByteArray &bytes)
    {
        QFile file(dir.filePath(name));
        file.open(QIODevice::WriteOnly);
        file.write(bytes);
        return QUrl::fromLocalFile(file.fileName());
    }

    void fileAndWait(const QList<QUrl> &urls)
    {
        coordinator->file(urls);
        // Each file names itself while it is filed, from the hand-over on.
        ASSERT_EVENTUALLY(coordinator->working().isEmpty());
    }

    QTemporaryDir dir;
    std::unique_ptr<DataStore> store;
    DocumentHandOver handOver;
    std::unique_ptr<FilingCoordinator> coordinator;
    TestToasts toasts;
    QStringList sheets;
    QStringList documents;
    TestAppWindows windows;
};

TEST_F(FilingCoordinatorTest, FilesStatementsInTurnAndHintsAtWhatItTakes)
{
    const QByteArray csv = "交易时间,金额\n2024-01-15,30\n";
    const QByteArray locked = makeZip({{"账单.csv", csv, true, Cipher::aes256, "pw"}});
    coordinator->file({write("a.docx", "x"), QUrl("https://example.com/a.csv")});
    EXPECT_EQ(toasts.shown, QStringList{"支持证件或保单照片、PDF，以及账单 CSV、XLSX、ZIP"});
    EXPECT_EQ(windows.shown, 0);
    toasts.shown.clear();

    fileAndWait({write("a.docx", "x"), write("一.CSV", csv), write("二.txt.zip", locked), write("空.csv", "a,b\n"),
                 write("坏.xlsx", "not a workbook"), write("证件.JPG", "jpeg")});
    EXPECT_EQ(windows.shown, 1);
    EXPECT_EQ(sheets, (QStringList{"statement:一.CSV", "locked:二.txt.zip"}));
    EXPECT_EQ(coordinator->currentSheet()->data, locked);
    EXPECT_EQ(toasts.shown, (QStringList{"没认出账单格式：需要有日期和金额两列", "暂不支持这种文件"}));
    // An unreadable picture still opens a new document, without pictures.
    EXPECT_EQ(documents, QStringList{""});
    coordinator->clearSheet();
    EXPECT_TRUE(coordinator->sheet().isEmpty());
}

namespace {

// Takes a while over every picture, as a scan's page does.
class SlowRecognizer : public TextRecognizer
{
public:
    QList<RecognizedLine> lines(const QImage &) override
    {
        entered = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        return {{QStringLiteral("保单号 12345678"), QRectF(0, 0, 1, 0.1)}};
    }
    std::atomic<bool> entered = false;
};

} // namespace

// A scanned PDF still being read as the coordinator goes: the reading ends first, and the
// recognizer goes with the coordinator, whose engines must not outlive the program.
TEST_F(FilingCoordinatorTest, GoingWhileAScanIsReadEndsTheReadingAndLetsGoOfTheRecognizer)
{
    const QString path = dir.filePath("保单.pdf");
    writePdf(path, 1, QString(), true);
    auto recognizer = std::make_shared<SlowRecognizer>();
    const SlowRecognizer &slow = *recognizer;
    const std::weak_ptr<TextRecognizer> held = recognizer;
    FilingCoordinator::Deps withRecognizer = hooks();
    withRecognizer.recognizer = std::move(recognizer);
    auto reading = std::make_unique<FilingCoordinator>(std::move(withRecognizer));
    reading->file({QUrl::fromLocalFile(path)});
    ASSERT_EVENTUALLY(slow.entered, 5000);

    reading.reset();
    EXPECT_TRUE(held.expired());
    // The filing's own wait then ends without its coordinator.
    QCoreApplication::processEvents();
}
