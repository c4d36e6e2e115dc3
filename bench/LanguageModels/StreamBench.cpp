// Parsing a recorded 10 MB chat-completion stream into events, beside a plain split of
// the same bytes into lines: the parser should cost at most a few times the split.
#include "SSEAccumulator.h"

#include <benchmark/benchmark.h>

#include <nlohmann/json.hpp>

namespace {

QByteArray chunkLine(const nlohmann::json &delta)
{
    const nlohmann::json chunk = {{"id", "chatcmpl-9f8e7d6c5b4a"},
                                  {"object", "chat.completion.chunk"},
                                  {"created", 1700000000},
                                  {"model", "recorded-model"},
                                  {"choices", {{{"index", 0}, {"delta", delta}, {"finish_reason", nullptr}}}}};
    return "data: " + QByteArray::fromStdString(chunk.dump()) + "\n\n";
}

// Reasoning, then text in short fragments (Chinese and English), then two tool calls whose
// arguments arrive in small pieces, repeated until the stream holds 10 MB.
const QByteArray &recordedStream()
{
    static const QByteArray bytes = [] {
        const char *fragments[] = {"好的，", "我来看看", "今天的安排。", " The meeting", " is at 3 pm", "，记得带", "资料。\\n"};
        QByteArray out;
        out.reserve(10 * 1024 * 1024 + 4096);
        int round = 0;
        while (out.size() < 10 * 1024 * 1024) {
            for (int i = 0; i < 8; ++i)
                out += chunkLine({{"reasoning_content", "先确认日期和时间，"}});
            for (int i = 0; i < 40; ++i)
                out += chunkLine({{"content", fragments[i % 7]}});
            out += chunkLine({{"tool_calls",
                               {{{"index", 0}, {"id", "call_" + std::to_string(round)}, {"type", "function"},
                                 {"function", {{"name", "add_reminder"}, {"arguments", ""}}}}}}});
            for (const char *piece : {"{\"title\":", "\"带资料\",", "\"due\":\"2026-", "12-16T15:00\"}"})
                out += chunkLine({{"tool_calls", {{{"index", 0}, {"function", {{"arguments", piece}}}}}}});
            out += ": keep-alive\n\n";
            ++round;
        }
        out += "data: [DONE]\n\n";
        return out;
    }();
    return bytes;
}

// The same line cutting the client does on the wire.
template<typename Visit>
void forEachLine(const QByteArray &bytes, Visit visit)
{
    qsizetype start = 0;
    for (;;) {
        const qsizetype newline = bytes.indexOf('\n', start);
        if (newline < 0)
            break;
        visit(bytes.mid(start, newline - start));
        start = newline + 1;
    }
}

void BM_PlainLineSplit(benchmark::State &state)
{
    const QByteArray &bytes = recordedStream();
    for (auto _ : state) {
        qsizetype lines = 0;
        forEachLine(bytes, [&](const QByteArray &line) { lines += line.size() > 0; });
        benchmark::DoNotOptimize(lines);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

void BM_StreamEvents(benchmark::State &state)
{
    const QByteArray &bytes = recordedStream();
    SSEAccumulator::Limits limits;
    limits.maxReplyBytes = 64 * 1024 * 1024;
    for (auto _ : state) {
        SSEAccumulator accumulator(limits);
        qsizetype events = 0;
        forEachLine(bytes, [&](const QByteArray &line) { events += accumulator.feed(QByteArrayView(line)).size(); });
        benchmark::DoNotOptimize(accumulator.finish());
        benchmark::DoNotOptimize(events);
    }
    state.SetBytesProcessed(state.iterations() * bytes.size());
}

} // namespace

BENCHMARK(BM_PlainLineSplit)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StreamEvents)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
