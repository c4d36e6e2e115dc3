#pragma once

#include "SyncOp.h"

#include <QHash>
#include <QList>
#include <QString>

// How long this device takes to apply pulled ops, learnt from the pieces it applied: a batch
// of records goes in pieces of about `budgetMs` each on the window's thread, whatever it
// holds (25 messages take a few milliseconds, 25 long notes with their text index a tenth of
// a second). An op weighs more the more text it carries; each entity has its own pace.
class AppliedPace
{
public:
    static constexpr double budgetMs = 8;

    // The end of the piece that begins at `at`: at least one op. An op of an entity not timed
    // yet ends a piece it does not begin, so the first piece of a new kind measures one op.
    qsizetype pieceEnd(const QList<SyncOp> &ops, qsizetype at) const;
    // The piece [from, to) took `ms`, the store's commit included.
    void took(const QList<SyncOp> &ops, qsizetype from, qsizetype to, double ms);

    static double weight(const SyncOp &op);
    // Milliseconds per unit of weight, none when the entity was never timed.
    std::optional<double> pace(const QString &entity) const;

private:
    QHash<QString, double> m_msPerWeight;
};
