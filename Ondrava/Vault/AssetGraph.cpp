/*
 * Indexes a library's relations by asset id, then answers what falls with an asset, which assets
 * depend on each other and which ones raise security findings. A relation reads as fromId
 * depending on toId, except an alias, which ties two assets together without direction. The
 * constructor fills the hashes and the const queries only read them. Security findings are
 * gathered by one pass as pointers, which are then either copied into a report or merely counted,
 * so the assets and the graph must outlive that pass.
 */
#include "AssetGraph.h"

#include <algorithm>
#include <map>

// Keeps the first asset when an id repeats. Relations are indexed even if an end has no asset, so
// queries that hand out assets look each id up in byId.
AssetGraph::AssetGraph(const QList<Asset> &assets, const QList<AssetRelation> &relations)
{
    byId.reserve(assets.size());
    for (const Asset &asset : assets) {
        if (!byId.contains(asset.id))
            byId.insert(asset.id, asset);
    }
    for (const AssetRelation &r : relations) {
        total[r.fromId] += 1;
        total[r.toId] += 1;
        // An alias is filed under both ends so that it can be followed from either side; keeping
        // it out of outgoing and incoming stops it counting as a dependency.
        if (r.type == AssetRelationType::alias) {
            aliasLinks[r.fromId] << r;
            aliasLinks[r.toId] << r;
        } else {
            outgoing[r.fromId] << r;
            incoming[r.toId] << r;
        }
    }
}

// Follows aliases transitively and includes the id itself: with aliases 1-2 and 2-3, the group of
// 1 is {1, 2, 3}.
QSet<qint64> AssetGraph::aliasGroup(qint64 id) const
{
    QSet<qint64> seen{id};
    QList<qint64> stack{id};
    while (!stack.isEmpty()) {
        const qint64 x = stack.takeLast();
        for (const AssetRelation &r : aliasLinks.value(x)) {
            const qint64 other = r.fromId == x ? r.toId : r.fromId;
            if (!seen.contains(other)) {
                seen.insert(other);
                stack << other;
            }
        }
    }
    return seen;
}

namespace {

// Walks what would fall with `id` in the order `impact` lists it; `found` returning true stops
// the walk.
template<typename Found>
void walkImpact(const AssetGraph &graph, qint64 id, Found found)
{
    QSet<qint64> visited{id};
    QList<qint64> queue{id};
    bool stop = false;
    const auto reach = [&](qint64 other) {
        visited.insert(other);
        queue << other;
        stop = found(other);
    };
    const auto addGroup = [&](qint64 member) {
        const QSet<qint64> members = graph.aliasGroup(member);
        QList<qint64> group(members.begin(), members.end());
        // QSet iterates in no defined order; sorting by id keeps the listing repeatable.
        std::sort(group.begin(), group.end());
        for (const qint64 other : group) {
            if (!stop && !visited.contains(other))
                reach(other);
        }
    };
    addGroup(id);
    // Breadth first, each dependent followed by its aliases. If 2 depends on 1, 3 is an alias of 2
    // and 4 depends on 3, a walk from 1 reaches 2, 3, then 4.
    for (qsizetype head = 0; head < queue.size() && !stop; ++head) {
        const QList<AssetRelation> dependents = graph.incoming.value(queue.at(head));
        for (const AssetRelation &r : dependents) {
            if (stop)
                return;
            if (visited.contains(r.fromId))
                continue;
            reach(r.fromId);
            if (!stop)
                addGroup(r.fromId);
        }
    }
}

} // namespace

QList<Asset> AssetGraph::impact(qint64 id) const
{
    QList<Asset> out;
    walkImpact(*this, id, [&](qint64 x) {
        const auto it = byId.constFind(x);
        // An id without an asset is left out, but the walk still continues through it.
        if (it != byId.constEnd())
            out << *it;
        return false;
    });
    return out;
}

bool AssetGraph::hasImpact(qint64 id) const
{
    bool any = false;
    // The assigned value is also the stop signal, so no later id can overwrite a hit.
    walkImpact(*this, id, [&](qint64 x) { return any = byId.contains(x); });
    return any;
}

// The pointers lead into byId and hold only while that hash is unchanged.
QList<const Asset *> AssetGraph::mutualPartnerRefs(qint64 id) const
{
    QSet<qint64> targets, sources;
    for (const AssetRelation &r : outgoing.value(id))
        targets.insert(r.toId);
    for (const AssetRelation &r : incoming.value(id))
        sources.insert(r.fromId);
    QList<const Asset *> out;
    for (const qint64 x : targets) {
        const auto it = byId.constFind(x);
        if (sources.contains(x) && it != byId.constEnd())
            out << &*it;
    }
    std::sort(out.begin(), out.end(), [](const Asset *a, const Asset *b) {
        return a->title != b->title ? a->title < b->title : a->id < b->id;
    });
    return out;
}

