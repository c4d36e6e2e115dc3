/*
 * Matches the addresses in an account's username and email fields against the library's email
 * assets and proposes links to the mailboxes found. Addresses are compared in the trimmed,
 * lower-case form that normalized gives, and an email asset stands for the first address among its
 * fields. The suggestions function drives the rest: it passes over assets already linked or
 * refused, rates the others with matchStrength and picks the relation type from the field's label.
 * Refusals sit in the asset's JSON text under noLinkTo, read by refusedTargets and rewritten by
 * addingRefusals.
 */
#include "EmailLinkDetector.h"

#include "AssetSecrets.h"
#include "TextCut.h"

#include <nlohmann/json.hpp>

#include <QHash>

#include <algorithm>

namespace {

// Each provider's public consumer mail domains; a pattern ending in "." is a brand under any
// top-level domain.
const QHash<QString, QStringList> &providerDomains()
{
    static const QHash<QString, QStringList> table = {
        {QStringLiteral("outlook"), {"outlook.", "hotmail.", "live.", "msn.com", "windowslive.com"}},
        {QStringLiteral("google"), {"gmail.com", "googlemail.com"}},
        {QStringLiteral("icloud"), {"icloud.com", "me.com", "mac.com"}},
        {QStringLiteral("proton"), {"protonmail.", "proton.me", "pm.me"}},
        {QStringLiteral("qqmail"), {"qq.com", "foxmail.com"}},
    };
    return table;
}

// The dot stays part of the prefix, so "live." takes live.com and live.co.uk but not livemail.com;
// a pattern without a final dot must equal the whole domain.
bool patternMatches(const QString &pattern, const QString &domain)
{
    return pattern.endsWith(QLatin1Char('.')) ? domain.startsWith(pattern) : domain == pattern;
}

// Expects the normalized address. The length test drops stubs: "a@b" has three characters and
// fails, "a@bc" passes.
bool isEmailBearing(const AssetField &field, const QString &address)
{
    return (field.type == AssetFieldType::username || field.type == AssetFieldType::email)
           && address.contains(QLatin1Char('@')) && characterCount(address) > 3;
}

} // namespace

