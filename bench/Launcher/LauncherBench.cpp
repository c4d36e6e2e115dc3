// The launcher's and the global search's budgets: a keystroke's hit list over 10,000 records
// (2,000 each of documents, people, open reminders, memories and conversations) under 30 ms and
// a selection move that reads no records (under 1 ms); a launcher keystroke over 2,000 desktop
// entries under 5 ms, and the GUI thread never blocked over 16 ms while they are rescanned.
#include "AppCatalog.h"
#include "AppIconCache.h"
#include "AppIconProvider.h"
#include "AppDefaults.h"
#include "BenchMain.h"
#include "DataStore.h"
#include "DesktopApplications.h"
#include "GlobalSearchModel.h"
#include "LauncherFolders.h"
#include "LauncherModel.h"
#include "LauncherUsage.h"
#include "QmlTestHelpers.h"
#include "Records.h"
#include "GuiGap.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QTimer>

#include <benchmark/benchmark.h>

namespace {

const QDateTime created = QDateTime::fromSecsSinceEpoch(1700000000);

// Names drawn from a small pool, so that queries hit many records as real ones do.
QString nameOf(int i)
{
    static const QStringList pool = {u"护照"_qs, u"身份证"_qs, u"驾照"_qs, u"房租"_qs, u"体检"_qs,
                                     u"张伟"_qs, u"王芳"_qs, u"李娜"_qs, u"刘洋"_qs, u"陈杰"_qs};
    return pool.at(i % pool.size()) + QString::number(i);
}

std::unique_ptr<DataStore> tenThousandRecords()
{
    auto store = DataStore::inMemory();
    auto &context = store->context();
    for (int i = 1; i <= 2000; ++i) {
        context.insert(std::make_shared<Person>(i, nameOf(i + 5), u"朋友"_qs, std::nullopt, std::nullopt, std::nullopt,
                                                QString(), QString(), created, QString(), QString(), QString(),
                                                QString(), false, QString()));
        context.insert(std::make_shared<Document>(i, u"passport"_qs, nameOf(i), u"E%1"_qs.arg(i), QString(),
                                                  std::nullopt, std::nullopt, QString(), std::nullopt, created, created,
                                                  std::optional<qint64>(i)));
        context.insert(std::make_shared<Reminder>(i, nameOf(i + 3), QString(), 20000 + i, u"NONE"_qs, false,
                                                  std::nullopt, created));
        context.insert(std::make_shared<Memory>(i, nameOf(i + 2), u"fact"_qs, 3, u"chat"_qs, created, created));
        context.insert(std::make_shared<Conversation>(i, nameOf(i + 1), created, created.addSecs(i)));
    }
    store->save();
    return store;
}

DataStore &sharedStore()
{
    static std::unique_ptr<DataStore> store = tenThousandRecords();
    return *store;
}

// As in the application, the model reads the records and makes their keys ahead, as a view shows it.
void BM_GlobalSearchKeystroke(benchmark::State &state)
{
    GlobalSearchModel model({&sharedStore(), &SelfPerson::none(), {}});
    model.setViewShown(true);
    QEventLoop idle;
    QTimer::singleShot(100, &idle, &QEventLoop::quit);
    idle.exec();
    QThreadPool::globalInstance()->waitForDone();
    const QStringList queries = {u"h"_qs, u"hz"_qs, u"hu"_qs, u"huz"_qs, u"huzhao"_qs, u"护照1"_qs, u"z"_qs, u"zw"_qs};
    QElapsedTimer first;
    first.start();
    model.setQuery(u"hz"_qs);
    state.counters["first_keystroke_ms"] = first.nsecsElapsed() / 1e6;
    int i = 0;
    for (auto _ : state) {
        model.setQuery(queries.at(i++ % queries.size()));
        benchmark::DoNotOptimize(model.count());
    }
}
BENCHMARK(BM_GlobalSearchKeystroke)->Unit(benchmark::kMillisecond);

void BM_GlobalSearchSelectionMove(benchmark::State &state)
{
    GlobalSearchModel model({&sharedStore(), &SelfPerson::none(), {}});
    model.setQuery(u"hz"_qs);
    int i = 0;
    for (auto _ : state) {
        if (i++ % 16 < 8)
            model.moveDown();
        else
            model.moveUp();
        benchmark::DoNotOptimize(model.data(model.index(model.selected()), GlobalSearchModel::TitleRole));
    }
}
BENCHMARK(BM_GlobalSearchSelectionMove)->Unit(benchmark::kMicrosecond);

class NoLaunch : public ApplicationLauncher
{
public:
    std::optional<QString> launch(const QString &) override { return std::nullopt; }
    bool reveal(const QString &) override { return true; }
};

// 2,000 desktop entries with Chinese and Latin names, keywords and categories.
struct LauncherFixture
{
    QTemporaryDir root;
    QString folder = root.path() + u"/applications"_qs;
    std::unique_ptr<AppCatalog> catalog;
    std::unique_ptr<AppIconCache> icons;
    LauncherFolders folders{QString()};
    NoLaunch launcher;

