#pragma once

#include "AssetModels.h"

#include <QHash>
#include <QList>
#include <QSet>

// The dependency index of a library: who depends on whom, what falls with an asset, which
// assets depend on each other. Built afresh by every user; nothing is cached.
struct AssetGraph
{
    QHash<qint64, Asset> byId;
    QHash<qint64, QList<AssetRelation>> outgoing;
    QHash<qint64, QList<AssetRelation>> incoming;
    QHash<qint64, QList<AssetRelation>> aliasLinks;
    QHash<qint64, int> total;

    AssetGraph() = default;
    AssetGraph(const QList<Asset> &assets, const QList<AssetRelation> &relations);

    QSet<qint64> aliasGroup(qint64 id) const;
    // Assets exposed when this one falls, nearest first; never the asset itself.
    QList<Asset> impact(qint64 id) const;
    // Whether `impact` is not empty, stopping at the first asset found.
    bool hasImpact(qint64 id) const;
    QList<Asset> mutualPartners(qint64 id) const;
    // The same, as places in `byId`.
    QList<const Asset *> mutualPartnerRefs(qint64 id) const;
};

namespace AssetSecurity {

inline constexpr qint64 staleAfterMs = 31'536'000'000;

struct Report
{
    QList<Asset> weak;
    QList<QList<Asset>> reused;
    QList<Asset> criticalWithout2fa;
    QList<std::pair<Asset, Asset>> mutual;
    QList<Asset> stale;
    int unknown = 0;

    int issueCount() const
    {
        return int(weak.size() + reused.size() + criticalWithout2fa.size() + mutual.size() + stale.size());
    }
};

Report report(const QList<Asset> &assets, const QList<AssetRelation> &relations, qint64 nowMs);
// With the graph of the same assets and relations already built.
Report reportFromGraph(const QList<Asset> &assets, const AssetGraph &graph, qint64 nowMs);
// `report(...).issueCount()` without copying the assets it names.
int issueCount(const QList<Asset> &assets, const AssetGraph &graph, qint64 nowMs);

} // namespace AssetSecurity
