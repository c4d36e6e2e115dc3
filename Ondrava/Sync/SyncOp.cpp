/*
 * Writes ops, device info and batches as JSON and reads them back, keeping no state between calls.
 * Ops pass through opDictionary and decodeOp whether they travel alone or in a batch. Encoders
 * turn an exception into an empty result, while decodeBatch throws SyncBatchError when the
 * envelope itself is unusable and passes over damaged optional parts. Versions 1 and 2 share the
 * device, info and ops keys; version 2 adds the batch's place in a chain and its view of other
 * devices' logs.
 */
#include "SyncOp.h"

#include "BatchEnvelope.h"
#include "HLC.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdint>

using nlohmann::json;

namespace {

// A missing key and a value of another type give the same empty result, so callers need no type
// check of their own.
std::optional<QString> stringAt(const json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return std::nullopt;
    return SyncJson::text(it->get_ref<const std::string &>());
}

} // namespace

// The separator keeps neighbouring parts apart: name "ab" with model "c" differs from name "a"
// with model "bc".
QString SyncDeviceInfo::fingerprint() const
{
    const QChar unit(0x1f);
    return name + unit + model + unit + platform + unit + app;
}

json opDictionary(const SyncOp &op)
{
    json out = json::object();
    out["id"] = SyncJson::utf8(op.id);
    out["e"] = SyncJson::utf8(op.entity);
    out["u"] = SyncJson::utf8(op.uid);
    out["h"] = SyncJson::utf8(op.hlc);
    out["d"] = SyncJson::utf8(op.device);
    // Exactly one of "f" and "x" is written. An op with an empty field set still gets "f" as an
    // empty object, so it does not read back as a delete.
    if (op.fields) {
        json fields = json::object();
        for (auto it = op.fields->begin(); it != op.fields->end(); ++it)
            fields[SyncJson::utf8(it.key())] = syncValueToJSON(it.value());
        out["f"] = std::move(fields);
    } else {
        out["x"] = true;
    }
    return out;
}

std::optional<SyncOp> decodeOp(const json &object)
{
    if (!object.is_object())
        return std::nullopt;
    const auto id = stringAt(object, "id");
    const auto entity = stringAt(object, "e");
    const auto uid = stringAt(object, "u");
    const auto hlc = stringAt(object, "h");
    // These four are required, and the stamp must parse because the merge orders ops by it.
    if (!id || !entity || !uid || !hlc || !parseHLC(*hlc))
        return std::nullopt;
    SyncOp op{*id, *entity, *uid, *hlc, {}, std::nullopt};
    if (const auto device = stringAt(object, "d")) {
        op.device = *device;
    } else {
        // Without "d" the device is the last non-empty piece of the stamp between dashes, as "abc"
        // in "1-2-abc".
        const auto pieces = hlc->split(u'-', Qt::SkipEmptyParts);
        op.device = pieces.isEmpty() ? QString() : pieces.last();
    }
    // A true "x" makes the op a delete, and any "f" beside it is not read. A false or non-boolean
    // "x" counts as absent.
    const auto x = object.find("x");
    if (x != object.end() && x->is_boolean() && x->get<bool>())
        return op;
    const auto f = object.find("f");
    // Neither a delete nor an object of fields: the op is refused, not read as an empty upsert.
    if (f == object.end() || !f->is_object())
        return std::nullopt;
    SyncFields fields;
    for (auto it = f->begin(); it != f->end(); ++it)
        fields.insert(SyncJson::text(it.key()), syncValueFromJSON(it.value()));
    op.fields = std::move(fields);
    return op;
}