    LauncherFixture()
    {
        QDir().mkpath(folder);
        static const QStringList names = {u"微信"_qs, u"终端"_qs, u"文本编辑器"_qs, u"系统设置"_qs, u"Firefox"_qs,
                                          u"图像查看器"_qs, u"LibreOffice Writer"_qs, u"音乐"_qs};
        for (int i = 0; i < 2000; ++i) {
            QFile file(folder + u"/app%1.desktop"_qs.arg(i));
            file.open(QIODevice::WriteOnly);
            file.write(u"[Desktop Entry]\nType=Application\nName=%1 %2\nGenericName=Tool %2\nKeywords=k%2;tool;\n"
                       "Exec=true --app%2 %U\nCategories=Utility;\n"_qs.arg(names.at(i % names.size())).arg(i)
                           .toUtf8());
        }
        catalog = std::make_unique<AppCatalog>(QStringList{folder});
        icons = std::make_unique<AppIconCache>(catalog.get());
        QSignalSpy applied(catalog.get(), &AppCatalog::scanApplied);
        catalog->rescan();
        applied.wait(60000);
    }
};

LauncherFixture &launcherFixture()
{
    static LauncherFixture fixture;
    return fixture;
}

// What a launcher over the fixture is made from, with its usage counts.
LauncherDeps launcherDeps(LauncherFixture &fixture, LauncherUsage &usage)
{
    LauncherDeps deps;
    deps.catalog = fixture.catalog.get();
    deps.icons = fixture.icons.get();
    deps.usage = &usage;
    deps.folders = &fixture.folders;
    deps.launcher = &fixture.launcher;
    return deps;
}

void BM_LauncherKeystroke(benchmark::State &state)
{
    LauncherFixture &fixture = launcherFixture();
    LauncherUsage usage(appDefaults(), u"bench.launcher.usage"_qs);
    LauncherModel model(launcherDeps(fixture, usage));
    const QStringList queries = {u"w"_qs, u"wx"_qs, u"wei"_qs, u"weixin"_qs, u"zd"_qs, u"tool 1"_qs, u"fire"_qs, u"xt"_qs};
    int i = 0;
    for (auto _ : state) {
        model.setQuery(queries.at(i++ % queries.size()));
        benchmark::DoNotOptimize(model.items().size());
    }
    state.counters["apps"] = double(fixture.catalog->apps().size());
}
BENCHMARK(BM_LauncherKeystroke)->Unit(benchmark::kMillisecond);

// The same keystrokes with the launcher's view showing the grid in an offscreen window: the
// most CPU time the GUI thread spent between two ticks of a 1 ms timer from the keystroke until
// its frame is drawn (the model's update, the delegates and the drawing).
void BM_LauncherKeystrokeDrawn(benchmark::State &state)
{
    LauncherFixture &fixture = launcherFixture();
    LauncherUsage usage(appDefaults(), u"bench.launcher.usage"_qs);
    LauncherModel model(launcherDeps(fixture, usage));
    OffscreenScene scene("import Ondrava.Launcher\nLauncherView { }", QUrl(u"qrc:/LauncherKeystrokeBench.qml"_qs),
                         QVariantMap{}, QSize(1200, 800));
    if (!scene.root) {
        state.SkipWithError(scene.errors.toUtf8().constData());
        return;
    }
    scene.engine.addImageProvider(u"appicon"_qs, new AppIconProvider(fixture.icons.get()));
    scene.root->setProperty("model", QVariant::fromValue<QObject *>(&model));
    scene.settle(300);
    const QStringList queries = {u"w"_qs, u"wx"_qs, u"wei"_qs, u"weixin"_qs, u"zd"_qs, u"tool 1"_qs, u"fire"_qs, u"xt"_qs};
    int i = 0;
    double worstCpu = 0;
    double totalCpu = 0;
    int keystrokes = 0;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([&] {
            model.setQuery(queries.at(i++ % queries.size()));
            QEventLoop frame;
            QTimer::singleShot(40, &frame, &QEventLoop::quit);
            frame.exec();
        });
        worstCpu = std::max(worstCpu, gaps.busyMs);
        totalCpu += gaps.busyMs;
        ++keystrokes;
        state.SetIterationTime(gaps.busyMs / 1000);
    }
    state.counters["worst_block_cpu_ms"] = worstCpu;
    state.counters["mean_block_cpu_ms"] = keystrokes ? totalCpu / keystrokes : 0;
}
BENCHMARK(BM_LauncherKeystrokeDrawn)->UseManualTime()->Iterations(40)->Unit(benchmark::kMillisecond);

