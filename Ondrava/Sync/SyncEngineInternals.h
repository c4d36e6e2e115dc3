#pragma once

// What the files of the sync engine share among themselves: the roster's local keys and
// the small helpers of more than one step. Not for use outside the engine.

#include "SyncDataSource.h"
#include "SyncKeys.h"
#include "SyncState.h"

#include <QByteArray>
#include <QString>

#include <QCoro/QCoroTask>

#include <cmath>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class SyncPassWriter;

namespace SyncEngineInternals {

inline const QString removedByKey = QStringLiteral("roster.removedBy");
// Set beside it when the removal had this device erase its records.
inline const QString removalErasedKey = QStringLiteral("roster.removedErased");
inline const QString joinCheckKey = QStringLiteral("roster.joinCheck");
// The circle this device began (a new secret of its own), until another circle is adopted.
inline const QString ownCircleKey = QStringLiteral("roster.ownCircle");
inline const QString pendingRemovalsKey = QStringLiteral("roster.pendingRemovals");
inline const QString removeWipeKey = QStringLiteral("roster.removeWipe");
inline const QString phraseStaleKey = QStringLiteral("roster.phraseStale");
inline const QString cutOffKey = QStringLiteral("roster.cutOff");
// A blob the relay refused as too large: never sent again until the bookkeeping is reset.
inline constexpr char kRejected[] = "2";

inline QString shortestSeconds(qint64 ms)
{
    return QString::number(double(ms) / 1000.0, 'g', 17);
}

inline std::optional<double> readSeconds(const std::optional<QString> &text)
{
    if (!text)
        return std::nullopt;
    bool ok = false;
    const double value = text->toDouble(&ok);
    if (!ok || !std::isfinite(value))
        return std::nullopt;
    return value;
}

inline QCoro::Task<void> catchInto(QCoro::Task<QByteArray> task, QByteArray *out, std::exception_ptr *error)
{
    try {
        *out = co_await std::move(task);
    } catch (...) {
        *error = std::current_exception();
    }
}

// The outbox's next `size` ops after `after`; over a file, read and decoded on a worker through
// `reader` (opened on first use and kept for the next reads). Throws SyncFailure when the read
// failed.
QCoro::Task<SyncState::OutboxBatch> nextOutboxBatch(SyncState &state, std::shared_ptr<SyncState> &reader,
                                                    qint64 after, int size);
// The same through the connection of a capture's writer, on its thread: what the capture wrote
// is read where it was written, and no connection is opened here for it.
QCoro::Task<SyncState::OutboxBatch> nextOutboxBatch(SyncPassWriter &writer, qint64 after, int size);

// Runs `work` as one transaction: an exception inside rolls it back and is thrown again
// after, and a refused commit fails the pass.
void transactionOrThrow(SyncState &state, const std::function<bool()> &work);

// Marks the engine as writing into the store for as long as it lives, however the writing ends.
struct Applying
{
    bool &flag;
    explicit Applying(bool &f) : flag(f) { flag = true; }
    ~Applying() { flag = false; }
};

// Runs `body` as one unit of the store: all of it saved, or none. False when the store would
// not begin or could not save it.
inline bool applyAsOne(SyncDataSource &source, const std::function<void()> &body)
{
    if (!source.beginApplying())
        return false;
    try {
        body();
    } catch (...) {
        source.finishApplying(false);
        throw;
    }
    return source.finishApplying(true);
}

// A keyring that may hold its caller (an unlock prompt) is asked on a worker; the answer comes
// back on the caller's thread.
QCoro::Task<SyncSecretStore::Loaded> loadSecret(std::shared_ptr<SyncSecretStore> secrets);
QCoro::Task<bool> storeSecret(std::shared_ptr<SyncSecretStore> secrets, std::optional<QByteArray> secret);

} // namespace SyncEngineInternals
