/*
 * Presents one stored asset to QML as texts, colours, relation groups and quota figures, and
 * passes edits on to the asset service. reload() reads the library, copies the asset, works out
 * its relations and emits changed; the getters answer from that copy. The editing methods leave
 * this state alone: they write through m_services.assets, and the hook on store saves brings the
 * result back through reload(). Quota figures and days travel as text between the sheet and the
 * stored optionals, out through quotaForm() and back through saveQuota().
 */
#include "AssetDetailModel.h"

#include "AppLanguage.h"
#include "AssetGraph.h"
#include "AssetService.h"
#include "HorizontalSpace.h"
#include "AssetRepository.h"
#include "AssetTools.h"
#include "DataStore.h"
#include "SecretFieldList.h"
#include "JSON.h"
#include "CheckedInteger.h"
#include "VaultPrompt.h"

#include <algorithm>
#include <cmath>

#include <QDateTime>

// m_prompt is declared before m_fields, so it already exists when SecretFieldList takes it. The
// direct reload() fills the model at once instead of waiting for the first save.
AssetDetailModel::AssetDetailModel(VaultDeps services, qint64 assetId, QObject *parent)
    : QObject(parent)
    , m_services(std::move(services))
    , m_id(assetId)
    , m_prompt(new VaultPrompt(this))
    , m_fields(new SecretFieldList(m_services, m_prompt, this))
{
    m_services.store->onSavesOf(AssetRepository::libraryModels(), this, [this] { reload(); });
    reload();
}

void AssetDetailModel::reload()
{
    const AssetLibrary library = m_services.assets->library();
    const Asset *asset = library.asset(m_id);
    // The library is local to this method, so the model keeps its own copy of the asset for the
    // getters to read later.
    m_asset = asset ? std::optional<Asset>(*asset) : std::nullopt;
    m_relationGroups.clear();
    m_anyRelation = false;
    m_impact.clear();
    m_mutual.clear();
    if (asset) {
        const AssetGraph graph(library.assets, library.relations);
        // Builds one relation row as seen from this asset: the texts and colours are those of the
        // other end, and the caller picks the label because it depends on the direction.
        auto row = [](const AssetRelation &r, const Asset &other, const QString &label) {
            QStringList subtitle;
            if (const QString login = other.login(); !login.isEmpty())
                subtitle << login;
            if (!r.note.isEmpty())
                subtitle << r.note;
            return QVariantMap{{QStringLiteral("relationId"), r.id},
                               {QStringLiteral("otherId"), other.id},
                               {QStringLiteral("title"), other.title},
                               {QStringLiteral("subtitle"), subtitle.join(QStringLiteral(" \u00b7 "))},
                               {QStringLiteral("label"), label},
                               {QStringLiteral("color"), AssetRelationTypes::color(r.type)},
                               {QStringLiteral("tileText"), other.displayName()},
                               {QStringLiteral("serviceId"), other.serviceId.value_or(QString())},
                               {QStringLiteral("tint"), other.color()}};
        };
        // An empty group is left out, so the view gets no heading without rows.
        const auto group = [this](const QString &title, const QVariantList &rows) {
            if (!rows.isEmpty())
                m_relationGroups << QVariantMap{{QStringLiteral("title"), title}, {QStringLiteral("rows"), rows}};
        };
        QVariantList aliases, dependsOn, dependents;
        for (const AssetRelation &r : graph.aliasLinks.value(m_id)) {
            // An alias link counts for both its ends, so the other address is whichever end is not
            // this asset: for a link from 7 to 9 seen from 9, it is 7.
            const qint64 other = r.fromId == m_id ? r.toId : r.fromId;
            if (graph.byId.contains(other))
                aliases << row(r, graph.byId.value(other), tr("别名"));
        }
        for (const AssetRelation &r : graph.outgoing.value(m_id)) {
            if (graph.byId.contains(r.toId))
                dependsOn << row(r, graph.byId.value(r.toId), AssetRelationTypes::label(r.type));
        }
        for (const AssetRelation &r : graph.incoming.value(m_id)) {
            if (graph.byId.contains(r.fromId))
                dependents << row(r, graph.byId.value(r.fromId), AssetRelationTypes::reverseLabel(r.type));
        }
        // Counted from the links, not from the rows above. If the only link leads to an asset that
        // byId lacks, no group appears, yet hasRelations() is true.
        m_anyRelation = !graph.aliasLinks.value(m_id).isEmpty() || !graph.outgoing.value(m_id).isEmpty()
                        || !graph.incoming.value(m_id).isEmpty();
        group(tr("同一邮箱的其他地址"), aliases);
        group(tr("此账号依赖"), dependsOn);
        group(tr("依赖此账号"), dependents);
        const auto chip = [](const Asset &a) {
            return QVariantMap{{QStringLiteral("assetId"), a.id}, {QStringLiteral("title"), a.title}};
        };
        for (const Asset &a : graph.impact(m_id))
            m_impact << chip(a);
        for (const Asset &a : graph.mutualPartners(m_id))
            m_mutual << chip(a);
        m_fields->setFields(m_services.assets->fields(m_id));
    } else {
        // When the id is not in the library, the model stays empty with found() false, and the old
        // secret rows must go too.
        m_fields->setFields({});
    }
    // Emitted once, after everything is rebuilt, so that bindings read the asset and its relations
    // from the same state.
    emit changed();
}

