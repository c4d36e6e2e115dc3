#include "AppliedPace.h"

#include <gtest/gtest.h>

namespace {

SyncOp op(const QString &entity, int characters = 10)
{
    return SyncOp{QStringLiteral("id"), entity, QStringLiteral("u"), QStringLiteral("h"), QStringLiteral("d"),
                  SyncFields{{QStringLiteral("text"), SyncValue::string(QString(characters, u'字'))}}};
}

QList<SyncOp> ops(const QString &entity, int n, int characters = 10)
{
    QList<SyncOp> out;
    for (int i = 0; i < n; ++i)
        out << op(entity, characters);
    return out;
}

} // namespace

// A piece holds as many ops as the pace of their kind fits in the budget, at least one; a kind
// never timed goes alone, so its first piece times it.
TEST(AppliedPaceTest, PiecesFitTheBudgetByEachKindsPace)
{
    AppliedPace pace;
    const QList<SyncOp> notes = ops(QStringLiteral("notes"), 40);
    EXPECT_EQ(pace.pieceEnd(notes, 0), 1);
    // One short note took 4 ms: two fit in 8.
    pace.took(notes, 0, 1, 4);
    EXPECT_EQ(pace.pieceEnd(notes, 1), 3);

    // Long notes weigh more: one at a time; short messages, many.
    const QList<SyncOp> longNotes = ops(QStringLiteral("notes"), 5, 3000);
    EXPECT_EQ(pace.pieceEnd(longNotes, 0), 1);
    QList<SyncOp> mixed = ops(QStringLiteral("messages"), 100);
    EXPECT_EQ(pace.pieceEnd(mixed, 0), 1);
    pace.took(mixed, 0, 1, 0.125);
    EXPECT_EQ(pace.pieceEnd(mixed, 1), 65);
    // A kind not timed yet ends the piece before it, and then goes alone.
    mixed.insert(10, op(QStringLiteral("people")));
    EXPECT_EQ(pace.pieceEnd(mixed, 1), 10);
    EXPECT_EQ(pace.pieceEnd(mixed, 10), 11);
    EXPECT_EQ(pace.pieceEnd(mixed, mixed.size()), mixed.size());
}

// A slow piece slows the next ones at once; quick ones speed them up a little at a time.
TEST(AppliedPaceTest, SlowerAtOnceFasterByDegrees)
{
    AppliedPace pace;
    const QList<SyncOp> notes = ops(QStringLiteral("notes"), 10);
    const double w = AppliedPace::weight(notes.first());
    pace.took(notes, 0, 1, 1 * w);
    pace.took(notes, 0, 2, 2 * 10 * w);
    EXPECT_DOUBLE_EQ(*pace.pace(QStringLiteral("notes")), 10);
    pace.took(notes, 0, 1, 2 * w);
    EXPECT_DOUBLE_EQ(*pace.pace(QStringLiteral("notes")), 8);
    EXPECT_FALSE(pace.pace(QStringLiteral("people")));
}
