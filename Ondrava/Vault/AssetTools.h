#pragma once

#include "AssetGraph.h"
#include "AssetRepository.h"
#include "ChatCard.h"
#include "Tool.h"

#include <functional>
#include <optional>

// The texts the vault tools answer with (always Chinese, whatever the interface language)
// and the account card. None ever holds the value of a secret field.
namespace AssetToolTexts {

QString kindLabel(AssetKind kind);
QString relationLabel(AssetRelationType type);
QString relationRoleLabel(AssetRelationType type);
QString strengthLabel(const QString &strengthClass);
// Shortest text that reads back to the same double, "12.0" for whole values.
QString numberText(double value);
QString formatQuotaDate(qint64 ms);

QString accountLine(const Asset &asset, const QHash<qint64, QList<AssetRelation>> &incoming);
QString accountDetail(const Asset &asset, const AssetGraph &graph);
std::optional<QString> relationLine(const AssetRelation &relation, const QHash<qint64, Asset> &byId);
QString securityReportText(const QList<Asset> &assets, const QList<AssetRelation> &relations, qint64 nowMs);
ChatCard accountCard(const Asset &asset, const AssetGraph &graph);

} // namespace AssetToolTexts

// The assistant's nine tools over the vault. They hold the repository only: they never
// unlock, reveal, seal or write a secret value.
ToolList vaultTools(AssetRepository &repository);
