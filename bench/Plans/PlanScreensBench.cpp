// The plan page of a 600-period loan with 12 prepayments and 3 rate changes: building its view
// model, opening the page offscreen (under 100 ms), and scrolling its lazy period list, where
// no step may block the GUI thread for more than one 16 ms frame.
#include "BenchMain.h"
#include "DataStore.h"
#include "Navigator.h"
#include "PlanDetailModel.h"
#include "PlanRecord.h"
#include "PlanRepository.h"
#include "PlanScreenServices.h"
#include "RecordNumbers.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <benchmark/benchmark.h>

#include <algorithm>

namespace {

// Stands in for the current date everywhere in this bench, so runs on different days measure the
// same plan state.
const Day kToday{2026, 6, 15};

// Members are destroyed in reverse order, so `services` goes before the navigator, plans and store
// whose raw pointers it was given. Keep it declared after them.
struct Fixture
{
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<PlanRepository> plans = std::make_unique<PlanRepository>(*store, nullptr);
    std::unique_ptr<Navigator> navigator = std::make_unique<Navigator>(NavigatorDeps{});
    std::unique_ptr<PlanScreenServices> services;
    qint64 loan = 0;

    Fixture()
    {
        // The loan is saved before any entry is added, because every entry refers to it by the id
        // kept in `loan`.
        auto record = std::make_shared<PlanRecord>(
            nextRecordNumber<PlanRecord>(), QStringLiteral("loan"), QStringLiteral("房贷"),
            QStringLiteral(R"({"principal":300000000,"months":600,"rate":"4.2","method":"equal_payment","firstDate":"2024-01-20","autoDebit":true,"v":1})"),
            std::nullopt, false);
        store->context().insert(record);
        store->save();
        loan = record->id();
        // Reads `loan` through `this` at each call, so it may only be used once `loan` is set.
        auto entry = [this](const char *type, int period, std::optional<qint64> amount, const JSONObject &data) {
            PlanEntry e;
            e.type = QString::fromLatin1(type);
            e.date = kToday;
            e.period = period;
            e.amount = amount;
            e.data = data;
            plans->addEntry(loan, e, kToday);
        };
        // Periods run 20, 50, 80 up to 350, alternating reduce and shorten: i = 0 reduces at 20, i
        // = 1 shortens at 50.
        for (int i = 0; i < 12; ++i)
            entry("prepay", 20 + i * 30, 2'000'000, {{"mode", i % 2 ? "shorten" : "reduce"}});
        // Rate changes carry no amount, only a rate. Periods 60, 180 and 300 fall between
        // prepayments (50 and 80, 170 and 200, 290 and 320), so no period holds both.
        entry("rate", 60, std::nullopt, {{"rate", "3.85"}});
        entry("rate", 180, std::nullopt, {{"rate", "3.1"}});
        entry("rate", 300, std::nullopt, {{"rate", "2.9"}});
        PlanScreenServices::Deps hooks;
        hooks.store = store.get();
        hooks.plans = plans.get();
        hooks.navigator = navigator.get();
        hooks.today = [] { return kToday; };
        services = std::make_unique<PlanScreenServices>(std::move(hooks));
    }
};

// Built on the first call, which both benchmarks make before their loops, so filling the store is
// never timed.
Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

void BM_PlanPageModelOf600Periods(benchmark::State &state)
{
    Fixture &f = fixture();
    for (auto _ : state) {
        // A fresh model each time, so the measure includes building and destroying it, not just a
        // repeated update.
        PlanDetailModel model;
        model.setServices(f.services.get());
        model.setPlanId(f.loan);
        benchmark::DoNotOptimize(model.rows()->count());
    }
}
BENCHMARK(BM_PlanPageModelOf600Periods)->Unit(benchmark::kMillisecond);

// Opening the page (creating it and its first frame), then scrolling it in steps of a screen.
void BM_PlanPageOpenAndScroll600(benchmark::State &state)
{
    Fixture &f = fixture();
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/"));
    QQuickWindow window;
    window.resize(720, 900);
    window.show();
    double worstStep = 0;
    int rows = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.Plans\nPlanDetailScreen { }", QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
        // The id goes in as a double, the number type of QML's JavaScript, which is exact for
        // integers up to 2^53.
        QObject *object = component.createWithInitialProperties(
            {{QStringLiteral("services"), QVariant::fromValue(f.services.get())}, {QStringLiteral("planId"), double(f.loan)}});
        // The cast passes null through, so one check covers a failed creation and a root that is
        // not an item.
        auto *page = qobject_cast<QQuickItem *>(object);
        if (!page) {
            state.SkipWithError(component.errorString().toUtf8().constData());
            return;
        }
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        // Renders synchronously, which brings the first frame inside the measured time.
        window.grabWindow();
        // Set before the scrolling starts, so the reported time covers opening alone; scrolling
        // shows up only in the counter.
        state.SetIterationTime(double(timer.nsecsElapsed()) / 1e9);

        QQuickItem *list = page->findChild<QQuickItem *>(QStringLiteral("plan-periods"));
        rows = list ? list->property("count").toInt() : 0;
        const qreal end = list ? list->property("contentHeight").toReal() : 0;
        // At a height of 900 each step is 720, so neighbouring views overlap by 180. `end` is read
        // once, so a content height that changes while rows are made does not alter the number of
        // steps.
        for (qreal y = 0; list && y < end; y += window.height() * 0.8) {
            QElapsedTimer step;
            step.start();
            list->setProperty("contentY", y);
            window.grabWindow();
            worstStep = std::max(worstStep, double(step.nsecsElapsed()) / 1e6);
        }
        // The content item is only the visual parent and does not own the page, so it is deleted
        // here before the next one opens.
        delete page;
    }
    // `rows` comes from the last opening, while the worst step is the maximum over all of them.
    state.counters["rows"] = rows;
    state.counters["worst_scroll_step_ms"] = worstStep;
}
BENCHMARK(BM_PlanPageOpenAndScroll600)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv, {.softwareQuick = true});
}
