/*
 * Learns how many milliseconds a unit of weight costs for each entity, and plans the next piece of
 * ops from that. `took` writes the paces that `pieceEnd` reads, so a piece has to be reported
 * after it is applied; an entity never reported stays at one op a piece.
 */
#include "AppliedPace.h"

#include <QSet>

namespace {

// Characters that weigh as much as an op's own bookkeeping: a text is written to the store, its
// index and the shadow.
constexpr double kCharsPerUnit = 256;

// Counts UTF-16 units of strings at any depth; object keys and other kinds of value add nothing.
qsizetype characters(const SyncValue &value)
{
    switch (value.kind()) {
    case SyncValue::Kind::string:
        return value.text().size();
    case SyncValue::Kind::array: {
        qsizetype out = 0;
        for (const SyncValue &item : value.items())
            out += characters(item);
        return out;
    }
    case SyncValue::Kind::object: {
        qsizetype out = 0;
        for (const SyncValue &item : value.entries())
            out += characters(item);
        return out;
    }
    default:
        return 0;
    }
}

} // namespace

double AppliedPace::weight(const SyncOp &op)
{
    qsizetype chars = 0;
    if (op.fields)
        for (const SyncValue &value : *op.fields)
            chars += characters(value);
    // The 1 keeps an op without text from being free: 512 units of text weigh 3, a deletion
    // without fields 1.
    return 1 + double(chars) / kCharsPerUnit;
}

std::optional<double> AppliedPace::pace(const QString &entity) const
{
    const auto it = m_msPerWeight.constFind(entity);
    if (it == m_msPerWeight.cend())
        return std::nullopt;
    return *it;
}

qsizetype AppliedPace::pieceEnd(const QList<SyncOp> &ops, qsizetype at) const
{
    qsizetype end = at;
    double planned = 0;
    while (end < ops.size()) {
        const auto known = pace(ops.at(end).entity);
        if (!known) {
            if (end == at)
                ++end;
            break;
        }
        const double cost = *known * weight(ops.at(end));
        // The first op is taken whatever it costs, or the caller would never advance. At 2 ms an
        // op, four fill the budget of 8 and the fifth waits.
        if (end > at && planned + cost > budgetMs)
            break;
        planned += cost;
        ++end;
    }
    return end;
}

void AppliedPace::took(const QList<SyncOp> &ops, qsizetype from, qsizetype to, double ms)
{
    double weights = 0;
    QSet<QString> entities;
    for (qsizetype i = from; i < to && i < ops.size(); ++i) {
        weights += weight(ops.at(i));
        entities.insert(ops.at(i).entity);
    }
    if (weights <= 0)
        return;
    // Time is spread by weight over the whole piece, so the entities of a mixed piece all get the
    // same sample. From a pace of 4, a sample of 6 gives 6, while a sample of 2 gives 3.5.
    const double sample = ms / weights;
    for (const QString &entity : std::as_const(entities)) {
        auto it = m_msPerWeight.find(entity);
        if (it == m_msPerWeight.end()) {
            m_msPerWeight.insert(entity, sample);
            continue;
        }
        // Slower at once, faster by degrees: one quick piece must not make the next one long.
        *it = sample > *it ? sample : 0.75 * *it + 0.25 * sample;
    }
}
