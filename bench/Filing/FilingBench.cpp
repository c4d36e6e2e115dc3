// Reading a 50,000-row statement against 20,000 existing expenses, as a GB18030 CSV, an XLSX
// workbook and an AES-256 ZIP: each read and parse under 2 s (Release). While the file is read
// through the coordinator, and while the preview opens and scrolls, the GUI thread is never
// blocked for more than 16 ms. Beside each wall gap, "busy" is the GUI thread's own CPU time
// between two ticks, which the machine's load does not inflate.
#include "BenchMain.h"
#include "DataStore.h"
#include "FilingCoordinator.h"
#include "FilingScreenServices.h"
#include "FindItem.h"
#include "GuiGap.h"
#include "GuiIdleBaseline.h"
#include "StatementFile.h"
#include "StatementImportSheetModel.h"
#include "StatementPreviewModel.h"

#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>
#include <unicode/ucnv.h>
#include <xlsxwriter.h>
#include <zip.h>

#include <chrono>

namespace {

constexpr int kRows = 50'000;
constexpr int kExisting = 20'000;

const char *const kMerchants[] = {"美团外卖", "滴滴出行", "盒马鲜生", "中国石化", "京东商城", "星巴克", "地铁出行", "电费"};

Day dayOfRow(int i)
{
    return Day::fromDayNumber(Day::make(2024, 1, 1)->dayNumber() + i % 365);
}

QString amountOf(int i)
{
    return QString::number(1 + (i * 37) % 50000 / 100.0, 'f', 2);
}

// Header and rows as an Alipay-like table.
QList<QStringList> statementTable()
{
    QList<QStringList> rows;
    rows << QStringList{"交易时间", "交易对方", "商品说明", "收/支", "金额"};
    for (int i = 0; i < kRows; ++i) {
        rows << QStringList{dayOfRow(i).description() + QStringLiteral(" 12:%1:00").arg(i % 60, 2, 10, QChar(u'0')),
                            QString::fromUtf8(kMerchants[i % 8]), QStringLiteral("订单 %1").arg(i),
                            QStringLiteral("支出"), amountOf(i)};
    }
    return rows;
}

// Every fifth existing expense matches a statement row, so the duplicate test has work to do.
QList<ExistingExpense> existingExpenses()
{
    QList<ExistingExpense> out;
    out.reserve(kExisting);
    for (int i = 0; i < kExisting; ++i) {
        const int row = i * 2;
        out << ExistingExpense{dayOfRow(row), i % 5 == 0 ? amountOf(row).toDouble() : 3.5 + i % 7,
                               QString::fromUtf8(kMerchants[row % 8])};
    }
    return out;
}

QByteArray gb18030(const QString &text)
{
    UErrorCode status = U_ZERO_ERROR;
    UConverter *converter = ucnv_open("GB18030", &status);
    QByteArray out(text.size() * 4 + 16, Qt::Uninitialized);
    const int32_t length = ucnv_fromUChars(converter, out.data(), int32_t(out.size()),
                                           reinterpret_cast<const UChar *>(text.utf16()), int32_t(text.size()), &status);
    ucnv_close(converter);
    out.truncate(U_SUCCESS(status) ? length : 0);
    return out;
}

QString csvText()
{
    QString text;
    for (const QStringList &row : statementTable())
        text += row.join(u',') + u'\n';
    return text;
}

QByteArray readAll(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

QByteArray workbook()
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("s.xlsx").toUtf8();
    lxw_workbook *book = workbook_new(path.constData());
    lxw_worksheet *sheet = workbook_add_worksheet(book, nullptr);
    const QList<QStringList> rows = statementTable();
    for (int r = 0; r < rows.size(); ++r)
        for (int c = 0; c < rows.at(r).size(); ++c)
            worksheet_write_string(sheet, lxw_row_t(r), lxw_col_t(c), rows.at(r).at(c).toUtf8().constData(), nullptr);
    workbook_close(book);
    return readAll(QString::fromUtf8(path));
}

QByteArray aesArchive(const QByteArray &csv)
{
    QTemporaryDir dir;
    const QByteArray path = dir.filePath("s.zip").toUtf8();
    int error = 0;
    zip_t *zip = zip_open(path.constData(), ZIP_CREATE | ZIP_TRUNCATE, &error);
    zip_source_t *source = zip_source_buffer(zip, csv.constData(), zip_uint64_t(csv.size()), 0);
    const zip_int64_t index = zip_file_add(zip, "支付宝账单.csv", source, 0);
    zip_file_set_encryption(zip, zip_uint64_t(index), ZIP_EM_AES_256, "123456");
    zip_close(zip);
    return readAll(QString::fromUtf8(path));
}

struct Fixture
{
    QString name;
    QByteArray bytes;
    std::optional<QString> password;
};

const Fixture &fixture(int which)
{
    static const QByteArray utf8 = csvText().toUtf8();
    static const Fixture fixtures[] = {
        {"支付宝账单.csv", gb18030(csvText()), std::nullopt},
        {"支付宝账单.xlsx", workbook(), std::nullopt},
        {"支付宝账单.zip", aesArchive(utf8), QStringLiteral("123456")},
    };
    return fixtures[which];
}

void BM_ReadStatement(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    const QList<ExistingExpense> existing = existingExpenses();
    qsizetype rows = 0;
    for (auto _ : state) {
        const auto outcome = StatementFile::read(f.bytes, f.name, f.password, existing);
        rows = outcome.statement.rows.size();
        benchmark::DoNotOptimize(rows);
    }
    state.counters["rows"] = double(rows);
    state.counters["bytes"] = double(f.bytes.size());
    state.SetLabel(f.name.toStdString());
}
BENCHMARK(BM_ReadStatement)->Arg(0)->Arg(1)->Arg(2)->Iterations(3)->Unit(benchmark::kMillisecond);

// The same measurement over an idle event loop: what the machine's load alone costs.
void BM_GuiIdleBaseline(benchmark::State &state)
{
    measureGuiIdleBaseline(state, 800);
}
BENCHMARK(BM_GuiIdleBaseline)->Iterations(3)->Unit(benchmark::kMillisecond);

// A dropped statement filed by the coordinator: the worst gap of the GUI thread until the
// preview sheet is set. The first argument picks the file (GB18030 CSV, XLSX, AES-256 ZIP); for
// the ZIP, the coordinator's password sheet is answered and the unlocking read is measured to
// its preview as well. A second argument of 1 gives the coordinator a saved store of the
// 20,000 existing expenses, which it reads on the GUI thread.
void BM_GuiWhileFiling(benchmark::State &state)
{
    const Fixture &f = fixture(int(state.range(0)));
    QTemporaryDir dir;
    const QString path = dir.filePath(f.name);
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(f.bytes);
    file.close();
    std::unique_ptr<DataStore> store;
    if (state.range(1) == 1) {
        QString error;
        store = DataStore::open(dir.filePath("Ondrava.store"), &error);
        if (!store) {
            state.SkipWithError(error.toStdString().c_str());
            return;
        }
        const QList<ExistingExpense> existing = existingExpenses();
        for (qsizetype i = 0; i < existing.size(); ++i)
            store->context().insert(std::make_shared<ExpenseRecord>(i + 1, existing[i].amount, QStringLiteral("餐饮"),
                                                                    existing[i].note, existing[i].day,
                                                                    QDateTime::currentDateTime()));
        if (!store->save()) {
            state.SkipWithError("the store did not save");
            return;
        }
    }
    FilingScreenServices services(FilingScreenServices::Deps{store.get(), {}, {}});
    GuiGaps worst;
    for (auto _ : state) {
        FilingCoordinator::Deps hooks;
        hooks.store = store.get();
        FilingCoordinator coordinator(hooks);
        std::unique_ptr<StatementImportSheetModel> unlocking;
        const GuiGaps gaps = worstGuiGaps([&] {
            QEventLoop loop;
            QObject::connect(&coordinator, &FilingCoordinator::workingChanged, &loop, [&] {
                if (coordinator.working().isEmpty())
                    loop.quit();
            });
            coordinator.file({QUrl::fromLocalFile(path)});
            loop.exec();
            if (coordinator.sheet() != u"locked" || !f.password)
                return;
            unlocking = std::make_unique<StatementImportSheetModel>(&services, f.name, coordinator.currentSheet()->data);
            unlocking->setPassword(*f.password);
            QObject::connect(unlocking.get(), &StatementImportSheetModel::changed, &loop, [&] {
                if (unlocking->face() != u"reading" && !unlocking->checking())
                    loop.quit();
            });
            unlocking->unlock();
            loop.exec();
        });
        worst = worse(worst, gaps);
        const bool previewed = unlocking ? unlocking->face() == u"preview" : coordinator.sheet() == u"statement";
        if (!previewed)
            state.SkipWithError("no preview");
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
    state.SetLabel(f.name.toStdString());
}
BENCHMARK(BM_GuiWhileFiling)
    ->ArgsProduct({{0, 1, 2}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond);

// The preview of 50,000 rows opened in a window and scrolled from top to bottom.
void BM_GuiWhilePreviewOpensAndScrolls(benchmark::State &state)
{
    const auto outcome = StatementFile::read(fixture(0).bytes, fixture(0).name, std::nullopt, existingExpenses());
    FilingScreenServices services(FilingScreenServices::Deps{});
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    GuiGaps openGap;
    GuiGaps scrollGap;
    for (auto _ : state) {
        StatementPreviewModel model(&services, "支付宝账单.csv", outcome.statement);
        // The application's window is up before any sheet opens: shown and drawn first, with
        // the controls and the kit its screens use, the filing module its drop target comes
        // from and Chinese text in the theme's fonts, so that neither the scene graph's start
        // nor the first load of those modules and fonts is counted as the preview's. As in the
        // application's window, asynchronous parts are made between frames.
        QQuickWindow window;
        engine.setIncubationController(window.incubationController());
        window.resize(640, 560);
        window.show();
        QQmlComponent warm(&engine);
        warm.setData("import QtQuick\nimport QtQuick.Controls\nimport QtQuick.Layouts\nimport Ondrava.Kit\n"
                     "import Ondrava.Filing\n"
                     "RowLayout { CheckBox {} ComboBox { model: [\"a\"] } ScrollBar {} PillButton { text: \"取消\" }\n"
                     " Tag { text: \"已记过\" } Hairline {}\n"
                     " Text { text: \"导入账单 共有笔\"; font: Theme.title }\n"
                     " Text { text: \"不计收支和已经记过的默认不导入\"; font: Theme.caption }\n"
                     " Text { text: \"美团外卖\"; font: Theme.body }\n"
                     " Text { text: \"-¥12.50\"; font: Theme.bodyMedium } }",
                     QUrl("qrc:/bench/Warm.qml"));
        std::unique_ptr<QObject> warmed(warm.create());
        if (auto *item = qobject_cast<QQuickItem *>(warmed.get()))
            item->setParentItem(window.contentItem());
        {
            QEventLoop shown;
            QTimer::singleShot(300, &shown, &QEventLoop::quit);
            shown.exec();
        }
        warmed.reset();
        std::unique_ptr<QObject> root;
        QQuickItem *list = nullptr;
        openGap = worse(openGap, worstGuiGaps([&] {
                               QQmlComponent component(&engine);
                               component.setData("import Ondrava.Filing\nStatementPreview { width: 640; height: 560 }",
                                                 QUrl("qrc:/bench/Preview.qml"));
                               root.reset(component.createWithInitialProperties(
                                   {{"model", QVariant::fromValue<QObject *>(&model)}}));
                               if (auto *item = qobject_cast<QQuickItem *>(root.get()))
                                   item->setParentItem(window.contentItem());
                               QEventLoop wait;
                               QTimer::singleShot(200, &wait, &QEventLoop::quit);
                               wait.exec();
                           }));
        if (!root || !qobject_cast<QQuickItem *>(root.get())) {
            state.SkipWithError("the preview did not load");
            return;
        }
        list = root->findChild<QQuickItem *>("statement-rows");
        if (!findItem(list, QStringLiteral("statement-include-0"))) {
            state.SkipWithError("the first rows were not made while the preview opened");
            return;
        }
        scrollGap = worse(scrollGap, worstGuiGaps([&] {
                                 // Flicks of a screen each, a frame apart, down the whole list and
                                 // one jump to the end.
                                 for (int step = 0; step < 200; ++step) {
                                     list->setProperty("contentY", step * 5000.0);
                                     QEventLoop frame;
                                     QTimer::singleShot(16, &frame, &QEventLoop::quit);
                                     frame.exec();
                                 }
                                 QMetaObject::invokeMethod(list, "positionViewAtEnd");
                                 QEventLoop frame;
                                 QTimer::singleShot(50, &frame, &QEventLoop::quit);
                                 frame.exec();
                             }));
    }
    state.counters["open_gap_ms"] = openGap.wallMs;
    state.counters["open_busy_ms"] = openGap.busyMs;
    state.counters["scroll_gap_ms"] = scrollGap.wallMs;
    state.counters["scroll_busy_ms"] = scrollGap.busyMs;
}
BENCHMARK(BM_GuiWhilePreviewOpensAndScrolls)->Iterations(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv, {.callerPlatform = true, .privateEnvironment = false});
}
