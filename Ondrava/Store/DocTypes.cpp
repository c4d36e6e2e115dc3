/*
 * Holds the one table of document types and derives from it the key lists, the region filters, the
 * prompt text and the names shown to the user. The table is built on first use and stays constant,
 * and the key lookup is built from it in turn. A name lookup falls back to the key itself, so a
 * type the table lacks still shows something. The region functions walk the table from top to
 * bottom, so its row order is the order of their results.
 */
#include "DocTypes.h"

#include "AppLanguage.h"
#include "HorizontalSpace.h"

using namespace Qt::StringLiterals;

namespace {

const QSet<Region> &allRegions()
{
    static const QSet<Region> regions{Region::cn, Region::us, Region::other};
    return regions;
}

// "ID" and "HK" keep their capitals inside a sentence, ordinary words lose theirs.
QString lowerFirstUnlessAcronym(const QString &word)
{
    // "Macau" has to be named, since the loop below knows an acronym by a capital after its first
    // letter. The empty check protects at(0), which needs a character.
    if (word == u"HK" || word == u"Macau" || word.isEmpty())
        return word;
    for (qsizetype i = 1; i < word.size(); ++i) {
        // "ID" stops here at its D and stays, while "Resident" has no later capital and becomes
        // "resident".
        if (word.at(i).isUpper())
            return word;
    }
    return word.at(0).toLower() + word.mid(1);
}

} // namespace

namespace DocTypes {

const QList<T> &all()
{
    static const QList<T> types = [] {
        const QSet<Region> cn{Region::cn};
        const QSet<Region> us{Region::us};
        const QSet<Region> other{Region::other};
        const QSet<Region> cnUs{Region::cn, Region::us};
        const QSet<Region> any = allRegions();
        // The values follow the order of T's members, ending in hasExpiry and hasNumber; swapping
        // those two flags would still compile.
        return QList<T>{
            {u"id_card"_s, u"身份证"_s, u"Resident ID Card"_s, u"证件"_s, cn, true, true},
            {u"passport"_s, u"护照"_s, u"Passport"_s, u"证件"_s, any, true, true},
            {u"visa"_s, u"签证"_s, u"Visa"_s, u"证件"_s, any, true, true},
            {u"hk_macau_permit"_s, u"港澳通行证"_s, u"HK & Macau Permit"_s, u"证件"_s, cn, true, true},
            {u"driver_license"_s, u"驾驶证"_s, u"Driver's License"_s, u"证件"_s, any, true, true},
            {u"social_security"_s, u"社保卡"_s, u"Social Insurance Card"_s, u"证件"_s, cn, true, true},
            {u"marriage"_s, u"结婚证"_s, u"Marriage Certificate"_s, u"证件"_s, any, false, true},
            {u"hukou"_s, u"户口本"_s, u"Household Register"_s, u"证件"_s, cn, false, true},
            {u"id_photo"_s, u"标准登记照"_s, u"ID Photo"_s, u"证件"_s, any, false, false},
            {u"vehicle_license"_s, u"行驶证"_s, u"Vehicle Registration"_s, u"车辆"_s, cnUs, true, true},
            {u"vehicle_insurance"_s, u"车险"_s, u"Auto Insurance"_s, u"车辆"_s, any, true, true},
            {u"property"_s, u"房产证"_s, u"Property Deed"_s, u"房产"_s, cnUs, false, true},
            {u"insurance"_s, u"保险单"_s, u"Insurance Policy"_s, u"保险"_s, any, true, true},
            {u"us_state_id"_s, u"州身份证"_s, u"State ID"_s, u"证件"_s, us, true, true},
            {u"ssn_card"_s, u"社会安全卡"_s, u"Social Security Card"_s, u"证件"_s, us, false, true},
            {u"green_card"_s, u"绿卡"_s, u"Green Card"_s, u"证件"_s, us, true, true},
            {u"health_insurance_card"_s, u"医保卡"_s, u"Health Insurance Card"_s, u"保险"_s, us, true, true},
            {u"national_id"_s, u"身份证件"_s, u"National ID Card"_s, u"证件"_s, other, true, true},
            {u"other"_s, u"其他"_s, u"Other"_s, u"其他"_s, any, true, true},
        };
    }();
    return types;
}

const QHash<QString, T> &byKey()
{
    // Filled once with copies of the rows. A repeated key would leave only the later row here but
    // both in all(), so keys must be unique.
    static const QHash<QString, T> map = [] {
        QHash<QString, T> m;
        for (const T &type : all())
            m.insert(type.key, type);
        return m;
    }();
    return map;
}

QStringList keys()
{
    QStringList result;
    for (const T &type : all())
        result.append(type.key);
    return result;
}

QString name(const QString &key, const QString &language)
{
    const auto it = byKey().constFind(key);
    if (it == byKey().constEnd())
        return key;
    return language == u"en" ? it->en : it->label;
}

QString title(const QString &key, const QString &ownName)
{
    if (key == u"other" && !ownName.isEmpty())
        return ownName;
    return name(key, currentLanguage());
}

QString displayName(const QString &key, const QString &ownName)
{
    if (currentLanguage() != u"en")
        return ownName;
    return title(key, ownName);
}

QString noun(const QString &key, const QString &ownName, const QString &language)
{
    // The own name is used as written in every language, without the lowering applied to the
    // table's English names.
    if (key == u"other")
        return ownName.isEmpty() ? name(key, language) : ownName;
    if (language != u"en")
        return name(key, language);
    const auto it = byKey().constFind(key);
    if (it == byKey().constEnd())
        return key;
    // "HK & Macau Permit" is lowered word by word and joined again as "HK & Macau permit".
    QStringList words = it->en.split(u' ');
    for (QString &word : words)
        word = lowerFirstUnlessAcronym(word);
    return words.join(u' ');
}

QList<T> forRegion(Region region)
{
    QList<T> result;
    for (const T &type : all()) {
        if (type.regions.contains(region))
            result.append(type);
    }
    return result;
}

QString keyList(Region region)
{
    QStringList result;
    for (const T &type : forRegion(region))
        result.append(type.key);
    return result.join(u'|');
}

QString promptList(Region region)
{
    QStringList items;
    for (const T &type : forRegion(region))
        items.append(type.key + u" 是"_s + type.label);
    return items.join(u"，");
}

QStringList pickerKeys(Region region, const QString &currentKey)
{
    QStringList result;
    for (const T &type : all()) {
        // A current key that the region lacks keeps its table position: for Region::us, "id_card"
        // comes first, ahead of "passport".
        if (type.regions.contains(region) || type.key == currentKey)
            result.append(type.key);
    }
    // Only a key absent from the whole table is still missing at this point; it goes last, and an
    // empty one adds nothing.
    if (!currentKey.isEmpty() && !result.contains(currentKey))
        result.append(currentKey);
    return result;
}

QString blankIfNumberless(const QString &key, const QString &number, const QString &value)
{
    const auto it = byKey().constFind(key);
    // Among the rows only "id_photo" has no number, so only its value can be blanked. A number of
    // mere spaces or tabs counts as blank, and an unknown key keeps its value.
    if (it != byKey().constEnd() && !it->hasNumber && trimmedHorizontalSpace(number).isEmpty())
        return {};
    return value;
}

} // namespace DocTypes
