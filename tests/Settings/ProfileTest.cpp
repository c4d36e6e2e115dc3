#include "AppLanguage.h"
#include "BirthdayDraftModel.h"
#include "DayValue.h"
#include "Document.h"
#include "Eventually.h"
#include "ProfileEntry.h"
#include "ProfileScreenModel.h"
#include "QmlTestHelpers.h"
#include "SettingsFixture.h"
#include "SettingsScreens.h"

#include <QThreadPool>

#include <gtest/gtest.h>

namespace {

class ProfileTest : public OndravaTest
{
};

QString storedProfile(DataStore &store, const QString &key)
{
    const auto entry = store.first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == key);
    return entry ? entry->value() : QStringLiteral("<none>");
}

void store(SettingsRig &rig, const QString &key, const QString &value)
{
    rig.store->setProfile(key, value);
    rig.store->save();
}

QStringList keys(const QVariantList &groups)
{
    QStringList out;
    for (const QVariant &group : groups)
        for (const QVariant &row : group.toMap().value("rows").toList())
            out << row.toMap().value("key").toString();
    return out;
}

TEST_F(ProfileTest, SaveWritesEveryListedKeyAndTheBirthday)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    store(rig, "self_nickname", "阿明");
    store(rig, "city", "上海");
    store(rig, "allergies", "青霉素");
    store(rig, "self_birthday", "1990-03-07");
    store(rig, "birth_year", "1990");
    ProfileScreenModel screen(rig.environment());
    EXPECT_FALSE(keys(screen.groups()).contains("family")) << "no family value: no family row";
    EXPECT_EQ(screen.headerName(), "阿明");
    EXPECT_EQ(screen.values().value("city").toString(), "上海");
    EXPECT_EQ(DayValue::from(screen.birthday()->birthDate()).value_or(Day{}).year, 1990);

    screen.setValue("city", " \n ");
    screen.setValue("sex", "女");
    screen.setValue("self_real_name", "王明");
    // A solar birthday without a year.
    screen.birthday()->setKnowYear(false);
    EXPECT_EQ(storedProfile(*rig.store, "sex"), "<none>") << "nothing is written before 保存";
    screen.save();
    EXPECT_EQ(storedProfile(*rig.store, "city"), "<none>") << "a blank field removes its entry";
    EXPECT_EQ(storedProfile(*rig.store, "sex"), "女");
    EXPECT_EQ(storedProfile(*rig.store, "allergies"), "青霉素");
    EXPECT_EQ(storedProfile(*rig.store, "self_birthday"), "--03-07");
    EXPECT_EQ(storedProfile(*rig.store, "birth_year"), "<none>");
    EXPECT_EQ(rig.toasts.shown, QStringList{"已保存"});
    EXPECT_EQ(screen.headerName(), "王明（阿明）");

    // Next visit: that day in 2000, year unknown.
    ProfileScreenModel again(rig.environment());
    EXPECT_EQ(DayValue::from(again.birthday()->birthDate()).value_or(Day{}).year, 2000);
    EXPECT_FALSE(again.birthday()->knowYear());
}

// In a file the user's own documents are read on a worker; a saved document shows among them,
// and saving the page is one save, so what follows the profile reads it once.
TEST_F(ProfileTest, OwnDocumentsAreReadOffTheGuiThreadAndThePageSavesOnce)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig(DataStore::open(env.path(QStringLiteral("Ondrava.store")), nullptr));
    ASSERT_TRUE(rig.store && rig.store->hasFile());
    const auto addDocument = [&](qint64 id, const QString &name, std::optional<qint64> person) {
        const QDateTime now = QDateTime::currentDateTime();
        rig.store->context().insert(std::make_shared<Document>(id, u"passport"_qs, name, QString(), QString(), std::nullopt,
                                                               std::nullopt, QString(), std::nullopt, now, now, person));
        ASSERT_TRUE(rig.store->save());
    };
    addDocument(1, u"我的护照"_qs, std::nullopt);
    addDocument(2, u"妈妈的护照"_qs, 9);
    ProfileScreenModel screen(rig.environment());
    const auto shown = [&] {
        QList<qint64> out;
        for (const QVariant &card : screen.docCards())
            out << card.toMap().value("id").toLongLong();
        return out;
    };
    ASSERT_EVENTUALLY_EQ(shown(), QList<qint64>{1});
    addDocument(3, u"我的驾照"_qs, std::nullopt);
    ASSERT_EVENTUALLY_EQ(shown(), (QList<qint64>{1, 3}));

    int saves = 0;
    QObject::connect(rig.store.get(), &DataStore::didSave, [&saves] { ++saves; });
    screen.setValue("city", "杭州");
    screen.setValue("sex", "男");
    screen.save();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(storedProfile(*rig.store, "city"), "杭州");
    // The save reads the documents again on a worker: let it end while the store's folder is there.
    QThreadPool::globalInstance()->waitForDone();
}

