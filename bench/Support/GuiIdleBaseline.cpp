/*
 * Spins an idle event loop for each run of a benchmark, keeps the worst gap and busy figures
 * across the runs and publishes them as counters afterwards.
 */
#include "GuiIdleBaseline.h"

#include "GuiGap.h"

#include <QEventLoop>
#include <QTimer>

#include <benchmark/benchmark.h>

void idleFor(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

void measureGuiIdleBaseline(benchmark::State &state, int ms)
{
    GuiGaps worst;
    for (auto _ : state) {
        const GuiGaps gaps = worstGuiGaps([ms] { idleFor(ms); });
        worst = worse(worst, gaps);
    }
    state.counters["worst_gap_ms"] = worst.wallMs;
    state.counters["worst_busy_ms"] = worst.busyMs;
}
