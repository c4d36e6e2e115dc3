/*
 * Exercises a key-value layer that keeps family settings in two stores, the application defaults
 * under a "family." prefix and the local table of a SyncState. Most tests seed the stores and then
 * build FamilyLocal, because construction is when values are copied from the defaults into the
 * table and the migrated marker is set. Reads then come from the table, or from the defaults when
 * no state is given. The later tests pin how stored text becomes an integer or a string set, with
 * malformed text read as nothing.
 */
#include "FamilyLocal.h"

#include "AppDefaults.h"
#include "InMemorySecretStore.h"
#include "SyncState.h"
#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

class FamilyLocalTest : public OndravaTest
{
protected:
    AppDefaults &defaults() { return appDefaults(); }
    // FamilyLocal gets this as a raw pointer, so the fixture keeps ownership and outlives each
    // instance built in a test body.
    std::unique_ptr<SyncState> state = SyncState::open(QString(), std::make_shared<InMemorySecretStore>());
};

TEST_F(FamilyLocalTest, TableIsTheOnlySourceOnceMigrated)
{
    // Migration copies what the defaults held, overwriting an older table value.
    defaults().setValue(QStringLiteral("family.familyName"), QStringLiteral("李家"));
    state->setLocal(QStringLiteral("family.familyName"), QStringLiteral("old"));
    FamilyLocal local(defaults(), state.get());
    EXPECT_EQ(local.get(QStringLiteral("familyName")), QStringLiteral("李家"));
    EXPECT_EQ(state->local(QStringLiteral("family.migrated")).value, QStringLiteral("1"));

    // Values that appear in the defaults later are never read, nor copied by a second start.
    defaults().setValue(QStringLiteral("family.memberUid"), QStringLiteral("m1"));
    EXPECT_EQ(local.get(QStringLiteral("memberUid")), std::nullopt);
    // A second instance over the same stores stands for a restart; the marker "1" must make it
    // skip the copy.
    FamilyLocal again(defaults(), state.get());
    EXPECT_EQ(again.get(QStringLiteral("memberUid")), std::nullopt);

    // Writes go to both; none removes from both.
    local.set(QStringLiteral("memberUid"), QStringLiteral("m2"));
    EXPECT_EQ(local.get(QStringLiteral("memberUid")), QStringLiteral("m2"));
    EXPECT_EQ(defaults().string(QStringLiteral("family.memberUid")), QStringLiteral("m2"));
    local.set(QStringLiteral("memberUid"), std::nullopt);
    EXPECT_EQ(local.get(QStringLiteral("memberUid")), std::nullopt);
    EXPECT_FALSE(defaults().contains(QStringLiteral("family.memberUid")));
}

TEST_F(FamilyLocalTest, FirstStartWithoutValuesStillMarksMigrated)
{
    // The marker is needed even with nothing to copy, or the value set below would be migrated by
    // the next instance.
    FamilyLocal local(defaults(), state.get());
    EXPECT_EQ(state->local(QStringLiteral("family.migrated")).value, QStringLiteral("1"));
    defaults().setValue(QStringLiteral("family.selfPersonUid"), QStringLiteral("p"));
    FamilyLocal later(defaults(), state.get());
    EXPECT_EQ(later.get(QStringLiteral("selfPersonUid")), std::nullopt);
}

TEST_F(FamilyLocalTest, WithoutStateTheDefaultsServe)
{
    FamilyLocal local(defaults(), nullptr);
    // Set after construction, so the value has to be read through at call time.
    defaults().setValue(QStringLiteral("family.familyName"), QStringLiteral("王家"));
    EXPECT_EQ(local.get(QStringLiteral("familyName")), QStringLiteral("王家"));
}

TEST_F(FamilyLocalTest, ResetLeavesMigratedAndMarks)
{
    FamilyLocal local(defaults(), state.get());
    for (const QString &name : FamilyLocal::names())
        local.set(name, QStringLiteral("x"));
    // This key shares the "family." prefix, so a reset by prefix instead of by names() would erase
    // it along with the marker.
    state->setLocal(QStringLiteral("family.sync.pendingLeave"), QStringLiteral("keep"));
    local.reset();
    for (const QString &name : FamilyLocal::names()) {
        EXPECT_EQ(local.get(name), std::nullopt) << qPrintable(name);
        EXPECT_FALSE(defaults().contains(QStringLiteral("family.") + name)) << qPrintable(name);
    }
    EXPECT_EQ(state->local(QStringLiteral("family.migrated")).value, QStringLiteral("1"));
    EXPECT_EQ(state->local(QStringLiteral("family.sync.pendingLeave")).value, QStringLiteral("keep"));
}