std::optional<QByteArray> encodeOp(const SyncOp &op)
{
    try {
        return SyncJson::dump(opDictionary(op));
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<SyncOp> decodeOpRow(const QByteArray &text)
{
    const auto parsed = SyncJson::parse(text);
    if (!parsed || !parsed->is_object())
        return std::nullopt;
    return decodeOp(*parsed);
}

json deviceInfoDictionary(const SyncDeviceInfo &info)
{
    return json{{"n", SyncJson::utf8(info.name)},
                {"m", SyncJson::utf8(info.model)},
                {"p", SyncJson::utf8(info.platform)},
                {"a", SyncJson::utf8(info.app)}};
}

// Only a value that is no object gives none; a missing or mistyped part becomes an empty text.
std::optional<SyncDeviceInfo> decodeDeviceInfo(const json &value)
{
    if (!value.is_object())
        return std::nullopt;
    return SyncDeviceInfo{stringAt(value, "n").value_or(QString()), stringAt(value, "m").value_or(QString()),
                          stringAt(value, "p").value_or(QString()), stringAt(value, "a").value_or(QString())};
}

// The kind tells a caller whether the bytes were no JSON at all or JSON without a usable envelope.
SyncBatchError::SyncBatchError(Kind kind)
    : std::runtime_error(kind == Kind::syntax ? "the batch is not JSON" : "the batch is not a batch of version 1 or 2")
    , m_kind(kind)
{
}

namespace {

// The batch text: its version and place (`batch`), then the ops and the device's info.
std::optional<QByteArray> dumpBatch(json batch, const std::optional<SyncDeviceInfo> &info, const QList<SyncOp> &ops)
{
    try {
        json list = json::array();
        for (const auto &op : ops)
            list.push_back(opDictionary(op));
        batch["ops"] = std::move(list);
        if (info)
            batch["i"] = deviceInfoDictionary(*info);
        return SyncJson::dump(batch);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

} // namespace

std::optional<QByteArray> encodeBatch(const QString &device, const std::optional<SyncDeviceInfo> &info,
                                      const QList<SyncOp> &ops)
{
    // The envelope is built before dumpBatch is entered, outside its try block, so an exception
    // thrown there has to be caught here.
    try {
        return dumpBatch({{"v", 1}, {"d", SyncJson::utf8(device)}}, info, ops);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

std::optional<QByteArray> encodeBatch(const BatchPosition &position, const QByteArray &previous,
                                      const std::optional<SyncDeviceInfo> &info, const QList<SyncOp> &ops,
                                      const QList<ChainHead> &heads, qint64 writtenAt)
{
    try {
        // Hashes go out as lower-case hex, the form hexBytes accepts. An empty `previous` becomes
        // an empty text, which decodeBatch reads back as no previous hash.
        json batch{{"v", 2},
                   {"d", SyncJson::utf8(position.device)},
                   {"c", position.chain.toHex().toStdString()},
                   {"n", position.seq},
                   {"p", previous.toHex().toStdString()}};
        // Keys that a device of the version before reads past: its batches and these stay
        // readable both ways.
        json view = json::array();
        for (const auto &head : heads)
            view.push_back(json::array({SyncJson::utf8(head.device), head.chain.toHex().toStdString(), head.seq,
                                        head.hash.toHex().toStdString()}));
        // Written even when there are no heads, so a reader can tell an empty view from a batch
        // that carries none.
        batch["w"] = std::move(view);
        // A time of 0 or less leaves the key out.
        if (writtenAt > 0)
            batch["t"] = writtenAt;
        return dumpBatch(std::move(batch), info, ops);
    } catch (const std::exception &) {
        return std::nullopt;
    }
}

namespace {

// A hex text of exactly `size` bytes (none for another length or a non-hex digit); the empty
// text reads as the empty value when `size` is 0.
std::optional<QByteArray> hexBytes(const json &object, const char *key, qsizetype size)
{
    const auto text = stringAt(object, key);
    if (!text || text->size() != size * 2)
        return std::nullopt;
    // Checked before decoding because QByteArray::fromHex skips invalid characters instead of
    // failing. Upper-case digits are refused too, so each value has one spelling.
    for (const QChar c : *text)
        if (!((c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f')))
            return std::nullopt;
    return QByteArray::fromHex(text->toLatin1());
}

// How many other devices' logs one batch names at most; a view longer than that is not read.
constexpr std::size_t kMaxHeads = 1000;

// The view is optional, so trouble in it costs entries and not the batch. A view of 1000 entries
// is read; one of 1001 gives an empty list, not its first 1000.
QList<ChainHead> readHeads(const json &batch)
{
    QList<ChainHead> out;
    const auto view = batch.find("w");
    if (view == batch.end() || !view->is_array() || view->size() > kMaxHeads)
        return out;
    for (const auto &entry : *view) {
        // [device, chain, number, hash]; a malformed entry is passed over.
        if (!entry.is_array() || entry.size() != 4 || !entry[0].is_string() || !entry[2].is_number_unsigned())
            continue;
        // Wraps the two array elements in an object because hexBytes looks its text up by key; an
        // element that is no text fails there.
        const json pair{{"c", entry[1]}, {"h", entry[3]}};
        const auto chain = hexBytes(pair, "c", BatchEnvelope::chainSize);
        const auto hash = hexBytes(pair, "h", 32);
        const QString device = SyncJson::text(entry[0].get_ref<const std::string &>());
        // Numbers start at 1, as for the batch's own "n".
        if (!chain || !hash || device.isEmpty() || entry[2].get<std::uint64_t>() == 0)
            continue;
        out << ChainHead{device, *chain, entry[2].get<std::uint64_t>(), *hash};
    }
    return out;
}

} // namespace

SyncBatch decodeBatch(const QByteArray &bytes)
{
    const auto parsed = SyncJson::parse(bytes);
    if (!parsed)
        throw SyncBatchError(SyncBatchError::Kind::syntax);
    if (!parsed->is_object())
        throw SyncBatchError(SyncBatchError::Kind::badEnvelope);
    const auto v = parsed->find("v");
    // Takes the number as an integer or a float, so 2 and 2.0 both match, while the text "2" does
    // not.
    const auto isVersion = [&](int version) {
        return v != parsed->end()
            && ((v->is_number_integer() && v->get<std::int64_t>() == version)
                || (v->is_number_float() && v->get<double>() == double(version)));
    };
    SyncBatch batch;
    if (isVersion(2)) {
        // Its place is part of what was signed: a version 2 batch without one is no batch.
        const auto chain = hexBytes(*parsed, "c", BatchEnvelope::chainSize);
        const auto n = parsed->find("n");
        const auto previous = stringAt(*parsed, "p");
        // The number must be an unsigned integer from 1 up: 0, -1 and 1.0 are all refused.
        if (!chain || n == parsed->end() || !n->is_number_unsigned() || n->get<std::uint64_t>() == 0 || !previous)
            throw SyncBatchError(SyncBatchError::Kind::badEnvelope);
        // "p" has to be present but may be empty; otherwise it must be exactly 64 hex digits.
        const auto previousBytes = previous->isEmpty() ? std::optional<QByteArray>(QByteArray())
                                                       : hexBytes(*parsed, "p", 32);
        if (!previousBytes)
            throw SyncBatchError(SyncBatchError::Kind::badEnvelope);
        batch.version = 2;
        batch.chain = *chain;
        batch.seq = n->get<std::uint64_t>();
        batch.previous = *previousBytes;
        batch.heads = readHeads(*parsed);
        // Set by the key's presence alone, so it stays true when readHeads found nothing it could
        // use.
        batch.viewed = parsed->contains("w");
        // Capped because an unsigned value can exceed qint64: 2^63 becomes 2^63 - 1 and not a
        // negative time. A value of another type is ignored.
        if (const auto t = parsed->find("t"); t != parsed->end() && t->is_number_unsigned())
            batch.writtenAt = qint64(std::min<std::uint64_t>(t->get<std::uint64_t>(), std::uint64_t(INT64_MAX)));
    } else if (!isVersion(1)) {
        throw SyncBatchError(SyncBatchError::Kind::badEnvelope);
    }
    // Read alike for both versions; a missing device gives an empty text and no error.
    batch.device = stringAt(*parsed, "d").value_or(QString());
    if (const auto i = parsed->find("i"); i != parsed->end())
        batch.info = decodeDeviceInfo(*i);
    const auto ops = parsed->find("ops");
    if (ops == parsed->end() || !ops->is_array())
        return batch;
    // One element that is no object drops the whole list, while an object decodeOp refuses is
    // skipped by itself. With a valid op first, [op, 5] gives no ops and [op, {}] gives one.
    for (const auto &element : *ops)
        if (!element.is_object())
            return batch;
    for (const auto &element : *ops)
        if (auto op = decodeOp(element))
            batch.ops.append(std::move(*op));
    return batch;
}
