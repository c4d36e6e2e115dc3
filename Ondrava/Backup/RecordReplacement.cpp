#include "RecordReplacement.h"

#include "DataStore.h"
#include "ModelContext.h"
#include "RecordNumbers.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QtConcurrent/QtConcurrentRun>

#include <qcoro/qcorotimer.h>

#include <algorithm>
#include <limits>

namespace {

QString unreadable()
{
    return QCoreApplication::translate("Backup", "记录暂时无法读取，原来的数据保持不变");
}

QString unwritable()
{
    return QCoreApplication::translate("Backup", "记录没能写入，原来的数据保持不变");
}

} // namespace

RecordReplacement::RecordReplacement(BackupData data) : m_data(std::move(data))
{
    if (!m_data.recognised)
        throw BackupError(BackupText::formatError());
    m_records = m_data.records();
}

RecordReplacement::~RecordReplacement() = default;

void RecordReplacement::begin(ModelContext &context)
{
    Q_ASSERT(!m_started);
    m_started = true;
    // Earlier changes are saved first: they must neither ride along in the replacement nor be
    // taken back with it. Every slice's save then stays inside the one transaction.
    if (!context.beginBatch())
        throw BackupError(unwritable());
    context.holdSaves();
    m_total = 0;
    for (const ModelSchema *schema : DataStore::schemaModels())
        m_total += std::max<qint64>(0, context.countRecords(*schema, std::nullopt));
    for (const auto &records : m_records.kinds)
        m_total += qint64(records.size());
}

bool RecordReplacement::step(ModelContext &context, std::optional<std::chrono::milliseconds> slice)
{
    QElapsedTimer clock;
    clock.start();
    const int chunk = slice ? m_chunk : std::numeric_limits<int>::max();
    int done = 0;
    const auto &schemas = DataStore::schemaModels();
    while (m_deleting < schemas.size() && done < chunk) {
        FetchDescriptor descriptor;
        if (slice)
            descriptor.limit = 256; // one statement per model, whatever the slice
        bool ok = false;
        const auto records = context.fetchRecords(*schemas.at(m_deleting), descriptor, &ok);
        if (!ok)
            throw BackupError(unreadable());
        if (records.isEmpty() || !slice) {
            ++m_deleting;
            if (records.isEmpty())
                continue;
        }
        for (const auto &record : records) {
            context.remove(record);
            if (slice)
                m_removed.push_back(record);
        }
        done += int(records.size());
        // The next read of the same model must not see these rows again.
        if (slice && !context.save())
            throw BackupError(unwritable());
    }
    while (m_inserting < int(m_records.kinds.size()) && done < chunk) {
        auto &records = m_records.kinds.at(std::size_t(m_inserting));
        for (; m_next < records.size() && done < chunk; ++m_next, ++done)
            context.insert(records.at(m_next));
        if (m_next >= records.size()) {
            ++m_inserting;
            m_next = 0;
        }
    }
    if (!context.save())
        throw BackupError(unwritable());
    m_done = std::min(m_done + done, m_total);
    if (slice && done >= 16) {
        const double perRecord = double(clock.nsecsElapsed()) / done;
        const double fits = double(std::chrono::nanoseconds(*slice).count()) / std::max(perRecord, 1.0);
        // Grows slowly: one slice's rate says little about the next model's.
        m_chunk = int(std::clamp(fits, 16.0, std::min(2.0 * m_chunk, 16384.0)));
    }
    return m_deleting >= schemas.size() && m_inserting >= int(m_records.kinds.size());
}

void RecordReplacement::commit(ModelContext &context)
{
    // A commit that fails takes every slice back.
    const bool kept = context.endBatch(true);
    context.releaseSaves();
    if (!kept) {
        context.save(); // nothing is pending any more: the store is writable again
        throw BackupError(unwritable());
    }
    for (const auto &[typeName, highest] : std::as_const(m_records.counters))
        raiseRecordCounter(typeName, highest);
}

void RecordReplacement::abandon(ModelContext &context)
{
    context.endBatch(false);
    context.releaseSaves();
    context.save();
}

void RecordReplacement::releaseOnWorker()
{
    // Freeing tens of thousands of records costs about as long as writing them, and the
    // allocator later folds what they leave in one piece: a worker lets go of them, so
    // neither lands on the interface. Nothing else reads these lists any more, and nothing
    // waits for the worker.
    (void)QtConcurrent::run([removed = std::move(m_removed), kinds = std::move(m_records.kinds)]() mutable {
        removed = {};
        kinds = {};
    });
    m_removed = {};
    m_records.kinds = {};
}

void RecordReplacement::run(DataStore &store)
{
    ModelContext &context = store.context();
    begin(context);
    try {
        while (!step(context, std::nullopt)) {
        }
    } catch (...) {
        abandon(context);
        throw;
    }
    commit(context);
}

QCoro::Task<void> RecordReplacement::runInSlices(DataStore &store, std::chrono::milliseconds slice,
                                                  Progress progress)
{
    ModelContext &context = store.context();
    begin(context);
    std::exception_ptr failure;
    try {
        // A slice can find nothing left to do but kinds with no records: it says nothing new.
        qint64 reported = 0;
        for (;;) {
            const bool written = step(context, slice);
            if (progress && m_done > reported) {
                progress(m_done, m_total);
                reported = m_done;
            }
            if (written)
                break;
            // The event loop runs between slices: input, painting, timers.
            auto pause = QCoro::sleepFor(std::chrono::milliseconds(0));
            co_await pause;
        }
    } catch (...) {
        failure = std::current_exception();
    }
    if (failure) {
        abandon(context);
        std::rethrow_exception(failure);
    }
    commit(context);
    releaseOnWorker();
}