QString AssetDetailModel::title() const
{
    if (!m_asset)
        return {};
    return m_asset->title.isEmpty() ? tr("未命名") : m_asset->title;
}

QString AssetDetailModel::kindLabel() const
{
    return m_asset ? AssetKinds::label(m_asset->kind) : QString();
}

QString AssetDetailModel::serviceName() const
{
    const AssetService *service = m_asset ? m_asset->service() : nullptr;
    if (!service)
        return {};
    // Any language other than en shows the Chinese name.
    return currentLanguage() == QLatin1String("en") ? service->en : service->zh;
}

QColor AssetDetailModel::tint() const
{
    return m_asset ? m_asset->color() : QColor();
}

QString AssetDetailModel::serviceId() const
{
    return m_asset ? m_asset->serviceId.value_or(QString()) : QString();
}

QString AssetDetailModel::deleteQuestion() const
{
    return tr("删除「%1」？").arg(m_asset ? m_asset->title : QString());
}

QString AssetDetailModel::askQuestion() const
{
    return tr("帮我看看「%1」这个账号有什么风险，应该怎么做").arg(m_asset ? m_asset->title : QString());
}

QString AssetDetailModel::impactTitle() const
{
    // %n takes the count and lets a translation choose its plural form.
    return tr("失守会影响 %n 个账号", nullptr, int(m_impact.size()));
}

static QString dayText(const std::optional<qint64> &ms)
{
    return ms ? Day::fromLocal(QDateTime::fromMSecsSinceEpoch(*ms)).description() : QString();
}

