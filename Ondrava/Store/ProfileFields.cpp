/*
 * Holds the fixed catalogue of profile keys with their labels and hints, and arranges them in
 * groups for display. The lookups scan the catalogue by exact key, while groups names its keys
 * separately. A new field therefore needs an entry in all() for its label and a place in groups()
 * to be listed there.
 */
#include "ProfileFields.h"

using namespace Qt::StringLiterals;

namespace ProfileFields {

// Built on first use and kept for the program's lifetime, so the returned reference stays valid.
const QList<Field> &all()
{
    static const QList<Field> fields{
        {u"self_nickname"_s, u"昵称"_s, u"岚朵平时怎么叫你，如：阿明"_s},
        {u"self_real_name"_s, u"真实姓名"_s, u"填写后用于证件、表单速填"_s},
        {u"sex"_s, u"性别"_s, u"男 / 女"_s},
        {u"self_birthday"_s, u"生日"_s, u"YYYY-MM-DD，不知道年份写 --MM-DD"_s},
        {u"self_birthday_lunar"_s, u"生日按农历"_s, u"1 表示按农历"_s},
        {u"birth_year"_s, u"出生年份"_s, u"如 1992"_s},
        {u"self_phone"_s, u"电话"_s, u"表单速填、帮你拟短信时用"_s},
        {u"city"_s, u"常住城市"_s, QString()},
        {u"self_address"_s, u"住址"_s, u"收快递、填表时用"_s},
        {u"occupation"_s, u"职业"_s, QString()},
        {u"height_cm"_s, u"身高"_s, u"cm"_s},
        {u"blood_type"_s, u"血型"_s, u"A / B / AB / O"_s},
        {u"allergies"_s, u"过敏"_s, u"药物或食物过敏"_s},
        {u"medications"_s, u"长期用药"_s, u"药名与剂量"_s},
        {u"conditions"_s, u"慢性病/既往史"_s, QString()},
        {u"eyesight"_s, u"视力/眼镜度数"_s, u"如 左 -3.5 右 -3.0"_s},
        {u"family"_s, u"家庭成员"_s, u"如 配偶、孩子年龄"_s},
        {u"calorie_target"_s, u"每日热量目标"_s, u"kcal，留空自动估算"_s},
    };
    return fields;
}

// None of these keys is in all(), so field() finds nothing for them and label() returns the key
// itself.
const QSet<QString> &reservedKeys()
{
    static const QSet<QString> keys{u"app_region"_s, u"family_merge_no"_s, u"assistant_name"_s};
    return keys;
}

// Returns a copy, and nothing for an unknown key.
std::optional<Field> field(const QString &key)
{
    for (const Field &f : all()) {
        if (f.key == key)
            return f;
    }
    return std::nullopt;
}

QString label(const QString &key)
{
    const auto f = field(key);
    return f ? f->label : key;
}

// Leaves out self_birthday_lunar, birth_year and calorie_target, which have labels but belong to
// neither group.
QList<Group> groups(bool withFamily)
{
    Group basics{u"基本信息"_s,
                 {u"self_nickname"_s, u"self_real_name"_s, u"sex"_s, u"self_birthday"_s, u"self_phone"_s, u"city"_s,
                  u"self_address"_s, u"occupation"_s}};
    // Appended last, so the order of the other basics is the same with or without it.
    if (withFamily)
        basics.keys.append(u"family"_s);
    const Group health{u"健康"_s,
                       {u"height_cm"_s, u"blood_type"_s, u"allergies"_s, u"medications"_s, u"conditions"_s, u"eyesight"_s}};
    return {basics, health};
}

} // namespace ProfileFields
