// The desk tools' budgets: formatting a 5 MB JSON document against nlohmann-json's parse and
// dump(2) of the same bytes in the same run (at most 4×); typing into a 1 MB formatter input
// without blocking the GUI thread over 16 ms; a 2,000-character expression with its steps
// (under 5 ms); a clipboard tick without a change (under 50 µs); and filtering 500 clipboard
// entries with a pinyin query (under 10 ms).
#include "AppDefaults.h"
#include "CalcEngine.h"
#include "ClipboardAccess.h"
#include "ClipboardStore.h"
#include "ClipboardViewModel.h"
#include "FormatterModel.h"
#include "GuiGap.h"
#include "TestEnvironment.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMimeData>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

QString jsonDocument(qsizetype bytes)
{
    QString text = QStringLiteral("[");
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral(R"({"id":%1,"name":"项目 %1","price":%2,"tags":["a","b","c"],"ok":%3,"note":null,)"
                               R"("nested":{"x":%4,"y":"文本 text with \"quotes\" and \\n"}},)")
                    .arg(i)
                    .arg(i * 1.25)
                    .arg(i % 2 ? QStringLiteral("true") : QStringLiteral("false"))
                    .arg(-i);
    }
    text += QStringLiteral("0]");
    return text;
}

void BM_FormatFiveMegabytesAgainstNlohmann(benchmark::State &state)
{
    const QString text = jsonDocument(5 * 1024 * 1024);
    const std::string bytes = text.toStdString();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto result = FormatterModes::apply(FormatterMode::pretty, text, 2);
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(result.index());
        start = std::chrono::steady_clock::now();
        const std::string dumped = nlohmann::json::parse(bytes).dump(2);
        theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(dumped.size());
        state.SetIterationTime(ours);
    }
    state.counters["ours_ms"] = ours * 1000;
    state.counters["nlohmann_ms"] = theirs * 1000;
    state.counters["ratio"] = ours / theirs;
}
BENCHMARK(BM_FormatFiveMegabytesAgainstNlohmann)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The longest gap between ticks of a 1 ms timer while keystrokes go into a 1 MB input and
// the renders they start finish: how long the GUI thread was blocked.
void BM_TypingIntoOneMegabyte(benchmark::State &state)
{
    FormatterModel model;
    QString text = jsonDocument(1024 * 1024);
    model.setInput(text);
    model.render();
    QEventLoop settle;
    QObject::connect(&model, &FormatterModel::rendered, &settle, &QEventLoop::quit);
    settle.exec();
    GuiGaps worst;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([&] {
            QEventLoop loop;
            for (int key = 0; key < 10; ++key) {
                text.insert(text.size() - 1, QStringLiteral(",1"));
                model.setInput(text);
                QTimer::singleShot(40, &loop, &QEventLoop::quit);
                loop.exec();
            }
            QObject::connect(&model, &FormatterModel::rendered, &loop, &QEventLoop::quit);
            loop.exec();
        });
        worst = {std::max(worst.wallMs, gaps.wallMs), std::max(worst.busyMs, gaps.busyMs)};
        state.SetIterationTime(gaps.wallMs / 1000);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}
BENCHMARK(BM_TypingIntoOneMegabyte)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same ticks over an idle event loop: what the machine's load alone costs.
void BM_GuiIdleBaseline(benchmark::State &state)
{
    GuiGaps worst;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([] {
            QEventLoop loop;
            QTimer::singleShot(500, &loop, &QEventLoop::quit);
            loop.exec();
        });
        worst = {std::max(worst.wallMs, gaps.wallMs), std::max(worst.busyMs, gaps.busyMs)};
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}
BENCHMARK(BM_GuiIdleBaseline)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LongExpressionWithSteps(benchmark::State &state)
{
    QString expression = QStringLiteral("1");
    for (int i = 1; expression.size() < 1990; ++i)
        expression += (i % 3 ? QStringLiteral("+%1*2.5") : QStringLiteral("-(%1/3)")).arg(i % 97);
    expression = expression.left(2000);
    if (!expression.back().isDigit() && expression.back() != QLatin1Char(')'))
        expression.chop(1);
    for (auto _ : state) {
        const CalcPreview preview = CalcEngine::compute(expression, true, true);
        benchmark::DoNotOptimize(preview.steps.size());
    }
    state.counters["length"] = double(expression.size());
}
BENCHMARK(BM_LongExpressionWithSteps)->Unit(benchmark::kMillisecond);

class StillClipboard : public ClipboardAccess
{
public:
    quint64 changeCount() const override { return 1; }
    const QMimeData *content() const override { return nullptr; }
    void setContent(QMimeData *data) override { delete data; }
};

void BM_ClipboardTickWithoutChange(benchmark::State &state)
{
    StillClipboard clipboard;
    ClipboardStore store(&clipboard, QString());
    for (auto _ : state)
        store.poll();
}
BENCHMARK(BM_ClipboardTickWithoutChange)->Unit(benchmark::kMicrosecond);

void BM_FilterFiveHundredEntriesByPinyin(benchmark::State &state)
{
    StillClipboard clipboard;
    ClipboardStore store(&clipboard, QString());
    QList<ClipItem> items;
    const QStringList words = {QStringLiteral("今天天气不错"), QStringLiteral("会议纪要"), QStringLiteral("北京上海"),
                               QStringLiteral("https://example.com/page"), QStringLiteral("购物清单 牛奶 面包")};
    for (int i = 0; i < 500; ++i) {
        ClipItem item;
        item.id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
        item.text = words.at(i % words.size()) + QStringLiteral(" %1").arg(i);
        item.date = QDateTime::currentDateTimeUtc();
        items << item;
    }
    store.setItems(items);
    ClipboardViewModel model;
    model.setStore(&store);
    const bool cold = state.range(0) == 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            ClipboardViewModel fresh;
            state.ResumeTiming();
            benchmark::DoNotOptimize(fresh.filtered(items, QStringLiteral("jintian")).size());
        } else {
            benchmark::DoNotOptimize(model.filtered(items, QStringLiteral("jintian")).size());
        }
    }
}
BENCHMARK(BM_FilterFiveHundredEntriesByPinyin)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    TestEnvironment::installProcessDefaults();
    QGuiApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    return 0;
}
