// The desk tools' budgets: formatting a 5 MB JSON document against nlohmann-json's parse and
// dump(2) of the same bytes in the same run (at most 4×); typing into a 1 MB formatter input
// without blocking the GUI thread over 16 ms, through the model alone and through the shown
// formatter and Markdown views (their editors' layout and painting included); a 2,000-character
// expression with its steps (under 5 ms); a clipboard tick without a change (under 50 µs); and
// filtering 500 clipboard entries with a pinyin query (under 10 ms).
#include "AppDefaults.h"
#include "BenchMain.h"
#include "CalcEngine.h"
#include "ClipboardAccess.h"
#include "ClipboardStore.h"
#include "ClipboardViewModel.h"
#include "FormatterModel.h"
#include "FindItem.h"
#include "GuiGap.h"
#include "GuiIdleBaseline.h"
#include "MarkdownModel.h"

#include <QElapsedTimer>
#include <QKeyEvent>
#include <QMimeData>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTimer>
#include <QUuid>

#include <nlohmann/json.hpp>

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

namespace {

// The target is compared with size(), which counts UTF-16 units, and the last record may run past
// it. Every record ends in a comma, so the closing 0 keeps the array valid; a target of zero gives
// "[0]".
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
    // The UTF-8 copy is made before the timing, so neither side is charged for the conversion.
    const std::string bytes = text.toStdString();
    double ours = 0;
    double theirs = 0;
    for (auto _ : state) {
        auto start = std::chrono::steady_clock::now();
        const auto result = FormatterModes::apply(FormatterMode::pretty, text, 2);
        ours = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(result.index());
        start = std::chrono::steady_clock::now();
        // The parsed tree is a temporary that dies at the end of this statement, so its release
        // counts towards the nlohmann time.
        const std::string dumped = nlohmann::json::parse(bytes).dump(2);
        theirs = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize(dumped.size());
        state.SetIterationTime(ours);
    }
    // Both times are overwritten on each pass, so the counters describe the last one. Seconds
    // become milliseconds here: 0.06 against 0.03 shows as 60, 30 and a ratio of 2.
    state.counters["ours_ms"] = ours * 1000;
    state.counters["nlohmann_ms"] = theirs * 1000;
    state.counters["ratio"] = ours / theirs;
}
// Manual time makes the library report only what SetIterationTime received, which leaves the
// nlohmann half out of the time column.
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
    // Connected after render() was called, so this relies on the signal arriving later through the
    // event loop; one emitted inside render() would be missed. Waiting here keeps the first full
    // render out of the measured gaps.
    QObject::connect(&model, &FormatterModel::rendered, &settle, &QEventLoop::quit);
    settle.exec();
    GuiGaps worst;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([&] {
            QEventLoop loop;
            for (int key = 0; key < 10; ++key) {
                // Inserting before the closing bracket keeps the input valid JSON after every key:
                // "0]" becomes "0,1]", then "0,1,1]".
                text.insert(text.size() - 1, QStringLiteral(",1"));
                model.setInput(text);
                QTimer::singleShot(40, &loop, &QEventLoop::quit);
                loop.exec();
            }
            // Connected only after the ten keys, because a render finishing earlier would quit the
            // loop and cut a 40 ms pause short. The wait therefore counts on a render that
            // finishes after the last pause.
            QObject::connect(&model, &FormatterModel::rendered, &loop, &QEventLoop::quit);
            loop.exec();
        });
        worst = worse(worst, gaps);
        // The iteration time is the gap itself, in seconds, not how long the typing took. The
        // library averages it over the passes, so gaps of 8, 10 and 15 ms show as 11 ms; the
        // counters below come from the value carried across passes.
        state.SetIterationTime(gaps.wallMs / 1000);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}
BENCHMARK(BM_TypingIntoOneMegabyte)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// A tool's view in a shown window, typed into through key events the way a user types: ten
// keystrokes 40 ms apart near the end of the text, then the render they start. The worst gap
// covers the editor's own layout and painting, not only the model.
struct TypedView
{
    QQmlEngine engine;
    QQuickWindow window;
    // Owns the view, since setParentItem gives the window no ownership. Declared after the engine
    // and the window so that it is destroyed before both.
    std::unique_ptr<QObject> root;
    // Borrowed from the item tree. It stays null when the view fails to load or has no such item,
    // so callers must check it before type().
    QQuickItem *editor = nullptr;

    TypedView(const QByteArray &qml, QObject *model, const QString &editorName)
    {
        engine.addImportPath(QStringLiteral("qrc:/"));
        window.resize(1100, 700);
        QQmlComponent component(&engine);
        // The content comes from the given bytes; the URL only serves as the base for relative
        // references and in error messages.
        component.setData(qml, QUrl(QStringLiteral("qrc:/bench/Typed.qml")));
        // Passing the model as an initial property means it is set before the view's bindings
        // first run. The view does not own it, so the model must outlive this object.
        root.reset(component.createWithInitialProperties({{"model", QVariant::fromValue(model)}}));
        auto *item = qobject_cast<QQuickItem *>(root.get());
        if (!item)
            return;
        item->setParentItem(window.contentItem());
        item->setSize(window.size());
        window.show();
        // Runs the event loop so that the shown window gets its first layout and frame before the
        // editor is looked up.
        settle(300);
        editor = findItem(window.contentItem(), editorName);
    }

    static void settle(int ms)
    {
        // A nested event loop instead of a sleep, so that key events, timers and painting go on
        // during the wait.
        QEventLoop loop;
        QTimer::singleShot(ms, &loop, &QEventLoop::quit);
        loop.exec();
    }

