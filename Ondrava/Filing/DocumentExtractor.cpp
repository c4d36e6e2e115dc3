#include "DocumentExtractor.h"

#include "IcuPattern.h"
#include "Person.h"

#include <QHash>
#include <QMutex>
#include <QRegularExpression>

#include <memory>

namespace {

// Patterns are compiled once and shared; the few built from a label are cached as well.
const IcuPattern &pattern(const QString &source)
{
    static QMutex mutex;
    static QHash<QString, std::shared_ptr<IcuPattern>> cache;
    QMutexLocker lock(&mutex);
    std::shared_ptr<IcuPattern> &slot = cache[source];
    if (!slot)
        slot = std::make_shared<IcuPattern>(source);
    return *slot;
}

const QString kDate = QStringLiteral("(?:\\d{4}\\s*[.\\-/年]\\s*\\d{1,2}\\s*[.\\-/月]\\s*\\d{1,2}日?"
                                     "|\\d{1,2}\\s*(?:\\d{1,2}月\\s*/\\s*)?[A-Z]{3}\\s*/?\\s*\\d{4}|(?:19|20)\\d{6})");

const QHash<QString, int> &months()
{
    static const QHash<QString, int> table = {{"JAN", 1}, {"FEB", 2}, {"MAR", 3}, {"APR", 4},
                                              {"MAY", 5}, {"JUN", 6}, {"JUL", 7}, {"AUG", 8},
                                              {"SEP", 9}, {"OCT", 10}, {"NOV", 11}, {"DEC", 12}};
    return table;
}

std::optional<int> integer(const QString &text)
{
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

QString squashed(const QString &name)
{
    QString out;
    for (const QChar c : name) {
        if (!c.isSpace())
            out += c;
    }
    return out;
}

bool isInsurance(QStringView type)
{
    return type == u"insurance" || type == u"vehicle_insurance";
}

} // namespace

namespace DocumentExtractor {

const QSet<QString> &noExpiryTypes()
{
    static const QSet<QString> set = {"marriage", "property", "social_security", "hukou", "id_photo"};
    return set;
}

std::optional<QString> capture(const QString &source, const QString &text, int group)
{
    const std::optional<QStringList> found = pattern(source).firstMatch(text);
    if (!found || group >= found->size())
        return std::nullopt;
    QString value = found->at(group);
    qsizetype start = 0, end = value.size();
    while (start < end && (value[start] == u' ' || value[start] == u'\t'))
        ++start;
    while (end > start && (value[end - 1] == u' ' || value[end - 1] == u'\t'))
        --end;
    value = value.mid(start, end - start);
    if (found->at(group).isEmpty())
        return std::nullopt;
    return value;
}

QString normalize(const QString &text)
{
    QString out = text.normalized(QString::NormalizationForm_KC);
    for (QChar &c : out) {
        const char16_t u = c.unicode();
        if (u >= 0xFF01 && u <= 0xFF5E)
            c = QChar(char16_t(u - 0xFEE0));
        else if (u == 0x3000)
            c = u' ';
    }
    out.replace(QChar(0x2014), u'-');
    out.replace(QChar(0x2013), u'-');
    out.replace(u'~', u'-');
    return out;
}

bool containsAny(const QStringList &keywords, const QString &text, const QString &upperText)
{
    return std::any_of(keywords.begin(), keywords.end(), [&](const QString &word) {
        return text.contains(word) || upperText.contains(word.toUpper());
    });
}

std::optional<QString> detectType(const QString &text)
{
    const QString upper = text.toUpper();
    const auto has = [&](const QStringList &list) { return containsAny(list, text, upper); };
    if (has({"港澳", "EXIT-ENTRY PERMIT FOR TRAVELLING TO AND FROM HONG KONG"}) && has({"通行证", "PERMIT"}))
        return QStringLiteral("hk_macau_permit");
    if (has({"保险单", "保单号", "保险期间", "POLICY NO"}))
        return has({"机动车", "交强险", "号牌", "车牌", "车辆"}) ? QStringLiteral("vehicle_insurance")
                                                                 : QStringLiteral("insurance");
    if (has({"行驶证"}))
        return QStringLiteral("vehicle_license");
    if (has({"驾驶证", "DRIVING LICENSE", "DRIVER LICENSE"}))
        return QStringLiteral("driver_license");
    if (has({"护照", "PASSPORT"}) || pattern("(?m)^P<[A-Z]{3}").firstMatch(text))
        return QStringLiteral("passport");
    if (has({"签证"}) || upper.contains(u"VISA"))
        return QStringLiteral("visa");
    if (has({"社会保障卡", "社保卡"}))
        return QStringLiteral("social_security");
    if (has({"结婚证"}))
        return QStringLiteral("marriage");
    if (has({"户口簿", "户口本", "常住人口登记卡"}))
        return QStringLiteral("hukou");
    if (has({"不动产权", "房屋所有权", "房产证"}))
        return QStringLiteral("property");
    if (has({"居民身份证", "公民身份号码"}))
        return QStringLiteral("id_card");
    return std::nullopt;
}

bool isValidCitizenID(const QString &candidate)
{
    static const int weights[17] = {7, 9, 10, 5, 8, 4, 2, 1, 6, 3, 7, 9, 10, 5, 8, 4, 2};
    if (candidate.size() != 18)
        return false;
    int sum = 0;
    for (int i = 0; i < 17; ++i) {
        const char16_t c = candidate[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        sum += (c - u'0') * weights[i];
    }
    return QStringLiteral("10X98765432")[sum % 11] == candidate[17];
}

std::optional<QString> citizenIDNumber(const QString &text)
{
    static const QRegularExpression groupGap(QStringLiteral("(?<=\\d) (?=[\\dXx])"));
    QString joined = text;
    joined.replace(groupGap, QString());
    const QList<QStringList> found =
        pattern("[1-9]\\d{5}(?:18|19|20)\\d{2}(?:0[1-9]|1[0-2])(?:0[1-9]|[12]\\d|3[01])\\d{3}[\\dXx]")
            .allMatches(joined);
    if (found.isEmpty())
        return std::nullopt;
    for (const QStringList &match : found) {
        const QString candidate = match[0].toUpper();
        if (isValidCitizenID(candidate))
            return candidate;
    }
    return found.first()[0].toUpper();
}

QString number(const std::optional<QString> &type, const QString &text)
{
    const QString kind = type.value_or(QString());
    if (kind == u"id_card" || kind == u"social_security" || kind == u"driver_license")
        return citizenIDNumber(text).value_or(QString());
    if (kind == u"passport") {
        if (const auto machine = capture("(?m)^([A-Z0-9<]{9})\\d[A-Z]{3}\\d{6}", text, 1))
            return QString(*machine).remove(u'<');
        return capture("\\b([EGDSP][A-Z]?\\d{7,8})\\b", text, 1).value_or(QString());
    }
    QString source;
    if (kind == u"hk_macau_permit")
        source = "\\b(C[A-Z0-9]\\d{7})\\b";
    else if (kind == u"vehicle_license")
        source = "([京津沪渝冀豫云辽黑湘皖鲁新苏浙赣鄂桂甘晋蒙陕吉闽贵粤青藏川宁琼][A-Z][A-Z0-9]{5,6})";
    else if (kind == u"hukou")
        source = "户号[:\\s]*([0-9A-Z]{6,})";
    else if (isInsurance(kind))
        source = "(?:保险单号|保单号码|保单号|POLICY NO\\.?)[:\\s]*([A-Z0-9][A-Z0-9\\-]{7,})";
    else
        source = "(?:证件号码|证号|号码|编号|No\\.)[:\\s]*([A-Z0-9][A-Z0-9\\-]{5,})";
    return capture(source, text, 1).value_or(QString());
}

QString holder(const std::optional<QString> &type, const QString &text)
{
    const bool insurance = isInsurance(type.value_or(QString()));
    const QString label = insurance ? QStringLiteral("(?:被保险人|投保人)") : QStringLiteral("(?:姓名|持证人|Name)");
    QString name =
        capture(label + "[^\\n\\S]*(?:/\\s*Name)?[:\\s]*\\n?[^\\S\\n]*([\\p{Han}·]{2,5})", text, 1).value_or(QString());
    name.remove(QStringLiteral("性别"));
    return name;
}

std::optional<Day> parseDates(const QString &text)
{
    const QString upper = text.toUpper();
    const auto day = [](const QString &y, int month, const QString &d) -> std::optional<Day> {
        const auto year = integer(y);
        const auto dayOfMonth = integer(d);
        if (!year || !dayOfMonth)
            return std::nullopt;
        return Day::make(*year, month, *dayOfMonth);
    };
    if (const auto m = pattern("(\\d{4})\\s*[.\\-\\/年]\\s*(\\d{1,2})\\s*[.\\-\\/月]\\s*(\\d{1,2})").firstMatch(upper)) {
        if (const auto month = integer(m->at(2)); month && integer(m->at(1)) && integer(m->at(3)))
            return day(m->at(1), *month, m->at(3));
    }
    if (const auto m = pattern("(\\d{1,2})\\s*(?:\\d{1,2}月\\s*\\/\\s*)?(JAN|FEB|MAR|APR|MAY|JUN|JUL|AUG|SEP|OCT|NOV|"
                               "DEC)\\s*\\/?\\s*(\\d{4})")
                           .firstMatch(upper)) {
        if (integer(m->at(1)) && integer(m->at(3)))
            return day(m->at(3), months().value(m->at(2)), m->at(1));
    }
    if (const auto m = pattern("\\b(19\\d{2}|20\\d{2})(0[1-9]|1[0-2])(0[1-9]|[12]\\d|3[01])\\b").firstMatch(upper))
        return day(m->at(1), m->at(2).toInt(), m->at(3));
    return std::nullopt;
}

std::optional<Day> dateAfter(const QString &label, const QString &text)
{
    const auto found = capture(label + "[^\\n\\d]{0,24}\\n?[^\\S\\n]*(" + kDate + ")", text.toUpper(), 1);
    return found ? parseDates(*found) : std::nullopt;
}

Validity dates(const QString &text)
{
    const QString upper = text.toUpper();
    if (const auto range = pattern("(" + kDate + ")\\s*(?:-|至|到)\\s*(长期|" + kDate + ")").firstMatch(upper)) {
        const std::optional<Day> start = parseDates(range->at(1));
        if (range->at(2) == u"长期")
            return {start, std::nullopt, true};
        const std::optional<Day> end = parseDates(range->at(2));
        if (start && end && start->dayNumber() < end->dayNumber())
            return {start, end, false};
    }
    if (const auto period =
            pattern("保险期间[^\\n]*?(" + kDate + ")[^\\n]*?至[^\\n]*?(" + kDate + ")").firstMatch(upper))
        return {parseDates(period->at(1)), parseDates(period->at(2)), false};
    return {dateAfter("(?:签发日期|发证日期|签证日期|初次领证日期|DATE OF ISSUE)", text),
            dateAfter("(?:有效期至|有效期限至|截止日期|到期日期|到期日|DATE OF EXPIRY|EXPIRY DATE|有效期限)", text),
            upper.contains(u"长期有效")};
}

QString issuerNote(const QString &text, const std::optional<QString> &type)
{
    if (const auto authority = capture("(?:签发机关|发证机关|Authority)[:\\s/]*([\\p{Han}A-Za-z]{2,20})", text, 1))
        return QStringLiteral("签发机关：") + *authority;
    if (isInsurance(type.value_or(QString())))
        return capture("([\\p{Han}]{2,16}保险(?:股份)?有限公司)", text, 1).value_or(QString());
    return {};
}

DocFields extract(const QString &raw)
{
    const QString text = normalize(raw);
    DocFields fields;
    fields.type = detectType(text);
    fields.number = number(fields.type, text);
    if (!fields.type && !fields.number.isEmpty() && citizenIDNumber(text))
        fields.type = QStringLiteral("id_card");
    fields.holder = holder(fields.type, text);
    const Validity validity = dates(text);
    fields.issued = validity.issued;
    fields.expiry = validity.expiry;
    fields.longTerm = validity.longTerm;
    fields.note = issuerNote(text, fields.type);
    return fields;
}

} // namespace DocumentExtractor

namespace OwnerMatcher {

Candidate Candidate::of(const Person &person)
{
    return {person.id(), person.name(), person.relation(), person.realName()};
}

Verdict match(const QString &holder, const QList<Candidate> &candidates, const QStringList &ownNames)
{
    const QString wanted = squashed(holder);
    if (wanted.size() < 2)
        return {};
    QStringList own;
    for (const QString &name : ownNames)
        own << squashed(name);
    if (own.contains(wanted))
        return {Verdict::Kind::user, 0};
    const auto namesOf = [](const Candidate &c) {
        QStringList names;
        for (const QString &name : {c.realName, c.name}) {
            if (!name.isEmpty())
                names << squashed(name);
        }
        return names;
    };
    for (const Candidate &c : candidates) {
        if (namesOf(c).contains(wanted))
            return {Verdict::Kind::person, c.id};
    }
    const auto partial = [&](const QString &name) {
        return name.size() >= 2 && (wanted.endsWith(name) || name.endsWith(wanted));
    };
    QList<qint64> found;
    for (const Candidate &c : candidates) {
        const QStringList names = namesOf(c);
        if (std::any_of(names.begin(), names.end(), partial))
            found << c.id;
    }
    if (found.size() == 1)
        return {Verdict::Kind::person, found.first()};
    if (std::any_of(own.begin(), own.end(), partial))
        return {Verdict::Kind::user, 0};
    return {};
}

} // namespace OwnerMatcher
