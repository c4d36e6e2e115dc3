#include "AssetDetailModel.h"

#include "AssetGraph.h"
#include "AssetRepository.h"
#include "AssetTools.h"
#include "DataStore.h"
#include "SecretFieldList.h"
#include "JSON.h"
#include "ShellDates.h"
#include "VaultPrompt.h"

#include <cmath>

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
        const auto report = AssetSecurity::reportFromGraph(library.assets, graph, QDateTime::currentMSecsSinceEpoch());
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

QStringList AssetDetailModel::relationTypeLabels() const
{
    QStringList out;
    for (AssetRelationType type : AssetRelationTypes::all())
        out << AssetRelationTypes::label(type);
    return out;
}

QVariantList AssetDetailModel::relationCandidates(const QString &query) const
{
    const QString q = query.trimmed().toLower();
    QVariantList out;
    for (const Asset &asset : m_services.assets->library().assets) {
        if (asset.id == m_id)
            continue;
        const bool hit = q.isEmpty() || asset.displayName().toLower().contains(q) || asset.title.toLower().contains(q)
                         || asset.login().toLower().contains(q)
                         || std::any_of(asset.tags.begin(), asset.tags.end(), [&](const QString &t) { return t.toLower().contains(q); });
        if (hit)
            out << QVariantMap{{QStringLiteral("assetId"), asset.id},
                               {QStringLiteral("title"), asset.displayName()},
                               {QStringLiteral("login"), asset.login()}};
    }
    return out;
}

bool AssetDetailModel::addRelation(qint64 targetId, int type, const QString &note)
{
    if (type < 0 || type >= AssetRelationTypes::all().size() || targetId == m_id)
        return false;
    switch (m_services.assets->addRelation(m_id, targetId, AssetRelationType(type), note.trimmed())) {
    case AssetRepository::Added::exists:
        m_services.say(tr("该关系已存在"));
        return true;
    case AssetRepository::Added::failed:
        m_services.say(tr("操作失败"));
        return false;
    case AssetRepository::Added::added:
        break;
    }
    if (m_services.changed)
        m_services.changed();
    return true;
}

QString AssetDetailModel::quotaNumberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value)) {
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        const qint64 whole = ShellDates::checkedInteger<qint64>(value, none);
        if (whole != none || value == double(none))
            return QString::number(whole);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> AssetDetailModel::quotaNumber(const QString &text)
{
    const auto value = parseFloatText(text);
    if (!value || !std::isfinite(*value) || text.trimmed() != text)
        return std::nullopt;
    return value;
}

static QString dayText(const std::optional<qint64> &ms)
{
    return ms ? QDateTime::fromMSecsSinceEpoch(*ms).toLocalTime().date().toString(QStringLiteral("yyyy-MM-dd")) : QString();
}

static std::optional<qint64> dayMillis(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

QVariantMap AssetDetailModel::quotaForm() const
{
    const AssetQuota q = m_asset && m_asset->quota ? *m_asset->quota : AssetQuota{};
    return {{QStringLiteral("hasQuota"), m_asset && m_asset->quota.has_value()},
            {QStringLiteral("plan"), q.plan},
            {QStringLiteral("cost"), q.monthlyCost},
            {QStringLiteral("used"), q.used ? quotaNumberText(*q.used) : QString()},
            {QStringLiteral("limit"), q.limit ? quotaNumberText(*q.limit) : QString()},
            {QStringLiteral("unit"), q.unit},
            {QStringLiteral("reset"), dayText(q.resetAt)},
            {QStringLiteral("renew"), dayText(q.renewAt)}};
}

bool AssetDetailModel::saveQuota(const QVariantMap &form)
{
    if (!m_asset)
        return false;
    const auto trimmed = [&](const char *key) { return form.value(QLatin1String(key)).toString().trimmed(); };
    AssetQuota q;
    q.plan = trimmed("plan");
    q.used = quotaNumber(form.value(QStringLiteral("used")).toString());
    q.limit = quotaNumber(form.value(QStringLiteral("limit")).toString());
    q.unit = trimmed("unit");
    q.resetAt = dayMillis(form.value(QStringLiteral("reset")).toString());
    q.renewAt = dayMillis(form.value(QStringLiteral("renew")).toString());
    q.monthlyCost = trimmed("cost");
    q.source = m_asset->quota ? m_asset->quota->source : QStringLiteral("manual");
    q.updatedAt = QDateTime::currentMSecsSinceEpoch();
    if (!m_services.assets->setQuota(m_id, q)) {
        m_services.say(tr("操作失败"));
        return false;
    }
    if (m_services.changed)
        m_services.changed();
    return true;
}

bool AssetDetailModel::clearQuota()
{
    if (!m_services.assets->setQuota(m_id, std::nullopt)) {
        m_services.say(tr("操作失败"));
        return false;
    }
    if (m_services.changed)
        m_services.changed();
    return true;
}
