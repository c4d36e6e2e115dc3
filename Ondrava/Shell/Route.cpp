/*
 * Maps routes to and from their names and decides which payload each case carries. hasNumber and
 * hasText are the shared rule: named fills in payloads by it, and equality and hashing ignore what
 * it excludes.
 */
#include "Route.h"

namespace {

const QStringList &caseNames()
{
    // The order must match Route::Case, because caseName and caseNamed convert between position
    // and enum value by a plain cast. A name inserted elsewhere would shift the ones after it.
    static const QStringList names = {
        "vault", "doc", "docFor", "people", "person", "finance", "mood", "health", "diet", "notes", "note",
        "reminders", "goal", "memories", "persona", "permissions", "audit", "model", "data", "profile", "push",
        "sync", "account", "dataSources", "connectors", "modelProvider", "settings", "family", "familyCreate",
        "familyInvite", "familyJoin", "familyClaim", "familyNewPerson", "familyMember", "repayments", "plan",
        "planNew", "planEdit", "assets", "assetDetail", "assetEdit", "assetGraph", "assetSecurity",
        "assetSettings"};
    return names;
}

} // namespace

// A new case with a number must be listed here, or named drops the number and two such routes
// compare equal.
bool Route::hasNumber(Case kind)
{
    switch (kind) {
    case Case::doc: case Case::docFor: case Case::person: case Case::note: case Case::goal: case Case::plan:
    case Case::planEdit: case Case::assetDetail: case Case::assetEdit:
        return true;
    default:
        return false;
    }
}

bool Route::hasText(Case kind)
{
    return kind == Case::modelProvider || kind == Case::familyMember || kind == Case::planNew;
}

QString Route::caseName(Case kind)
{
    return caseNames().value(int(kind));
}

std::optional<Route::Case> Route::caseNamed(const QString &name)
{
    const int index = caseNames().indexOf(name);
    if (index < 0)
        return std::nullopt;
    return Case(index);
}

Route Route::forCardKey(const QString &key)
{
    static const QHash<QString, Case> table = {
        {"documents", Case::vault}, {"assets", Case::assets}, {"birthdays", Case::people},
        {"finance", Case::finance}, {"mood", Case::mood}, {"health", Case::health}, {"diet", Case::diet},
        {"notes", Case::notes}, {"repayments", Case::repayments}};
    // An unknown key opens the reminders.
    return make(table.value(key, Case::reminders));
}

QVariantMap Route::toVariant() const
{
    return {{"name", caseName(kind)}, {"number", number}, {"text", text}};
}

size_t qHash(const Route &route, size_t seed) noexcept
{
    // Mixes in only what operator== compares. Two mood routes with numbers 1 and 2 are equal, so
    // they must hash alike.
    size_t h = qHashMulti(seed, int(route.kind));
    if (Route::hasNumber(route.kind))
        h = qHashMulti(h, route.number);
    if (Route::hasText(route.kind))
        h = qHashMulti(h, route.text);
    return h;
}

std::optional<Route> Route::named(const QString &name, qint64 number, const QString &text)
{
    const auto kind = caseNamed(name);
    if (!kind)
        return std::nullopt;
    // A payload the case does not carry is dropped, so "mood" with number 5 yields number 0.
    Route route = make(*kind);
    if (hasNumber(*kind))
        route.number = number;
    if (hasText(*kind))
        route.text = text;
    return route;
}
