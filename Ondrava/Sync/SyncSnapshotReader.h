#pragma once

#include "SyncMerger.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>

// A snapshot read a slice at a time, so that the caller can let the event loop run between
// slices. The slices fit together only while nothing writes the records: `changed` turns
// true at the first write after the reading began, and the caller reads again.
class SyncSnapshotReader
{
public:
    virtual ~SyncSnapshotReader() = default;
    // Reads off the caller's thread, where the reader can, what every slice needs (a large
    // store's lookup tables); awaited before the first `next`, which otherwise reads it itself.
    virtual QCoro::Task<void> prepare() { co_return; }
    // Reads the next slice, of about `budget`; false once the snapshot is whole.
    virtual bool next(std::chrono::milliseconds budget) = 0;
    virtual bool changed() const = 0;
    virtual SyncLocalSnapshot take() = 0;
    // What was read since the last call, taken out of the reader: the records of the slices
    // read, and in `complete` the entities whose last record is among them. A capture that
    // writes as it reads holds no more than a slice; `take` then gives what was not taken.
    virtual SyncLocalSnapshot takeRead() = 0;
    // The rest in one go.
    SyncLocalSnapshot readAll();

    // The whole snapshot in one slice.
    static std::unique_ptr<SyncSnapshotReader> atOnce(std::function<SyncLocalSnapshot()> read);
};