TEST_F(ProfileTest, LunarAndYearOnlyBirthdaysAndTheFamilyRow)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    SettingsRig rig;
    store(rig, "family", "配偶");
    ProfileScreenModel screen(rig.environment());
    EXPECT_TRUE(keys(screen.groups()).contains("family"));
    screen.birthday()->setLunar(true);
    screen.birthday()->setLunarMonth(12);
    screen.birthday()->setLunarDay(20);
    screen.birthday()->setLunarYear(QStringLiteral("1990"));
    screen.setValue("family", "");
    screen.save();
    EXPECT_EQ(storedProfile(*rig.store, "self_birthday_lunar"), "1");
    EXPECT_EQ(storedProfile(*rig.store, "birth_year"), "1991") << "lunar 1990-12-20 falls in January 1991";
    EXPECT_EQ(storedProfile(*rig.store, "family"), "<none>");

    // Only a year: the birthday entries go, the year stays.
    SettingsRig other;
    store(other, "birth_year", "1985");
    ProfileScreenModel yearOnly(other.environment());
    EXPECT_EQ(yearOnly.birthday()->yearOnly().toInt(), 1985);
    yearOnly.save();
    EXPECT_EQ(storedProfile(*other.store, "birth_year"), "1985");
    EXPECT_EQ(storedProfile(*other.store, "self_birthday"), "<none>");
}

TEST_F(ProfileTest, ScreenLoadsOffscreen)
{
    LanguageOverride chinese(QStringLiteral("zh"));
    WarningCollector warnings;
    SettingsRig rig;
    store(rig, "blood_type", "AB");
    // Many documents: the row makes the cards in view only, each with its document's texts.
    const QDateTime now = QDateTime::currentDateTime();
    for (qint64 id = 1; id <= 40; ++id)
        rig.store->context().insert(std::make_shared<Document>(id, u"passport"_qs, QStringLiteral("证件%1").arg(id), QString(),
                                                               QString(), std::nullopt, std::nullopt, QString(),
                                                               std::nullopt, now.addSecs(-id), now, std::nullopt));
    ASSERT_TRUE(rig.store->save());
    SettingsScreens screens(rig.environment());
    QObject *model = screens.profile();
    SettingsView view(QStringLiteral("ProfileScreen {}"), {{"model", QVariant::fromValue(model)}}, QSize(760, 2400));
    ASSERT_TRUE(view.item) << view.errors.toStdString();
    EXPECT_TRUE(view.find(QStringLiteral("profile-header")));
    ASSERT_EVENTUALLY_EQ(qobject_cast<ProfileScreenModel *>(model)->docCards().size(), 40);
    const QVariantMap first = qobject_cast<ProfileScreenModel *>(model)->docCards().first().toMap();
    QObject *card = nullptr;
    ASSERT_EVENTUALLY((card = view.find(QStringLiteral("doc-card-%1").arg(first.value("id").toLongLong()))));
    QStringList texts;
    for (const QObject *text : card->findChildren<QObject *>())
        if (text->metaObject()->indexOfProperty("text") >= 0)
            texts << text->property("text").toString();
    EXPECT_TRUE(texts.contains(first.value("title").toString())) << texts.join(u',').toStdString();
    const QVariantMap last = qobject_cast<ProfileScreenModel *>(model)->docCards().last().toMap();
    EXPECT_FALSE(view.find(QStringLiteral("doc-card-%1").arg(last.value("id").toLongLong())))
        << "a card out of view is not made";
    // The fields are made after the page, a slice each.
    QObject *phone = nullptr;
    ASSERT_EVENTUALLY((phone = view.find(QStringLiteral("profile-self_phone"))));
    phone->setProperty("text", QStringLiteral("13800000000"));
    EXPECT_EQ(qobject_cast<ProfileScreenModel *>(model)->values().value("self_phone").toString(), "13800000000");
    QObject *blood = nullptr;
    ASSERT_EVENTUALLY((blood = view.find(QStringLiteral("profile-blood_type"))));
    EXPECT_EQ(blood->property("value").toString(), "AB");
    view.bothSchemes();
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