QVariantMap AssetDetailModel::quota() const
{
    // An AI asset shows the section even without a quota. In that case the map holds only shown
    // and hasQuota, so a reader must expect the other keys to be absent.
    const bool shown = m_asset && (m_asset->kind == AssetKind::ai || m_asset->quota);
    QVariantMap out{{QStringLiteral("shown"), shown}, {QStringLiteral("hasQuota"), m_asset && m_asset->quota.has_value()}};
    if (!m_asset || !m_asset->quota)
        return out;
    const AssetQuota &q = *m_asset->quota;
    out.insert(QStringLiteral("plan"), q.plan.isEmpty() ? tr("未填写计划") : q.plan);
    out.insert(QStringLiteral("cost"), q.monthlyCost.isEmpty() ? QString() : q.monthlyCost + tr(" / 月"));
    // Usage needs both figures and a limit above zero, which also keeps the division defined. With
    // 45 of 50 the fraction is 0.9, which is not above 0.9, so the level is amber; 46 of 50 gives
    // 0.92 and red.
    if (q.used && q.limit && *q.limit > 0) {
        // Overuse reads as a full bar: 60 of 50 gives 1.0, while the usage text still shows 60 /
        // 50.
        const double fraction = std::clamp(*q.used / *q.limit, 0.0, 1.0);
        // Whole figures without a point, any other with one decimal.
        const auto figure = [](double v) {
            // The bound 9.2e18 lies just below the largest qint64; converting a double beyond that
            // range is undefined. 12.0 gives 12, and 12.34 gives 12.3.
            return std::isfinite(v) && v == std::round(v) && std::abs(v) < 9.2e18 ? QString::number(qint64(std::round(v)))
                                                                                   : QString::asprintf("%.1f", v);
        };
        out.insert(QStringLiteral("usage"), figure(*q.used) + QStringLiteral(" / ") + figure(*q.limit)
                                                + QLatin1Char(' ') + q.unit);
        // std::clamp passes a NaN through, as from infinity over infinity. The bar then gets 0,
        // and as both comparisons below fail, the level is green.
        out.insert(QStringLiteral("fraction"), std::isfinite(fraction) ? fraction : 0.0);
        out.insert(QStringLiteral("level"), fraction > 0.9   ? QStringLiteral("red")
                                            : fraction > 0.7 ? QStringLiteral("amber")
                                                             : QStringLiteral("green"));
    }
    if (q.resetAt)
        out.insert(QStringLiteral("reset"), tr("额度重置 ") + dayText(q.resetAt));
    if (q.renewAt)
        out.insert(QStringLiteral("renew"), tr("下次续费 ") + dayText(q.renewAt));
    return out;
}

void AssetDetailModel::toggleFavorite()
{
    if (!m_services.assets->toggleFavorite(m_id))
        m_services.say(tr("操作失败"));
}

bool AssetDetailModel::deleteAsset()
{
    if (!m_services.assets->deleteAsset(m_id)) {
        m_services.say(tr("操作失败"));
        return false;
    }
    return true;
}

void AssetDetailModel::removeRelation(qint64 relationId)
{
    if (!m_services.assets->removeRelation(relationId))
        m_services.say(tr("操作失败"));
}

QStringList AssetDetailModel::relationTypeLabels() const
{
    QStringList out;
    for (AssetRelationType type : AssetRelationTypes::all())
        out << AssetRelationTypes::label(type);
    return out;
}

QList<Asset> AssetDetailModel::candidates(const QList<Asset> &assets, qint64 source, const QString &query,
                                          AssetRelationType type)
{
    QList<Asset> out;
    for (const Asset &asset : assets) {
        if (asset.id == source)
            continue;
        // An empty query matches every asset; otherwise a hit in either the title or the login is
        // enough.
        if (query.isEmpty() || asset.title.contains(query, Qt::CaseInsensitive) || asset.login().contains(query, Qt::CaseInsensitive))
            out << asset;
    }
    const bool mailFirst = type == AssetRelationType::recoveryEmail || type == AssetRelationType::loginEmail
                           || type == AssetRelationType::alias;
    // Plain code-point order of the titles, not the locale's collation.
    std::stable_sort(out.begin(), out.end(), [mailFirst](const Asset &a, const Asset &b) {
        // Decides only pairs in which exactly one is a mailbox; two mailboxes, or two others, fall
        // through to the title.
        if (mailFirst && (a.kind == AssetKind::email) != (b.kind == AssetKind::email))
            return a.kind == AssetKind::email;
        // Comparing the strings directly would order UTF-16 units: U+1F600 begins with the
        // surrogate D83D and would come before U+FF01, while as UCS-4 it comes after.
        return a.title.toUcs4() < b.title.toUcs4();
    });
    // Cut only after sorting, so the 30 kept are the first in order, not the first found.
    if (out.size() > 30)
        out.resize(30);
    return out;
}

QVariantList AssetDetailModel::relationCandidates(const QString &query, int type) const
{
    // An index outside the list falls back to recoveryEmail, so the search still gives results.
    // addRelation() refuses such an index instead.
    const AssetRelationType relationType =
        type >= 0 && type < AssetRelationTypes::all().size() ? AssetRelationTypes::all().at(type) : AssetRelationType::recoveryEmail;
    QVariantList out;
    for (const Asset &asset : candidates(m_services.assets->library().assets, m_id, query, relationType))
        out << QVariantMap{{QStringLiteral("assetId"), asset.id},
                           {QStringLiteral("title"), asset.title},
                           {QStringLiteral("login"), asset.login()},
                           {QStringLiteral("tileText"), asset.displayName()},
                           {QStringLiteral("serviceId"), asset.serviceId.value_or(QString())},
                           {QStringLiteral("tint"), asset.color()}};
    return out;
}

