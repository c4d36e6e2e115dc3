/*
 * Pins the exact wording, order and fallbacks of the fixed lookup tables for document types,
 * profile fields, health kinds, moods, meals and cards. The tests call the lookup functions
 * directly and open no store. Some lookups take a language or region as an argument, while the
 * document and card titles follow the interface language, which a LanguageOverride sets for its
 * enclosing block. Several lookups hand an unknown key back unchanged, so a changed word, key or
 * order in a table shows up here.
 */
#include "AppLanguage.h"
#include "Cards.h"
#include "DocTypes.h"
#include "HealthKinds.h"
#include "ProfileFields.h"
#include "RecordLabels.h"

#include <gtest/gtest.h>

TEST(CatalogueTest, DocTypeNames)
{
    EXPECT_EQ(DocTypes::name("passport", "en"), "Passport");
    EXPECT_EQ(DocTypes::name("passport", "zh"), "护照");
    // A language other than the two covered, here "fr", falls back to the Chinese name.
    EXPECT_EQ(DocTypes::name("passport", "fr"), "护照");
    EXPECT_EQ(DocTypes::name("library_card", "en"), "library_card");
    EXPECT_EQ(DocTypes::name("library_card", "zh"), "library_card");
    EXPECT_EQ(DocTypes::name("Passport", "en"), "Passport"); // unknown: keys are case-sensitive
    // An index holds one entry per key, so a key listed twice would make the two sizes differ.
    EXPECT_EQ(DocTypes::byKey().size(), DocTypes::all().size());
    EXPECT_EQ(DocTypes::keys().first(), "id_card");
    EXPECT_EQ(DocTypes::keys().last(), "other");
}

TEST(CatalogueTest, DocTypesByRegion)
{
    // Equal totals hide different sets: cn and us share ten keys and each adds four of its own,
    // which is why the full lists are compared below.
    EXPECT_EQ(DocTypes::forRegion(Region::cn).size(), 14);
    EXPECT_EQ(DocTypes::forRegion(Region::us).size(), 14);
    EXPECT_EQ(DocTypes::forRegion(Region::other).size(), 9);
    EXPECT_EQ(DocTypes::keyList(Region::cn),
              "id_card|passport|visa|hk_macau_permit|driver_license|social_security|marriage|hukou|id_photo|"
              "vehicle_license|vehicle_insurance|property|insurance|other");
    EXPECT_EQ(DocTypes::keyList(Region::us),
              "passport|visa|driver_license|marriage|id_photo|vehicle_license|vehicle_insurance|property|insurance|"
              "us_state_id|ssn_card|green_card|health_insurance_card|other");

    // Each key is paired with its Chinese noun, in list order with "other" last; the text is
    // streamed so a mismatch shows the whole prompt.
    const QString prompt = DocTypes::promptList(Region::other);
    EXPECT_TRUE(prompt.startsWith("passport 是护照，visa 是签证，driver_license 是驾驶证")) << prompt.toStdString();
    EXPECT_TRUE(prompt.endsWith("national_id 是身份证件，other 是其他")) << prompt.toStdString();
}

TEST(CatalogueTest, PickerKeys)
{
    const QStringList usKeys = DocTypes::keyList(Region::us).split('|');
    EXPECT_EQ(DocTypes::pickerKeys(Region::us, ""), usKeys);
    // A current key the region already offers is not added a second time.
    EXPECT_EQ(DocTypes::pickerKeys(Region::us, "passport"), usKeys);

    // A document may carry a type its region does not offer. The picker adds that one key at its
    // catalogue position, so "hukou" lands right after "marriage", as in the cn list, not at the
    // end.
    const QStringList withHukou = DocTypes::pickerKeys(Region::us, "hukou");
    EXPECT_EQ(withHukou.size(), usKeys.size() + 1);
    EXPECT_EQ(withHukou.indexOf("hukou"), withHukou.indexOf("marriage") + 1);

    // A key the catalogue does not know has no position there, so it goes last, even after
    // "other".
    const QStringList withUnknown = DocTypes::pickerKeys(Region::us, "library_card");
    EXPECT_EQ(withUnknown.size(), usKeys.size() + 1);
    EXPECT_EQ(withUnknown.last(), "library_card");
}

TEST(CatalogueTest, TitlesFollowTheInterfaceLanguage)
{
    {
        // The braces end this override before the English one starts. In Chinese, title uses the
        // owner's name only for "other", while displayName returns that name as it is, even when
        // empty.
        LanguageOverride zh("zh");
        EXPECT_EQ(DocTypes::title("other", "会员卡"), "会员卡");
        EXPECT_EQ(DocTypes::title("other", ""), "其他");
        EXPECT_EQ(DocTypes::title("passport", "我的护照"), "护照");
        EXPECT_EQ(DocTypes::displayName("passport", "我的护照"), "我的护照");
        EXPECT_EQ(DocTypes::displayName("passport", ""), "");
    }
    {
        LanguageOverride en("en");
        EXPECT_EQ(DocTypes::title("other", "Gym Card"), "Gym Card");
        EXPECT_EQ(DocTypes::title("other", ""), "Other");
        EXPECT_EQ(DocTypes::title("passport", "My passport"), "Passport");
        // In English the catalogue name wins over the owner's own wording, unlike the Chinese case
        // above.
        EXPECT_EQ(DocTypes::displayName("passport", "My passport"), "Passport");
        EXPECT_EQ(DocTypes::displayName("other", ""), "Other");
    }
}

