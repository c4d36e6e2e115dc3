/*
 * Runs sixteen combinations of inputs through both BundleDecision::sealed and
 * BundleDecision::fingerprint and compares each result with a table. The two expected columns
 * differ only where sealed gives join: fingerprint then gives nothing, or requestLink when
 * mayCreate is set.
 */
#include "BundleDecision.h"

#include <gtest/gtest.h>

namespace {

using BundleDecision::Action;

struct Row
{
    const char *remote;
    const char *local;
    bool mayCreate;
    // Tells which side moved when remote is R and local is L. With mayCreate false, last R gives
    // publish, as only this device changed; last L gives join, or nothing by fingerprint, as only
    // the account did; X or null gives conflict.
    const char *last;
    bool inFamily;
    Action sealed;
    Action fingerprint;
};

// A null pointer becomes an absent value, which is not the same input as an empty string.
std::optional<QString> fp(const char *text)
{
    return text ? std::optional<QString>(QString::fromLatin1(text)) : std::nullopt;
}

} // namespace

TEST(BundleDecisionTest, EveryRowOfBothDecisions)
{
    // "R" is the account's secret, "L" this device's, "X" a third one.
    const Row rows[] = {
        {nullptr, "L", false, nullptr, false, Action::publish, Action::publish},
        {nullptr, "L", true, "X", false, Action::publish, Action::publish},
        {nullptr, nullptr, true, nullptr, false, Action::create, Action::create},
        {nullptr, nullptr, false, "R", false, Action::nothing, Action::nothing},
        {"R", "R", true, nullptr, false, Action::agree, Action::agree},
        {"R", "R", false, "X", true, Action::agree, Action::agree},
        {"R", "L", true, "R", false, Action::conflict, Action::conflict},
        {"R", "L", false, nullptr, false, Action::conflict, Action::conflict},
        {"R", "L", false, "R", false, Action::publish, Action::publish},
        {"R", "L", false, "L", false, Action::join, Action::nothing},
        {"R", "L", false, "X", false, Action::conflict, Action::conflict},
        {"R", nullptr, true, nullptr, true, Action::familyBlock, Action::familyBlock},
        {"R", nullptr, true, "R", false, Action::join, Action::requestLink},
        {"R", nullptr, false, nullptr, false, Action::join, Action::nothing},
        {"R", nullptr, false, "R", false, Action::nothing, Action::nothing},
        {"R", nullptr, false, "X", true, Action::join, Action::nothing},
    };
    int index = 0;
    for (const Row &row : rows) {
        const BundleDecision::Inputs in{fp(row.remote), fp(row.local), row.mayCreate, fp(row.last), row.inFamily};
        EXPECT_EQ(BundleDecision::sealed(in), row.sealed) << "row " << index;
        EXPECT_EQ(BundleDecision::fingerprint(in), row.fingerprint) << "row " << index;
        ++index;
    }
}
