// The record screens over a store holding 10,000 records of each listed kind: each list screen's
// view model built and its first frame drawn offscreen (goal: under 100 ms), and, with all those
// screens open, how long saving one note blocks the GUI thread (goal: under 16 ms).
#include "TestClock.h"
#include "TestSettings.h"
#include "BenchMain.h"
#include "Meal.h"
#include "DataStore.h"
#include "Document.h"
#include "ExpenseRecord.h"
#include "HealthRecord.h"
#include "MoodRecord.h"
#include "Navigator.h"
#include "Note.h"
#include "Person.h"
#include "RecordDeps.h"
#include "RecordScreens.h"
#include "Reminder.h"
#include "ThreadCpuTimer.h"

#include <QElapsedTimer>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQmlIncubationController>
#include <QQuickItem>
#include <QQuickWindow>
#include <QThread>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <functional>

namespace {

constexpr int kPerKind = 10000;
const QDateTime kNow(QDate(2026, 6, 15), QTime(10, 0));

struct Fixture
{
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    TestSettings settings;
    std::unique_ptr<Navigator> navigator = std::make_unique<Navigator>(NavigatorDeps{});
    std::unique_ptr<RecordScreens> screens;
    qint64 nextNote = kPerKind + 1;

    Fixture()
    {
        const Day today = Day::fromLocal(kNow);
        auto &context = store->context();
        for (int i = 1; i <= kPerKind; ++i) {
            // Spread over the years behind today, a few records a day, as a long-used store holds them.
            const Day day = today.adding(-(i / 3));
            const QDateTime at = kNow.addSecs(-qint64(i) * 3 * 3600);
            const QString n = QString::number(i);
            auto person = std::make_shared<Person>(i, QStringLiteral("亲友") + n, i % 4 ? QStringLiteral("朋友") : QStringLiteral("妈妈"),
                                                   i % 12 + 1, i % 28 + 1, 1950 + i % 60, QString(), QString(), at,
                                                   QString(), QString(), QString(), QString(), i % 9 == 0, QString());
            person->setUid(QStringLiteral("p-") + n);
            context.insert(person);
            auto document = std::make_shared<Document>(i, i % 2 ? QStringLiteral("passport") : QStringLiteral("id_card"),
                                                       QString(), QStringLiteral("E") + n, QString(), std::nullopt,
                                                       today.adding(i % 2000 - 300).dayNumber(), QString(), std::nullopt,
                                                       at, at, i % 3 ? std::optional<qint64>(i) : std::nullopt);
            document->setUid(QStringLiteral("d-") + n);
            context.insert(document);
            context.insert(std::make_shared<ExpenseRecord>(i, 10 + i % 300, i % 5 ? QStringLiteral("餐饮") : QStringLiteral("交通"),
                                                           QStringLiteral("午饭"), day, at));
            context.insert(std::make_shared<MoodRecord>(i, i % 5 + 1, QStringLiteral("还行"), today.adding(-i), at));
            context.insert(std::make_shared<HealthRecord>(i, i % 2 ? QStringLiteral("weight") : QStringLiteral("steps"),
                                                          i % 2 ? 60 + i % 10 : 8000 + i % 3000, std::nullopt, QString(),
                                                          QString(), at));
            context.insert(std::make_shared<Meal>(i, QStringLiteral("米饭和青菜"), 300 + i % 400,
                                                  i % 3 ? QStringLiteral("lunch") : QStringLiteral("dinner"), std::nullopt,
                                                  day, at));
            context.insert(std::make_shared<Note>(i, QStringLiteral("笔记") + n, QStringLiteral("内容 ").repeated(20), QString(),
                                                  i % 50 == 0, at, at));
            context.insert(std::make_shared<Reminder>(i, QStringLiteral("提醒") + n, QString(), today.adding(i % 400 - 200).dayNumber(),
                                                      i % 7 ? QStringLiteral("NONE") : QStringLiteral("WEEKLY"), i % 3 == 0,
                                                      i % 2 ? std::optional<int>(9 * 60) : std::nullopt, at));
        }
        if (!store->save())
            qFatal("the bench store could not be saved");
        RecordDeps env;
        env.store = store.get();
        env.settings = &settings.settings;
        env.preferences = &settings.preferences;
        env.navigator = navigator.get();
        static const TestClock clock(kNow);
        env.clock = &clock;
        screens = std::make_unique<RecordScreens>(env);
    }
};

Fixture &fixture()
{
    static Fixture instance;
    return instance;
}

struct Screen
{
    const char *page;
    std::function<QObject *(RecordScreens &)> model;
};

const Screen kScreens[] = {
    {"VaultScreen", [](RecordScreens &s) { return s.vault(); }},
    {"PeopleScreen", [](RecordScreens &s) { return s.people(); }},
    {"FinanceScreen", [](RecordScreens &s) { return s.finance(); }},
    {"MoodScreen", [](RecordScreens &s) { return s.mood(); }},
    {"HealthScreen", [](RecordScreens &s) { return s.health(); }},
    {"DietScreen", [](RecordScreens &s) { return s.diet(); }},
    {"NotesScreen", [](RecordScreens &s) { return s.notes(); }},
    {"RemindersScreen", [](RecordScreens &s) { return s.reminders(); }},
};

struct Window
{
    QQmlEngine engine;
    QQuickWindow window;
    Window()
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        // As the application's window does: asynchronous parts are made between frames.
        engine.setIncubationController(window.incubationController());
        window.resize(720, 900);
        window.show();
    }
    // The page over its model, drawn once; null (and `error`) when it cannot be made.
    // Time spent making pages and drawing their first frames, over every `open`.
    double createMs = 0;
    double frameMs = 0;
    QQuickItem *open(const Screen &screen, QObject *model, QString *error)
    {
        QElapsedTimer timer;
        timer.start();
        QQmlComponent component(&engine);
        component.setData("import QtQuick\nimport Ondrava.RecordScreens\n" + QByteArray(screen.page) + " {}\n",
                          QUrl(QStringLiteral("qrc:/bench/Scene.qml")));
        auto *page = qobject_cast<QQuickItem *>(
            component.createWithInitialProperties({{QStringLiteral("model"), QVariant::fromValue(model)}}));
        if (!page) {
            *error = component.errorString();
            return nullptr;
        }
        page->setParentItem(window.contentItem());
        page->setSize(window.size());
        createMs += double(timer.nsecsElapsed()) / 1e6;
        timer.restart();
        window.grabWindow();
        frameMs += double(timer.nsecsElapsed()) / 1e6;
        return page;
    }
};