namespace EmailLinkDetector {

QString normalized(const QString &value)
{
    return value.trimmed().toLower();
}

QList<EmailField> emailFields(const Asset &asset)
{
    QList<EmailField> out;
    for (const AssetField &field : asset.fields) {
        const QString address = normalized(field.value);
        if (isEmailBearing(field, address))
            out.append({field, address});
    }
    return out;
}

QList<Mailbox> mailboxes(const QList<Asset> &assets, std::optional<qint64> leaveOut)
{
    QList<Mailbox> out;
    QSet<QString> seen;
    for (const Asset &asset : assets) {
        if ((leaveOut && asset.id == *leaveOut) || asset.kind != AssetKind::email)
            continue;
        const auto fields = emailFields(asset);
        // Only an asset's first address counts, and the first asset in the list to hold it wins; a
        // later one with the same address is left out.
        if (fields.isEmpty() || seen.contains(fields.first().address))
            continue;
        seen.insert(fields.first().address);
        out.append({asset, fields.first().address});
    }
    std::stable_sort(out.begin(), out.end(), [](const Mailbox &a, const Mailbox &b) {
        if (a.asset.favorite != b.asset.favorite)
            return a.asset.favorite;
        return a.address < b.address;
    });
    return out;
}

bool looksLikeEmail(AssetFieldType type, const QString &label, const QString &value)
{
    if (type == AssetFieldType::email)
        return true;
    if (type != AssetFieldType::username)
        return false;
    const QString lowered = label.toLower();
    for (const char *keyword : {"邮箱", "email", "e-mail"}) {
        if (lowered.contains(QString::fromUtf8(keyword)))
            return true;
    }
    return value.contains(QLatin1Char('@'));
}

QList<Mailbox> matches(const QString &query, const QList<Mailbox> &mailboxes, int limit)
{
    const QString q = normalized(query);
    for (const Mailbox &m : mailboxes) {
        // An address already typed in full leaves nothing to propose, so an exact match empties
        // the list even when other mailboxes contain the query.
        if (m.address == q)
            return {};
    }
    QList<Mailbox> out;
    for (const Mailbox &m : mailboxes) {
        if (out.size() >= limit)
            break;
        if (q.isEmpty() || m.address.contains(q) || m.asset.title.toLower().contains(q))
            out << m;
    }
    return out;
}

AssetRelationType relationType(const QString &label)
{
    const QString lowered = label.toLower();
    for (const char *keyword : {"找回", "备用", "恢复", "验证", "辅助", "recovery", "backup"}) {
        if (lowered.contains(QString::fromUtf8(keyword)))
            return AssetRelationType::recoveryEmail;
    }
    return AssetRelationType::loginEmail;
}

bool isKnownProviderDomain(const QString &domain)
{
    for (const QStringList &patterns : providerDomains()) {
        for (const QString &pattern : patterns) {
            if (patternMatches(pattern, domain))
                return true;
        }
    }
    return false;
}

// Rates how well an email asset fits a normalized address: 3 when the domain belongs to its
// service, 2 when it names no service, 1 for a domain of no known provider under a service in the
// custom set, nothing otherwise. With service google, a gmail.com address gives 3, one at
// example.org 1 and one at qq.com nothing; with icloud, example.org gives nothing too.
std::optional<int> matchStrength(const Asset &candidate, const QString &address)
{
    if (candidate.kind != AssetKind::email)
        return std::nullopt;
    const auto fields = emailFields(candidate);
    if (fields.isEmpty() || fields.first().address != address)
        return std::nullopt;
    if (!candidate.serviceId)
        return 2;
    const auto it = providerDomains().constFind(*candidate.serviceId);
    if (it == providerDomains().constEnd())
        return std::nullopt;
    // The last piece is the domain. Text of @ signs alone, such as "@@@@", gets past
    // isEmailBearing yet leaves no pieces, and last() must not be called on an empty list.
    const QStringList pieces = address.split(QLatin1Char('@'), Qt::SkipEmptyParts);
    const QString domain = pieces.isEmpty() ? QString() : pieces.last();
    for (const QString &pattern : *it) {
        if (patternMatches(pattern, domain))
            return 3;
    }
    if (isKnownProviderDomain(domain))
        return std::nullopt;
    static const QSet<QString> custom = {QStringLiteral("outlook"), QStringLiteral("google"), QStringLiteral("proton"),
                                         QStringLiteral("qqmail")};
    return custom.contains(*candidate.serviceId) ? std::optional<int>(1) : std::nullopt;
}

QList<Suggestion> suggestions(const Asset &asset, const QList<Asset> &assets, const QList<AssetRelation> &relations)
{
    QSet<qint64> linked;
    for (const AssetRelation &r : relations) {
        if (r.fromId == asset.id || r.toId == asset.id) {
            linked.insert(r.fromId);
            linked.insert(r.toId);
        }
    }
    const QSet<QString> refused = refusedTargets(asset.ext);
    QList<EmailField> own = emailFields(asset);
    // An email asset's first address is its own when matchStrength accepts it, so it is not
    // matched to another mailbox; its further addresses still are.
    if (!own.isEmpty() && matchStrength(asset, own.first().address))
        own.removeFirst();
    QList<Suggestion> out;
    QSet<qint64> taken;
    for (const EmailField &entry : own) {
        const Asset *best = nullptr;
        int bestStrength = 0;
        for (const Asset &candidate : assets) {
            if (candidate.id == asset.id || linked.contains(candidate.id) || refused.contains(candidate.uid)
                || taken.contains(candidate.id))
                continue;
            const auto strength = matchStrength(candidate, entry.address);
            // Strictly greater, so of two equally strong candidates the earlier in the list is
            // kept.
            if (strength && *strength > bestStrength) {
                best = &candidate;
                bestStrength = *strength;
            }
        }
        if (!best)
            continue;
        // A mailbox is proposed at most once per call; a second field with the same address can
        // only get another candidate.
        taken.insert(best->id);
        out.append({*best, entry.address, entry.field.label, relationType(entry.field.label)});
    }
    return out;
}

QSet<QString> refusedTargets(const QString &ext)
{
    QSet<QString> out;
    const auto parsed = nlohmann::json::parse(ext.toStdString(), nullptr, false);
    if (parsed.is_discarded() || !parsed.is_object())
        return out;
    const auto it = parsed.find("noLinkTo");
    if (it == parsed.end() || !it->is_array())
        return out;
    for (const auto &item : *it) {
        // One item that is not a string voids the whole list, not just that item.
        if (!item.is_string())
            return {};
        out.insert(QString::fromStdString(item.get<std::string>()));
    }
    return out;
}

QString addingRefusals(const QStringList &targets, const QString &ext)
{
    auto object = nlohmann::json::parse(ext.toStdString(), nullptr, false);
    if (object.is_discarded() || !object.is_object())
        object = nlohmann::json::object();
    QSet<QString> all = refusedTargets(ext);
    for (const QString &t : targets)
        all.insert(t);
    // A QSet has no fixed order; sorting makes the same refusals give the same text.
    QStringList sorted(all.begin(), all.end());
    std::sort(sorted.begin(), sorted.end());
    nlohmann::json array = nlohmann::json::array();
    for (const QString &uid : sorted)
        array.push_back(uid.toStdString());
    object["noLinkTo"] = array;
    // dump throws on a string that is not valid UTF-8; the caller then gets back the text it
    // passed in, without the new refusals.
    try {
        return QString::fromStdString(object.dump());
    } catch (const nlohmann::json::exception &) {
        return ext;
    }
}

} // namespace EmailLinkDetector