    // Keys go through the window's event queue, as the platform delivers them.
    void type(const QString &keys)
    {
        editor->forceActiveFocus();
        // Places the cursor before the last character, once per call, and the keys then follow one
        // another. In the JSON text that is just inside the closing bracket; in the Markdown text
        // it is just before the final newline.
        editor->setProperty("cursorPosition", editor->property("length").toInt() - 1);
        for (const QChar key : keys) {
            // The queue takes ownership of posted events and deletes them, so they must be on the
            // heap. The key code is 0 and the character travels in the event's text.
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyPress, 0, Qt::NoModifier, QString(key)));
            QCoreApplication::postEvent(&window, new QKeyEvent(QEvent::KeyRelease, 0, Qt::NoModifier, QString(key)));
            settle(40);
        }
    }
};

void BM_TypingIntoTheFormatterView(benchmark::State &state)
{
    FormatterModel model;
    model.setInput(jsonDocument(1024 * 1024));
    model.render();
    TypedView view("import Ondrava.Utilities\nFormatterView {}", &model, QStringLiteral("formatter-input"));
    // Without the return, type() would dereference a null editor.
    if (!view.editor) {
        state.SkipWithError("the formatter view did not load");
        return;
    }
    // The first render was started above without a wait, so this pause lets it and the initial
    // layout settle before the gaps are measured.
    TypedView::settle(1000);
    GuiGaps worst;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([&] {
            view.type(QStringLiteral(",1,1,1,1,"));
            QEventLoop loop;
            QObject::connect(&model, &FormatterModel::rendered, &loop, &QEventLoop::quit);
            loop.exec();
            // Stays inside the measured function so that laying out and painting the fresh output
            // counts towards the gap.
            TypedView::settle(100);
        });
        worst = worse(worst, gaps);
        state.SetIterationTime(gaps.wallMs / 1000);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
    // Each pass types nine characters, so three passes add 27 to the generated size if every key
    // reaches the model.
    state.counters["input_chars"] = double(model.input().size());
}
BENCHMARK(BM_TypingIntoTheFormatterView)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// About 1 MB of Markdown: headings, paragraphs, lists and a table, typed into at the end.
QString markdownDocument(qsizetype bytes)
{
    QString text;
    // The section number fills three places: the heading, the link and the table cell. Sections
    // are added whole, so the text can exceed the target by part of one.
    for (int i = 0; text.size() < bytes; ++i) {
        text += QStringLiteral("## 第 %1 节\n\n这是一段**说明**文字，带一个[链接](https://example.com/%1)和 `代码`。"
                               "Some English text to wrap across the line, with *emphasis*.\n\n"
                               "- 第一项\n- [x] 已完成\n- [ ] 未完成\n\n| 列 | 值 |\n| --- | --- |\n| a | %1 |\n\n")
                    .arg(i);
    }
    return text;
}

void BM_TypingIntoTheMarkdownView(benchmark::State &state)
{
    MarkdownModel model(nullptr);
    model.setText(markdownDocument(1024 * 1024));
    TypedView view("import Ondrava.Utilities\nMarkdownToolView {}", &model, QStringLiteral("markdown-input"));
    if (!view.editor) {
        state.SkipWithError("the Markdown view did not load");
        return;
    }
    TypedView::settle(1000);
    GuiGaps worst;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([&] {
            view.type(QStringLiteral("abcdefghij"));
            // No signal is awaited here, unlike in the formatter benchmark. Work that the last key
            // starts must fall within these 400 ms to count in this pass.
            TypedView::settle(400);
        });
        worst = worse(worst, gaps);
        state.SetIterationTime(gaps.wallMs / 1000);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
    state.counters["input_chars"] = double(model.text().size());
}
BENCHMARK(BM_TypingIntoTheMarkdownView)->UseManualTime()->Iterations(3)->Unit(benchmark::kMillisecond);

// The same ticks over an idle event loop: what the machine's load alone costs.
void BM_GuiIdleBaseline(benchmark::State &state)
{
    measureGuiIdleBaseline(state, 500);
}
BENCHMARK(BM_GuiIdleBaseline)->Iterations(3)->Unit(benchmark::kMillisecond);

void BM_LongExpressionWithSteps(benchmark::State &state)
{
    QString expression = QStringLiteral("1");
    // Every third term is a division and the others are products, so the text begins
    // 1+1*2.5+2*2.5-(3/3). Operands cycle through 0 to 96 and the divisor is always 3, so no term
    // divides by zero.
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

// A clipboard that never changes: the count is constant and there is no content, which keeps the
// desktop's clipboard out of the measurement. setContent() deletes what it is given, as it takes
// ownership.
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
    // The store works through a pointer to the clipboard, so the clipboard is declared first and
    // outlives it.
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
        // The five phrases repeat, and the index makes all 500 texts differ. One phrase in five
        // starts with 今天, which is "jintian" in pinyin, so the query has 100 entries to find that
        // way.
        item.text = words.at(i % words.size()) + QStringLiteral(" %1").arg(i);
        item.date = QDateTime::currentDateTimeUtc();
        items << item;
    }
    store.setItems(items);
    ClipboardViewModel model;
    model.setStore(&store);
    // Argument 0 filters with a new view model on each pass, and argument 1 reuses one, so
    // anything an instance keeps between calls helps only the second.
    const bool cold = state.range(0) == 0;
    for (auto _ : state) {
        if (cold) {
            state.PauseTiming();
            // Built while the clock is paused, but destroyed at the end of this block with the
            // clock running, so its destruction is part of the cold time.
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
    return runGuiBenchmarks(argc, argv, {.callerPlatform = true, .privateEnvironment = false});
}
