#pragma once

#include "SyncValue.h"

#include <QByteArray>
#include <QList>
#include <QString>

#include <optional>
#include <stdexcept>

// One replicated change of a record; no fields means the record was deleted.
struct SyncOp
{
    QString id;
    QString entity;
    QString uid;
    QString hlc;
    QString device;
    std::optional<SyncFields> fields;

    bool isDelete() const { return !fields.has_value(); }
    friend bool operator==(const SyncOp &, const SyncOp &) = default;
};

// A device of a circle as it describes itself in every batch.
struct SyncDeviceInfo
{
    QString name;
    QString model;
    QString platform;
    QString app;

    // The four texts joined by U+001F: tells whether the announced info changed.
    QString fingerprint() const;
    friend bool operator==(const SyncDeviceInfo &, const SyncDeviceInfo &) = default;
};

// Throws std::domain_error when a value cannot be written (a non-finite number).
nlohmann::json opDictionary(const SyncOp &op);
std::optional<SyncOp> decodeOp(const nlohmann::json &object);

// The outbox text: the op with sorted keys. None when it cannot be written; such an op
// must never be queued.
std::optional<QByteArray> encodeOp(const SyncOp &op);
std::optional<SyncOp> decodeOpRow(const QByteArray &text);

nlohmann::json deviceInfoDictionary(const SyncDeviceInfo &info);
std::optional<SyncDeviceInfo> decodeDeviceInfo(const nlohmann::json &value);

// Why a batch could not be read: not JSON at all (`syntax`) or not a batch of version 1 or 2.
class SyncBatchError : public std::runtime_error
{
public:
    enum class Kind { syntax, badEnvelope };
    explicit SyncBatchError(Kind kind);
    Kind kind() const { return m_kind; }

private:
    Kind m_kind;
};

// The latest batch of another device's log that a device had taken when it wrote a batch.
struct ChainHead
{
    QString device;
    QByteArray chain;
    quint64 seq = 0;
    QByteArray hash;
    friend bool operator==(const ChainHead &, const ChainHead &) = default;
};

struct SyncBatch
{
    QString device;
    std::optional<SyncDeviceInfo> info;
    QList<SyncOp> ops;
    // Version 2 batches also say where they stand in their device's log (see BatchEnvelope).
    int version = 1;
    QByteArray chain = {};
    quint64 seq = 0;
    QByteArray previous = {};
    // And, from this version on, what their writer had taken of the other devices' logs in the
    // circle, and when it wrote them (milliseconds since 1970; 0 when not said).
    QList<ChainHead> heads = {};
    qint64 writtenAt = 0;
    // It names them at all: false for a batch of the version before.
    bool viewed = false;
};

struct BatchPosition;

// The batch bytes of version 1, as devices wrote them before they signed; none when an op
// cannot be written.
std::optional<QByteArray> encodeBatch(const QString &device, const std::optional<SyncDeviceInfo> &info,
                                      const QList<SyncOp> &ops);
// Version 2: the same with the batch's place, the hash of the one before it, the writer's view of
// the others' logs and its time.
std::optional<QByteArray> encodeBatch(const BatchPosition &position, const QByteArray &previous,
                                      const std::optional<SyncDeviceInfo> &info, const QList<SyncOp> &ops,
                                      const QList<ChainHead> &heads = {}, qint64 writtenAt = 0);
// Throws SyncBatchError; invalid ops inside a valid batch are dropped one by one.
SyncBatch decodeBatch(const QByteArray &bytes);
