#pragma once

#include <QString>

#include <optional>

// What an account check does with the account's bundle, from the two secrets' fingerprints
// and the one this device last agreed with the account.
namespace BundleDecision {

enum class Action { nothing, publish, create, agree, conflict, join, familyBlock, requestLink };

struct Inputs
{
    std::optional<QString> remote;
    std::optional<QString> local;
    bool mayCreate = false;
    std::optional<QString> last;
    bool inFamily = false;
};

// A password account: the bundle holds the secret sealed under the password's wrap key.
Action sealed(const Inputs &in);
// An account without a password: the bundle holds only the secret's fingerprint.
Action fingerprint(const Inputs &in);

} // namespace BundleDecision