TEST(CatalogueTest, DocTypeNouns)
{
    // Nouns are worded for use inside a sentence, so "resident ID card" starts in lower case. The
    // owner's name replaces the noun for "other", and an empty one falls back to the catalogue.
    const struct
    {
        const char *key;
        const char *ownName;
        const char *language;
        const char *expected;
    } cases[] = {
        {"id_card", "", "en", "resident ID card"},
        {"hk_macau_permit", "", "en", "HK & Macau permit"},
        {"vehicle_insurance", "", "en", "auto insurance"},
        {"driver_license", "", "en", "driver's license"},
        {"id_photo", "", "en", "ID photo"},
        {"us_state_id", "", "en", "state ID"},
        {"other", "Gym Card", "en", "Gym Card"},
        {"other", "", "en", "Other"},
        {"other", "", "zh", "其他"},
        {"id_card", "", "zh", "身份证"},
        {"library_card", "", "en", "library_card"},
        {"library_card", "", "zh", "library_card"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(testing::Message() << c.key << " / " << c.language);
        EXPECT_EQ(DocTypes::noun(c.key, QString::fromUtf8(c.ownName), c.language), QString::fromUtf8(c.expected));
    }
}

TEST(CatalogueTest, BlankIfNumberless)
{
    EXPECT_EQ(DocTypes::blankIfNumberless("id_photo", "  ", "value"), "");
    // The ideographic space U+3000 counts as blank too, so trimming ASCII spaces alone would not
    // pass.
    EXPECT_EQ(DocTypes::blankIfNumberless("id_photo", "\t\u3000", "value"), "");
    EXPECT_EQ(DocTypes::blankIfNumberless("id_photo", "A123", "value"), "value");
    // A missing number blanks the value for "id_photo" but not for "passport" or an unknown type.
    EXPECT_EQ(DocTypes::blankIfNumberless("passport", "", "value"), "value");
    EXPECT_EQ(DocTypes::blankIfNumberless("library_card", "", "value"), "value");
}

TEST(CatalogueTest, ProfileFields)
{
    const auto plain = ProfileFields::groups(false);
    ASSERT_EQ(plain.size(), 2);
    EXPECT_EQ(plain[0].title, "基本信息");
    EXPECT_EQ(plain[0].keys.size(), 8);
    EXPECT_EQ(plain[1].title, "健康");
    EXPECT_EQ(plain[1].keys.size(), 6);
    // The flag appends "family" to the first group, taking it from 8 keys to 9, and leaves the
    // health group as it was.
    const auto withFamily = ProfileFields::groups(true);
    EXPECT_EQ(withFamily[0].keys.size(), 9);
    EXPECT_EQ(withFamily[0].keys.last(), "family");
    EXPECT_EQ(withFamily[1].keys, plain[1].keys);

    // Every grouped key is a field.
    for (const auto &group : withFamily) {
        for (const QString &key : group.keys)
            EXPECT_TRUE(ProfileFields::field(key)) << key.toStdString();
    }

    EXPECT_EQ(ProfileFields::label("blood_type"), "血型");
    EXPECT_EQ(ProfileFields::label("app_region"), "app_region");
    EXPECT_FALSE(ProfileFields::field("app_region"));
    EXPECT_TRUE(ProfileFields::reservedKeys().contains("assistant_name"));
    EXPECT_EQ(ProfileFields::field("city")->hint, "");
    EXPECT_EQ(ProfileFields::field("height_cm")->hint, "cm");
}

TEST(CatalogueTest, HealthKindsMoodsAndMeals)
{
    EXPECT_EQ(HealthKinds::label("heart_rate"), "心率");
    EXPECT_EQ(HealthKinds::unit("heart_rate"), "次/分");
    EXPECT_EQ(HealthKinds::unit("other"), "");
    // For an unknown kind, unit gives an empty string while label gives the key back.
    EXPECT_EQ(HealthKinds::unit("blood_oxygen"), "");
    EXPECT_EQ(HealthKinds::label("blood_oxygen"), "blood_oxygen");

    // Scores outside 1 to 5 read as the middle mood, so 0, 6 and -1 give the same label as 3.
    const std::pair<int, const char *> moods[] = {{1, "很低落"}, {2, "有点低"}, {3, "一般"}, {4, "不错"},
                                                 {5, "很好"},   {0, "一般"},   {6, "一般"}, {-1, "一般"}};
    for (const auto &[score, label] : moods)
        EXPECT_EQ(moodLabel(score), QString::fromUtf8(label)) << score;

    // Matching is case-sensitive, and anything unrecognised, including an empty type, counts as a
    // snack.
    const std::pair<const char *, const char *> meals[] = {
        {"breakfast", "早餐"}, {"lunch", "午餐"}, {"dinner", "晚餐"}, {"snack", "加餐"}, {"Breakfast", "加餐"}, {"", "加餐"}};
    for (const auto &[type, label] : meals)
        EXPECT_EQ(mealTypeLabel(type), QString::fromUtf8(label)) << type;
}

TEST(CatalogueTest, CardTitles)
{
    // Asserted first because the titles below dereference this lookup.
    ASSERT_TRUE(Cards::card("mood"));
    EXPECT_FALSE(Cards::card("Mood"));
    EXPECT_EQ(Cards::all().size(), 10);
    {
        LanguageOverride zh("zh");
        EXPECT_EQ(Cards::title(*Cards::card("mood")), "心情");
        EXPECT_EQ(Cards::title(*Cards::card("repayments")), "还款");
        // A card without titles yields an empty title; its key is not used instead.
        EXPECT_EQ(Cards::title(Cards::Card{"custom", "", ""}), "");
    }
    {
        LanguageOverride en("en");
        EXPECT_EQ(Cards::title(*Cards::card("mood")), "Mood");
        EXPECT_EQ(Cards::title(*Cards::card("assets")), "Digital assets");
        EXPECT_EQ(Cards::title(*Cards::card("repayments")), "Repayments");
        EXPECT_EQ(Cards::title(Cards::Card{"custom", "", ""}), "");
    }
}