// Model built and first frame drawn, for one screen.
void BM_OpenListScreen(benchmark::State &state)
{
    Fixture &f = fixture();
    const Screen &screen = kScreens[state.range(0)];
    state.SetLabel(screen.page);
    Window window;
    double modelTotal = 0;
    double best = 1e9;
    double first = -1;
    double cpuTotal = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ThreadCpuTimer cpu; // what the GUI thread itself spent, whatever the machine's load
        QObject *model = screen.model(*f.screens);
        modelTotal += double(timer.nsecsElapsed()) / 1e6;
        QString error;
        QQuickItem *page = window.open(screen, model, &error);
        const double seconds = double(timer.nsecsElapsed()) / 1e9;
        cpuTotal += cpu.elapsedMs();
        best = std::min(best, seconds * 1e3);
        if (first < 0)
            first = seconds * 1e3;
        state.SetIterationTime(seconds);
        if (!page) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        delete page;
        delete model;
    }
    // The first opening also loads the page's QML types; the best one is a page opened again.
    state.counters["model_ms"] = modelTotal / double(state.iterations());
    state.counters["page_ms"] = window.createMs / double(state.iterations());
    state.counters["frame_ms"] = window.frameMs / double(state.iterations());
    state.counters["best_ms"] = best;
    state.counters["first_ms"] = first;
    state.counters["gui_cpu_ms"] = cpuTotal / double(state.iterations());
}
BENCHMARK(BM_OpenListScreen)->DenseRange(0, std::size(kScreens) - 1)->UseManualTime()->Iterations(5)->Unit(benchmark::kMillisecond);

// With every list screen open, one note saved: the save and whatever the screens do about it,
// as one block of the GUI thread, then the next frame.
void BM_SaveOneNoteWithAllScreensOpen(benchmark::State &state)
{
    Fixture &f = fixture();
    Window window;
    QList<QObject *> models;
    QList<QQuickItem *> pages;
    for (const Screen &screen : kScreens) {
        QString error;
        models << screen.model(*f.screens);
        pages << window.open(screen, models.last(), &error);
        if (!pages.last()) {
            state.SkipWithError(error.toUtf8().constData());
            return;
        }
        pages.last()->setVisible(false);
    }
    // The notes screen is the one on top; the others stay alive behind it.
    pages.at(6)->setVisible(true);
    window.window.grabWindow();
    // The rows the pages make after their first frame are all made before the measure.
    for (int spins = 0; spins < 2000 && window.engine.incubationController()->incubatingObjectCount() > 0; ++spins) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(1);
    }
    double worst = 0;
    double worstCpu = 0;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        const ThreadCpuTimer cpu; // what the GUI thread itself spent, whatever the machine's load
        const qint64 id = f.nextNote++;
        f.store->context().insert(std::make_shared<Note>(id, QStringLiteral("新的笔记"), QStringLiteral("内容"), QString(),
                                                         false, kNow, kNow));
        if (!f.store->save()) {
            state.SkipWithError("save failed");
            return;
        }
        QCoreApplication::processEvents();
        const double blocked = double(timer.nsecsElapsed()) / 1e6;
        worstCpu = std::max(worstCpu, cpu.elapsedMs());
        window.window.grabWindow();
        worst = std::max(worst, blocked);
        state.SetIterationTime(blocked / 1e3);
    }
    state.counters["worst_block_ms"] = worst;
    state.counters["worst_block_cpu_ms"] = worstCpu;
    qDeleteAll(pages);
    qDeleteAll(models);
}
BENCHMARK(BM_SaveOneNoteWithAllScreensOpen)->UseManualTime()->Iterations(20)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    return runGuiBenchmarks(argc, argv, {.softwareQuick = true});
}