TEST_F(FamilyLocalTest, PendingRotateAtReadsOnlyWholeInt64)
{
    FamilyLocal local(defaults(), state.get());
    // One wrong character rejects the whole text, so "12a" is not read as 12. 9223372036854775807
    // is the largest value; one more gives nothing instead of wrapping or being clamped.
    const struct
    {
        QString text;
        std::optional<qint64> expected;
    } cases[] = {
        {QStringLiteral("1734250000123"), 1734250000123},
        {QStringLiteral("+42"), 42},
        {QStringLiteral("-7"), -7},
        {QStringLiteral("9223372036854775807"), std::numeric_limits<qint64>::max()},
        {QStringLiteral("9223372036854775808"), std::nullopt},
        {QString(), std::nullopt},
        {QStringLiteral("+"), std::nullopt},
        {QStringLiteral("12a"), std::nullopt},
        {QStringLiteral(" 12"), std::nullopt},
        {QStringLiteral("1.5"), std::nullopt},
        {QStringLiteral("١٢"), std::nullopt}, // digits of another script
    };
    for (const auto &c : cases) {
        local.set(QStringLiteral("pendingRotateAt"), c.text);
        EXPECT_EQ(local.pendingRotateAt(), c.expected) << qPrintable(c.text);
    }
    local.set(QStringLiteral("pendingRotateAt"), std::nullopt);
    EXPECT_EQ(local.pendingRotateAt(), std::nullopt);
}

TEST_F(FamilyLocalTest, StringSetsEncodeSortedAndReadOnlyArraysOfStrings)
{
    EXPECT_EQ(FamilyLocal::encodeStringSet({}), QStringLiteral("[]"));
    EXPECT_EQ(FamilyLocal::encodeStringSet({QStringLiteral("b"), QStringLiteral("a")}), QStringLiteral("[\"a\",\"b\"]"));
    // Scalar order, not UTF-16 order: U+FF21 before U+1F600.
    EXPECT_EQ(FamilyLocal::encodeStringSet({QStringLiteral("😀"), QStringLiteral("Ａ")}),
              QStringLiteral("[\"Ａ\",\"😀\"]"));

    // Decoding is all or nothing: the 1 in ["x",1] empties the set, and "x" is not salvaged.
    const struct
    {
        std::optional<QString> text;
        QSet<QString> expected;
    } cases[] = {
        {QStringLiteral("[\"x\",\"y\"]"), {QStringLiteral("x"), QStringLiteral("y")}},
        {std::nullopt, {}},
        {QStringLiteral(""), {}},
        {QStringLiteral("{\"a\":1}"), {}},
        {QStringLiteral("[\"x\",1]"), {}},
        {QStringLiteral("\"x\""), {}},
        {QStringLiteral("[\"x\""), {}},
    };
    for (const auto &c : cases)
        EXPECT_EQ(FamilyLocal::decodeStringSet(c.text), c.expected) << qPrintable(c.text.value_or("(none)"));

    // A very large list reads whole.
    QSet<QString> many;
    for (int i = 0; i < 20000; ++i)
        many.insert(QStringLiteral("uid-%1").arg(i));
    EXPECT_EQ(FamilyLocal::decodeStringSet(FamilyLocal::encodeStringSet(many)), many);
}

TEST_F(FamilyLocalTest, MarkPeopleSeenAddsToTheSet)
{
    FamilyLocal local(defaults(), state.get());
    // Unreadable text counts as an empty set, so the first call replaces it with ["b"]. The second
    // adds "a", and its duplicate "b" changes nothing.
    local.set(QStringLiteral("seenPeople"), QStringLiteral("not json"));
    local.markPeopleSeen({QStringLiteral("b")});
    local.markPeopleSeen({QStringLiteral("a"), QStringLiteral("b")});
    EXPECT_EQ(local.get(QStringLiteral("seenPeople")), QStringLiteral("[\"a\",\"b\"]"));
}

} // namespace
