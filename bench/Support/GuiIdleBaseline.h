#pragma once

namespace benchmark {
class State;
}

// Runs the event loop with nothing to do for `ms`.
void idleFor(int ms);

// The worst gap between two ticks of the GUI thread and its most CPU time between them over
// `ms` of an idle event loop, the worst of the state's runs: what the machine's load alone
// costs, beside the same figures of a benchmark that does work.
void measureGuiIdleBaseline(benchmark::State &state, int ms);
