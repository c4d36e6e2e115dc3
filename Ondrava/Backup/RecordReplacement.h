#pragma once

#include "BackupData.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class DataStore;
class ModelContext;

// Replaces every record of the store with the records of a backup document, as one unit of
// the store: all of it is kept, or the store holds exactly what it held before and no record
// counter has moved. The records are made from the document when the replacement is built,
// on any thread; the store is written on the main thread, at once or in slices of a few
// milliseconds with the event loop running between them, so that a large restore never holds
// the interface.
class RecordReplacement
{
public:
    // Throws BackupError when the document is not a backup. Any thread.
    explicit RecordReplacement(BackupData data);
    ~RecordReplacement();
    RecordReplacement(const RecordReplacement &) = delete;
    RecordReplacement &operator=(const RecordReplacement &) = delete;

    // Records taken out and put in so far, of all there are to take out and put in.
    using Progress = std::function<void(qint64 done, qint64 total)>;

    // Main thread. Both throw BackupError when the store could not be read or written; the
    // store is then as it was. The replacement must outlive the task; it runs once.
    void run(DataStore &store);
    QCoro::Task<void> runInSlices(DataStore &store, std::chrono::milliseconds slice = defaultSlice,
                                  Progress progress = {});

    BackupData takeData() { return std::move(m_data); }

    // Short enough to leave room for a frame in every 16 ms, long enough that the per-slice
    // costs stay small.
    static constexpr std::chrono::milliseconds defaultSlice{4};

private:
    void begin(ModelContext &context);
    // Works on for about `slice` (all of it without one) and saves; true when everything is
    // written and only the commit is left.
    bool step(ModelContext &context, std::optional<std::chrono::milliseconds> slice);
    void commit(ModelContext &context);
    void abandon(ModelContext &context);
    // Hands the held records to a worker to let go of.
    void releaseOnWorker();

    BackupData m_data;
    BackupData::Records m_records;
    // The records taken out of the store. Like the inserted ones they are held until the
    // replacement is kept, and let go of on a worker then: freeing tens of thousands at once
    // would hold the interface as long as writing them.
    std::vector<std::shared_ptr<PersistentRecord>> m_removed;
    // Where the work stands: the schema whose records are being deleted, then the kind whose
    // records are being inserted and the next of them.
    int m_deleting = 0;
    int m_inserting = 0;
    std::size_t m_next = 0;
    // Records per slice, adjusted to what the last slice cost.
    int m_chunk = 256;
    // Records taken out or put in, of the store's and the document's together.
    qint64 m_done = 0;
    qint64 m_total = 0;
    bool m_started = false;
};
