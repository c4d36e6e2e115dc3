#include "BundleDecision.h"

namespace BundleDecision {

namespace {

// The rows both decisions share; `changedRemotely` and `missingLocally` are where they part.
Action decide(const Inputs &in, Action changedRemotely, Action remoteOnly, Action missingLocally)
{
    if (!in.remote) {
        if (in.local)
            return Action::publish;
        return in.mayCreate ? Action::create : Action::nothing;
    }
    if (in.local) {
        if (*in.local == *in.remote)
            return Action::agree;
        if (in.mayCreate || !in.last)
            return Action::conflict;
        if (*in.last == *in.remote)
            return Action::publish; // this device's secret changed since it agreed
        if (*in.last == *in.local)
            return changedRemotely; // the account's secret changed since this device agreed
        return Action::conflict;
    }
    if (in.mayCreate)
        return in.inFamily ? Action::familyBlock : remoteOnly;
    return missingLocally;
}

} // namespace

Action sealed(const Inputs &in)
{
    // Without keys and not fresh: rejoin, unless this device already left this very secret.
    const bool leftThisSecret = in.remote && in.last && *in.last == *in.remote;
    return decide(in, Action::join, Action::join, leftThisSecret ? Action::nothing : Action::join);
}

Action fingerprint(const Inputs &in)
{
    return decide(in, Action::nothing, Action::requestLink, Action::nothing);
}

} // namespace BundleDecision