QList<Asset> AssetGraph::mutualPartners(qint64 id) const
{
    QList<Asset> out;
    for (const Asset *asset : mutualPartnerRefs(id))
        out << *asset;
    return out;
}

namespace AssetSecurity {

namespace {

// The findings as places in the library and the graph, so that a count copies no asset.
struct Findings
{
    // Pointers here lead into the asset list, except the second of a mutual pair, which leads into
    // the graph's byId.
    QList<const Asset *> weak;
    QList<QList<const Asset *>> reused;
    QList<const Asset *> criticalWithout2fa;
    QList<std::pair<const Asset *, const Asset *>> mutual;
    QList<const Asset *> stale;
    int unknown = 0;
};

Findings find(const QList<Asset> &assets, const AssetGraph &graph, qint64 nowMs)
{
    Findings out;
    QSet<qint64> weakSeen, staleSeen;
    std::map<QString, QList<const Asset *>> byFingerprint;
    for (const Asset &asset : assets) {
        for (const AssetField &field : asset.fields) {
            if (field.type != AssetFieldType::password || !field.hasValue)
                continue;
            if (field.strength && (*field.strength == QLatin1String("weak") || *field.strength == QLatin1String("fair"))
                && !weakSeen.contains(asset.id)) {
                weakSeen.insert(asset.id);
                out.weak << &asset;
            }
            if (field.fingerprint) {
                QList<const Asset *> &group = byFingerprint[*field.fingerprint];
                // An asset repeating a password in its own fields joins the group once, so alone
                // it is no reuse.
                if (std::none_of(group.begin(), group.end(), [&](const Asset *a) { return a->id == asset.id; }))
                    group << &asset;
            }
            // Strictly older than the limit; a field without a change time is never stale.
            if (field.changedAt && nowMs - *field.changedAt > staleAfterMs && !staleSeen.contains(asset.id)) {
                staleSeen.insert(asset.id);
                out.stale << &asset;
            }
            // Counts fields, not assets: two unrated passwords in one asset add 2.
            if (!field.strength)
                ++out.unknown;
        }
    }
    for (const auto &[fingerprint, group] : byFingerprint) {
        if (group.size() >= 2)
            out.reused << group;
    }
    QSet<std::pair<qint64, qint64>> pairs;
    for (const Asset &asset : assets) {
        const bool hasTotp = std::any_of(asset.fields.begin(), asset.fields.end(), [](const AssetField &f) {
            return f.type == AssetFieldType::totp && f.hasValue;
        });
        if (!hasTotp && graph.hasImpact(asset.id))
            out.criticalWithout2fa << &asset;
        for (const Asset *partner : graph.mutualPartnerRefs(asset.id)) {
            // A pair is met from both sides; ordering the ids makes 7 and 3 the same key as 3 and
            // 7.
            const auto key = std::minmax(asset.id, partner->id);
            if (!pairs.contains(key)) {
                pairs.insert(key);
                out.mutual.append(std::make_pair(&asset, partner));
            }
        }
    }
    return out;
}

QList<Asset> copies(const QList<const Asset *> &refs)
{
    QList<Asset> out;
    out.reserve(refs.size());
    for (const Asset *asset : refs)
        out << *asset;
    return out;
}

} // namespace

Report report(const QList<Asset> &assets, const QList<AssetRelation> &relations, qint64 nowMs)
{
    return reportFromGraph(assets, AssetGraph(assets, relations), nowMs);
}

Report reportFromGraph(const QList<Asset> &assets, const AssetGraph &graph, qint64 nowMs)
{
    const Findings found = find(assets, graph, nowMs);
    Report out;
    out.weak = copies(found.weak);
    for (const auto &group : found.reused)
        out.reused << copies(group);
    out.criticalWithout2fa = copies(found.criticalWithout2fa);
    for (const auto &[a, b] : found.mutual)
        out.mutual.append(std::make_pair(*a, *b));
    out.stale = copies(found.stale);
    out.unknown = found.unknown;
    return out;
}

int issueCount(const QList<Asset> &assets, const AssetGraph &graph, qint64 nowMs)
{
    const Findings found = find(assets, graph, nowMs);
    // A reused group counts as one issue whatever its size, and unknown is left out. The sum must
    // match Report::issueCount.
    return int(found.weak.size() + found.reused.size() + found.criticalWithout2fa.size() + found.mutual.size()
               + found.stale.size());
}

} // namespace AssetSecurity
