// The data screen's export (with the copy to the chosen place) and restore as the user runs
// them, with the real key cost: the longest pauses of the GUI thread (the record snapshot runs
// there and is measured apart, as are snapshot plus encoding and decoding plus restore alone),
// and the audit screen opening over 10,000 logged actions.
#include "TestSettings.h"
#include "AssetCrypto.h"
#include "AuditScreenModel.h"
#include "BackupData.h"
#include "BackupServices.h"
#include "BenchMain.h"
#include "DataScreenModel.h"
#include "DataStore.h"
#include "OwnerAuthenticator.h"
#include "Records.h"
#include "SettingsDeps.h"

#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTimer>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

class YesOwner : public OwnerAuthenticator
{
public:
    bool isAvailable() const override { return true; }
    QString errorString() const override { return {}; }
    void authenticateOwner(const QString &, QObject *context, Done done) override
    {
        QTimer::singleShot(0, context, [done] { done(true); });
    }
};

struct Pause
{
    double ms = 0;
    qint64 start = 0; // ns on the clock of `pausesMs`
    qint64 end = 0;
};

// Every pause of the GUI thread longer than 4 ms while `work` runs and for a quarter second
// after (what the flow leaves behind, a worker freeing memory, counts too), longest first.
// `work` gets the clock, to mark steps measured apart.
QList<Pause> pausesMs(const std::function<void(const QElapsedTimer &)> &work)
{
    QElapsedTimer clock;
    clock.start();
    qint64 last = 0;
    QList<Pause> out;
    QTimer tick;
    tick.setTimerType(Qt::PreciseTimer);
    tick.setInterval(1);
    QObject::connect(&tick, &QTimer::timeout, [&] {
        const qint64 now = clock.nsecsElapsed();
        if (now - last > 4'000'000)
            out << Pause{double(now - last) / 1e6, last, now};
        last = now;
    });
    tick.start();
    work(clock);
    QEventLoop settle;
    QTimer::singleShot(250, &settle, &QEventLoop::quit);
    settle.exec();
    tick.stop();
    std::sort(out.begin(), out.end(), [](const Pause &a, const Pause &b) { return a.ms > b.ms; });
    return out;
}

// The pauses apart from the one spanning [from, to].
QList<Pause> outside(const QList<Pause> &pauses, qint64 from, qint64 to)
{
    QList<Pause> out;
    for (const Pause &pause : pauses)
        if (pause.end < from || pause.start > to)
            out << pause;
    return out;
}

void waitUntil(const std::function<bool()> &done)
{
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done())
            loop.quit();
    });
    poll.start(2);
    loop.exec();
}

void fill(DataStore &store, const QString &images, int notes, int pictures)
{
    const QDateTime now = QDateTime::currentDateTimeUtc();
    for (int i = 1; i <= notes; ++i)
        store.context().insert(std::make_shared<Note>(i, QStringLiteral("笔记 %1").arg(i), QStringLiteral("内容 %1").arg(i),
                                                      QStringLiteral("tag"), false, now, now));
    for (int i = 1; i <= pictures; ++i) {
        const QString name = QStringLiteral("p%1.jpg").arg(i);
        QFile out(images + QLatin1Char('/') + name);
        out.open(QIODevice::WriteOnly);
        out.write(AssetCrypto::randomBytes(4 << 20));
        store.context().insert(std::make_shared<Document>(i, QStringLiteral("id"), QStringLiteral("证件 %1").arg(i),
                                                          QString::number(i), QStringLiteral("我"), std::nullopt,
                                                          std::nullopt, QString(), name, now, now, std::nullopt));
    }
    store.save();
}

