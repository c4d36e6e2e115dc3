#include "AssetDetailModel.h"

#include "AssetGraph.h"
#include "AssetRepository.h"
#include "AssetTools.h"
#include "DataStore.h"
#include "SecretFieldList.h"
#include "VaultPrompt.h"

#include <QDateTime>

AssetDetailModel::AssetDetailModel(VaultServices services, qint64 assetId, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_id(assetId)
    , m_prompt(new VaultPrompt(this))
    , m_fields(new SecretFieldList(m_services, m_prompt, this))
{
    connect(m_services.store, &DataStore::didSave, this, &AssetDetailModel::reload);
    reload();
}

void AssetDetailModel::reload()
{
    const AssetLibrary library = m_services.assets->library();
    const Asset *asset = library.asset(m_id);
    m_asset = asset ? std::optional<Asset>(*asset) : std::nullopt;
    m_relations.clear();
    m_warnings.clear();
    m_impact.clear();
    if (asset) {
        const AssetGraph graph(library.assets, library.relations);
        auto entry = [](const AssetRelation &r, const Asset &other, const QString &label) {
            return QVariantMap{{QStringLiteral("relationId"), r.id},
                               {QStringLiteral("otherId"), other.id},
                               {QStringLiteral("other"), other.displayName()},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("color"), AssetRelationTypes::color(r.type)},
                               {QStringLiteral("note"), r.note}};
        };
        for (const AssetRelation &r : graph.outgoing.value(m_id)) {
            if (graph.byId.contains(r.toId))
                m_relations << entry(r, graph.byId.value(r.toId), AssetRelationTypes::label(r.type));
        }
        for (const AssetRelation &r : graph.incoming.value(m_id)) {
            if (graph.byId.contains(r.fromId))
                m_relations << entry(r, graph.byId.value(r.fromId), AssetRelationTypes::reverseLabel(r.type));
        }
        for (const AssetRelation &r : graph.aliasLinks.value(m_id)) {
            const qint64 other = r.fromId == m_id ? r.toId : r.fromId;
            if (graph.byId.contains(other))
                m_relations << entry(r, graph.byId.value(other), AssetRelationTypes::label(r.type));
        }
        QStringList impact;
        for (const Asset &a : graph.impact(m_id))
            impact << a.displayName();
        if (!impact.isEmpty())
            m_impact = tr("若失守会影响：%1").arg(impact.join(QStringLiteral("、")));
        const auto report = AssetSecurity::report(library.assets, library.relations, QDateTime::currentMSecsSinceEpoch());
        auto listed = [this](const QList<Asset> &assets) {
            return std::any_of(assets.begin(), assets.end(), [this](const Asset &a) { return a.id == m_id; });
        };
        if (listed(report.weak))
            m_warnings << tr("密码强度较弱");
        for (const auto &group : report.reused) {
            if (listed(group))
                m_warnings << tr("与其他账号使用相同密码");
        }
        if (listed(report.criticalWithout2fa))
            m_warnings << tr("被其他账号依赖，但没有记录 2FA");
        if (listed(report.stale))
            m_warnings << tr("一年以上没改过密码");
        for (const auto &[a, b] : report.mutual) {
            if (a.id == m_id || b.id == m_id)
                m_warnings << tr("与「%1」互相依赖").arg(a.id == m_id ? b.displayName() : a.displayName());
        }
        m_fields->setFields(m_services.assets->fields(m_id));
    } else {
        m_fields->setFields({});
    }
    emit changed();
}

QString AssetDetailModel::title() const
{
    return m_asset ? m_asset->displayName() : QString();
}

QString AssetDetailModel::kindLabel() const
{
    return m_asset ? AssetKinds::label(m_asset->kind) : QString();
}

QColor AssetDetailModel::tint() const
{
    return m_asset ? m_asset->color() : QColor();
}

QString AssetDetailModel::letter() const
{
    return title().left(1).toUpper();
}

QString AssetDetailModel::quotaText() const
{
    if (!m_asset || !m_asset->quota)
        return {};
    const AssetQuota &q = *m_asset->quota;
    QStringList parts;
    if (!q.plan.isEmpty())
        parts << q.plan;
    if (q.used && q.limit)
        parts << AssetToolTexts::numberText(*q.used) + QStringLiteral(" / ") + AssetToolTexts::numberText(*q.limit)
                     + (q.unit.isEmpty() ? QString() : QLatin1Char(' ') + q.unit);
    if (const auto p = q.percent())
        parts << QStringLiteral("%1%").arg(*p);
    if (!q.monthlyCost.isEmpty())
        parts << q.monthlyCost;
    return parts.join(QStringLiteral(" · "));
}

void AssetDetailModel::toggleFavorite()
{
    if (!m_services.assets->toggleFavorite(m_id))
        m_services.say(tr("操作失败"));
    else if (m_services.changed)
        m_services.changed();
}

bool AssetDetailModel::deleteAsset()
{
    if (!m_services.assets->deleteAsset(m_id)) {
        m_services.say(tr("操作失败"));
        return false;
    }
    if (m_services.changed)
        m_services.changed();
    return true;
}

void AssetDetailModel::removeRelation(qint64 relationId)
{
    if (!m_services.assets->removeRelation(relationId))
        m_services.say(tr("操作失败"));
    else if (m_services.changed)
        m_services.changed();
}
