/*
 * Walks the memories in ascending id order, using the last id seen as the start of the next page,
 * and pauses between pages to let the event loop run.
 */
#include "MemoryPages.h"

#include "DataStore.h"
#include "Memory.h"

#include <QCoroTimer>
#include <QElapsedTimer>

#include <optional>

QCoro::Task<bool> MemoryPages::read(DataStore &store, QList<int> fields, int pageSize, Row row, Stopped stopped)
{
    constexpr qint64 kSliceNs = 2'000'000;
    QElapsedTimer slice;
    slice.start();
    std::optional<qint64> after;
    for (;;) {
        const std::optional<Predicate> rest = after ? std::optional(Memory::q(Memory::f_id) > *after) : std::nullopt;
        int read = 0;
        store.context().visit<Memory>(fields, FetchDescriptor{rest, {Memory::q(Memory::f_id).ascending()}, pageSize, 0},
                                      [&](const QVariantList &values) {
                                          // Relies on f_id being first in `fields`; another column
                                          // here would send the next page to the wrong place.
                                          after = values.at(0).toLongLong();
                                          row(values);
                                          ++read;
                                      });
        // A short page is the end. With 200 memories and pages of 100, a third, empty read finds
        // it. `pageSize` must be above zero, or this could never be true.
        if (read < pageSize)
            co_return true;
        if (slice.nsecsElapsed() < kSliceNs)
            continue;
        auto turn = QCoro::sleepFor(std::chrono::milliseconds(0));
        co_await turn;
        if (stopped())
            co_return false;
        // Restarted after the wait, so time spent in the event loop does not count against the
        // next slice.
        slice.restart();
    }
}