// The longest gap between ticks of a 1 ms timer on the GUI thread while the 2,000 entries
// are scanned again and the new list is applied to the launcher's grid; and the most CPU time
// the GUI thread spent between two ticks, the block itself without the waits the machine's
// load adds to the gap. With `drawn` the launcher's view shows the grid in an offscreen window,
// as the panel does.
void rescanGuiGap(benchmark::State &state, bool drawn)
{
    LauncherFixture &fixture = launcherFixture();
    LauncherUsage usage(appDefaults(), u"bench.launcher.usage"_qs);
    LauncherModel model(launcherDeps(fixture, usage));
    std::unique_ptr<OffscreenScene> scene;
    if (drawn) {
        scene = std::make_unique<OffscreenScene>("import Ondrava.Launcher\nLauncherView { }",
                                                 QUrl(u"qrc:/LauncherBench.qml"_qs), QVariantMap{}, QSize(1200, 800));
        if (!scene->root) {
            state.SkipWithError(scene->errors.toUtf8().constData());
            return;
        }
        scene->engine.addImageProvider(u"appicon"_qs, new AppIconProvider(fixture.icons.get()));
        scene->root->setProperty("model", QVariant::fromValue<QObject *>(&model));
        scene->settle(300);
    }
    double worst = 0;
    double worstCpu = 0;
    int renames = 0;
    for (auto _ : state) {
        // One entry renamed each time, so every new list is applied as after a real change.
        QFile entry(fixture.folder + u"/app0.desktop"_qs);
        entry.open(QIODevice::WriteOnly);
        entry.write(u"[Desktop Entry]\nType=Application\nName=改名 %1\nExec=true\n"_qs.arg(++renames).toUtf8());
        entry.close();
        QSignalSpy applied(fixture.catalog.get(), &AppCatalog::scanApplied);
        const GuiGaps gaps = worstGuiGaps([&] {
            fixture.catalog->rescan();
            applied.wait(60000);
            // The frame that shows the new grid.
            if (drawn) {
                QEventLoop frame;
                QTimer::singleShot(50, &frame, &QEventLoop::quit);
                frame.exec();
            }
        });
        worst = std::max(worst, gaps.wallMs);
        worstCpu = std::max(worstCpu, gaps.busyMs);
        state.SetIterationTime(gaps.wallMs / 1000);
    }
    state.counters["worst_gap_ms"] = worst;
    state.counters["worst_block_cpu_ms"] = worstCpu;
}

void BM_LauncherRescanGuiGap(benchmark::State &state)
{
    rescanGuiGap(state, false);
}
BENCHMARK(BM_LauncherRescanGuiGap)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

void BM_LauncherRescanGuiGapDrawn(benchmark::State &state)
{
    rescanGuiGap(state, true);
}
BENCHMARK(BM_LauncherRescanGuiGapDrawn)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// The same measure over 300 ms with no scan: what the machine's load alone costs the timer.
void BM_GuiGapWithoutRescan(benchmark::State &state)
{
    double worst = 0;
    for (auto _ : state) {
        QElapsedTimer gap;
        double longest = 0;
        QTimer ticker;
        ticker.setInterval(1);
        QObject::connect(&ticker, &QTimer::timeout, [&] {
            longest = std::max(longest, gap.nsecsElapsed() / 1e6);
            gap.restart();
        });
        gap.start();
        ticker.start();
        QEventLoop loop;
        QTimer::singleShot(300, &loop, &QEventLoop::quit);
        loop.exec();
        ticker.stop();
        worst = std::max(worst, longest);
        state.SetIterationTime(longest / 1000);
    }
    state.counters["worst_gap_ms"] = worst;
}
BENCHMARK(BM_GuiGapWithoutRescan)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv, {.callerPlatform = true, .privateEnvironment = false});
}
