#pragma once

#include <atomic>

// How far one statement read has come, and the user's wish to stop it: written by the reader on
// its worker thread, read and cancelled by the screen that shows it.
class StatementProgress
{
public:
    void cancel() { m_cancelled.store(true, std::memory_order_relaxed); }
    bool isCancelled() const { return m_cancelled.load(std::memory_order_relaxed); }

    // The share of the file read, 0 to 1.
    double fraction() const { return m_steps.load(std::memory_order_relaxed) / double(kSteps); }
    void report(double fraction)
    {
        const int steps = fraction <= 0 ? 0 : fraction >= 1 ? kSteps : int(fraction * kSteps);
        m_steps.store(steps, std::memory_order_relaxed);
    }

private:
    static constexpr int kSteps = 10'000;
    std::atomic<bool> m_cancelled{false};
    std::atomic<int> m_steps{0};
};