bool AssetDetailModel::addRelation(qint64 targetId, int type, const QString &note)
{
    if (type < 0 || type >= AssetRelationTypes::all().size() || targetId == m_id)
        return false;
    // The index is cast straight to the enum, while relationCandidates() looks it up in all().
    // Both mean the same type only as long as all() lists the types in enum order from 0.
    switch (m_services.assets->addRelation(m_id, targetId, AssetRelationType(type), trimmedHorizontalSpace(note))) {
    // A relation that is already there counts as success, because the wanted state holds; the user
    // is told all the same.
    case AssetRepository::Added::exists:
        m_services.say(tr("该关系已存在"));
        return true;
    case AssetRepository::Added::failed:
        m_services.say(tr("操作失败"));
        return false;
    case AssetRepository::Added::added:
        break;
    }
    return true;
}

QString AssetDetailModel::quotaNumberText(double value)
{
    if (std::isfinite(value) && value == std::trunc(value)) {
        constexpr qint64 none = std::numeric_limits<qint64>::min();
        // none is also the fallback for a value that does not fit, so a result equal to it counts
        // only if the value really is -2^63. 20.0 gives "20"; 1e20 does not fit and goes on to the
        // shortest form, "1e+20".
        const qint64 whole = checkedInteger<qint64>(value, none);
        if (whole != none || value == double(none))
            return QString::number(whole);
    }
    return QString::number(value, 'g', QLocale::FloatingPointShortest);
}

std::optional<double> AssetDetailModel::quotaNumber(const QString &text)
{
    const auto value = parseFloatText(text);
    // Blanks around the figure are refused, not trimmed: "20" gives 20, while "20 " gives none.
    if (!value || !std::isfinite(*value) || text.trimmed() != text)
        return std::nullopt;
    return value;
}

// Local midnight at the start of the typed day. A day that does not exist, such as 30 February,
// gives none, as does any other format.
static std::optional<qint64> dayMillis(const QString &text)
{
    const QDate date = QDate::fromString(text.trimmed(), QStringLiteral("yyyy-MM-dd"));
    if (!date.isValid())
        return std::nullopt;
    return QDateTime(date, QTime(0, 0)).toMSecsSinceEpoch();
}

// An asset without a quota fills the sheet from a default AssetQuota. What is written here comes
// back through saveQuota(): figures must be readable by quotaNumber(), and days by dayMillis(),
// which accepts only yyyy-MM-dd.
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
    // Built anew from the form, so a key the form leaves out loses its old value. A figure or day
    // that cannot be read is stored as none and does not stop the save.
    AssetQuota q;
    q.plan = trimmed("plan");
    q.used = quotaNumber(form.value(QStringLiteral("used")).toString());
    q.limit = quotaNumber(form.value(QStringLiteral("limit")).toString());
    q.unit = trimmed("unit");
    q.resetAt = dayMillis(form.value(QStringLiteral("reset")).toString());
    q.renewAt = dayMillis(form.value(QStringLiteral("renew")).toString());
    q.monthlyCost = trimmed("cost");
    // The form does not carry the source, so it is taken over from the present quota; a first
    // quota typed here counts as manual.
    q.source = m_asset->quota ? m_asset->quota->source : QStringLiteral("manual");
    q.updatedAt = QDateTime::currentMSecsSinceEpoch();
    if (!m_services.assets->setQuota(m_id, q)) {
        m_services.say(tr("操作失败"));
        return false;
    }
    return true;
}

bool AssetDetailModel::clearQuota()
{
    // Passes no quota at all, because an AssetQuota with blank values would still make hasQuota
    // true.
    if (!m_services.assets->setQuota(m_id, std::nullopt)) {
        m_services.say(tr("操作失败"));
        return false;
    }
    return true;
}