void BM_ExportAndRestorePauses(benchmark::State &state)
{
    const int notes = int(state.range(0));
    QTemporaryDir work;
    const QString images = work.filePath(QStringLiteral("images"));
    QDir().mkpath(images);
    auto store = DataStore::inMemory();
    fill(*store, images, notes, 20);
    BackupServices::Deps hooks;
    hooks.owner = std::make_shared<YesOwner>();
    hooks.store = store.get();
    hooks.imagesFolder = images;
    BackupServices services(std::move(hooks));
    DataScreenModel model(&services);
    const QString package = work.filePath(QStringLiteral("b.velmor"));

    QList<Pause> exportPauses, restorePauses;
    double exportSnapshotMs = 0;
    qint64 exportSnapshotFrom = 0, exportSnapshotTo = 0;
    bool previewed = false;
    double snapshotMs = 0, restoreStepMs = 0;
    for (auto _ : state) {
        bool saved = false;
        const QList<Pause> all = pausesMs([&](const QElapsedTimer &clock) {
            model.requestExport();
            waitUntil([&] { return model.exportSheetOpen(); });
            // The record snapshot runs in this call, on the GUI thread: measured apart.
            const qint64 from = clock.nsecsElapsed();
            model.startExport(true, QStringLiteral("bench password"));
            const qint64 to = clock.nsecsElapsed();
            exportSnapshotMs = double(to - from) / 1e6;
            exportSnapshotFrom = from;
            exportSnapshotTo = to;
            waitUntil([&] { return model.exportReady() || !model.busy(); });
            if (!model.exportReady())
                return;
            // The save dialog's answer: the package is copied to the chosen place.
            model.saveExport(QUrl::fromLocalFile(package));
            waitUntil([&] { return !model.busy(); });
            saved = QFile::exists(package);
        });
        exportPauses = outside(all, exportSnapshotFrom, exportSnapshotTo);
        if (!saved) {
            state.SkipWithError("the export failed");
            break;
        }
        restorePauses = pausesMs([&](const QElapsedTimer &) {
            model.pickFile(QUrl::fromLocalFile(package));
            // The picked package is copied on a worker; the password sheet opens after.
            QElapsedTimer picking;
            picking.start();
            waitUntil([&] { return model.passwordSheetOpen() || picking.elapsed() > 60000; });
            model.unlock(QStringLiteral("bench password"));
            waitUntil([&] { return model.previewOpen() || !model.passwordSheetOpen(); });
            previewed = model.previewOpen();
            model.restoreEncrypted(false);
            waitUntil([&] { return !model.busy(); });
        });
        if (!previewed) {
            state.SkipWithError("the package did not open");
            break;
        }
    }
    // The two steps that belong on the GUI thread (they read and write the store), alone.
    QElapsedTimer step;
    step.start();
    const QByteArray document = BackupData::encode(BackupData::snapshot(*store, true));
    snapshotMs = double(step.elapsed());
    step.restart();
    BackupData::restore(document, *store);
    restoreStepMs = double(step.elapsed());

    const auto at = [](const QList<Pause> &list, int i) { return list.size() > i ? list.at(i).ms : 0.0; };
    state.counters["export_snapshot_call_ms"] = exportSnapshotMs;
    state.counters["export_longest_ms"] = at(exportPauses, 0);
    state.counters["export_second_ms"] = at(exportPauses, 1);
    state.counters["snapshot_encode_ms"] = snapshotMs;
    state.counters["restore_longest_ms"] = at(restorePauses, 0);
    state.counters["restore_second_ms"] = at(restorePauses, 1);
    state.counters["decode_restore_ms"] = restoreStepMs;
}
BENCHMARK(BM_ExportAndRestorePauses)->Arg(20000)->Unit(benchmark::kMillisecond)->Iterations(1);

// The audit screen over 10,000 logged actions: its model, then the view made and drawn once.
void BM_AuditScreenOpens(benchmark::State &state)
{
    auto store = DataStore::inMemory();
    const QDateTime start = QDateTime::currentDateTimeUtc().addDays(-30);
    for (int i = 1; i <= 10000; ++i) {
        ActionLog log;
        log.tool = QStringLiteral("remember");
        log.title = QStringLiteral("记住 %1").arg(i);
        log.status = QStringLiteral("auto");
        log.args = QStringLiteral("{\"content\":\"第 %1 条\"}").arg(i);
        auto record = std::make_shared<ActionLogRecord>(i, log);
        record->setAt(start.addSecs(i * 60));
        store->context().insert(record);
    }
    store->save();
    TestSettings settings;
    SettingsDeps environment;
    environment.store = store.get();
    environment.settings = &settings.settings;
    environment.preferences = &settings.preferences;
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(760, 900);
    window.show();
    // The running application has drawn screens of the kit before this one opens.
    {
        QQmlComponent kit(&engine);
        kit.setData("import QtQuick\nimport Ondrava.Kit\nDetailScreen { Text { text: \"x\" } }",
                    QUrl(QStringLiteral("qrc:/bench-kit.qml")));
        std::unique_ptr<QQuickItem> item(qobject_cast<QQuickItem *>(kit.create()));
        if (item) {
            item->setParentItem(window.contentItem());
            bool drawn = false;
            const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
            window.update();
            waitUntil([&] { return drawn; });
            QObject::disconnect(connection);
        }
    }
    double modelMs = 0, createdMs = 0, viewMs = 0, firstMs = 0;
    int rowsMade = 0;
    for (auto _ : state) {
        QElapsedTimer clock;
        clock.start();
        AuditScreenModel model(environment);
        modelMs = double(clock.nsecsElapsed()) / 1e6;
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.Settings\nAuditScreen {}", QUrl(QStringLiteral("qrc:/bench-audit.qml")));
        std::unique_ptr<QQuickItem> item(
            qobject_cast<QQuickItem *>(component.createWithInitialProperties({{"model", QVariant::fromValue<QObject *>(&model)}})));
        if (!item) {
            state.SkipWithError(qPrintable(component.errorString()));
            break;
        }
        createdMs = double(clock.nsecsElapsed()) / 1e6;
        item->setParentItem(window.contentItem());
        item->setSize(QSizeF(760, 900));
        bool drawn = false;
        const auto connection = QObject::connect(&window, &QQuickWindow::frameSwapped, [&] { drawn = true; });
        window.update();
        waitUntil([&] { return drawn; });
        QObject::disconnect(connection);
        viewMs = double(clock.nsecsElapsed()) / 1e6;
        if (firstMs == 0)
            firstMs = viewMs; // with the screen's own types loaded for the first time
        rowsMade = 0;
        const std::function<void(const QQuickItem *)> count = [&](const QQuickItem *at) {
            rowsMade += at->objectName().endsWith(QLatin1String("-row"));
            for (const QQuickItem *child : at->childItems())
                count(child);
        };
        count(item.get());
        item.reset();
    }
    state.counters["model_ms"] = modelMs;
    state.counters["created_ms"] = createdMs;
    state.counters["first_opened_ms"] = firstMs;
    state.counters["opened_and_drawn_ms"] = viewMs;
    state.counters["rows_made"] = rowsMade;
}
BENCHMARK(BM_AuditScreenOpens)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv);
}
