/*
 * Drives PersonScreenModel, the form behind one person's record, through loading, editing, saving,
 * deleting and binding the person to the user, and then checks what reached the store. Records are
 * put in with the two helpers and written with store->save() before a model that needs them is
 * made. The model's effects on its surroundings show up in toasts, backs and asked, which the
 * fixture base keeps, and in the hook results that PersonTest gathers. The last two tests load the
 * real PersonScreen scene on top of a model and fail on any warning collected meanwhile.
 */
#include "RecordFixture.h"

#include "DayValue.h"
#include "Document.h"
#include "Eventually.h"
#include "LocalImage.h"
#include "Person.h"
#include "PersonScreenModel.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

namespace {

// Adds a scriptable binding back end to the record fixture. A test sets bindState, oldDevices and
// bindFailure as the answers it wants, and reads bound and familyChanges to see what the model
// asked for.
class PersonTest : public RecordTest
{
protected:
    // Inserts a person without birthday, scope change or save; callers that need more set it on
    // the returned record and then save the store themselves.
    std::shared_ptr<Person> person(qint64 id, const QString &name, const QString &relation = QString())
    {
        auto record = insert(std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt,
                                                      QString(), QString(), clock, QString(), QString(), QString(),
                                                      QString(), false, QString()));
        // A uid that follows from the number lets a test name the one it expects: person 1 must
        // reach the bind hook as "uid-1".
        record->setUid(QStringLiteral("uid-%1").arg(id));
        return record;
    }
    // owner is the number of the person the document belongs to. image is the main picture and
    // extra the further ones, and both count when a deletion decides which files to remove.
    std::shared_ptr<Document> document(qint64 id, std::optional<qint64> owner, const std::optional<QString> &image,
                                       const QStringList &extra = {})
    {
        auto record = insert(std::make_shared<Document>(id, QStringLiteral("passport"), QString(), QString(), QString(),
                                                        std::nullopt, std::nullopt, QString(), image, clock, clock,
                                                        owner));
        record->setExtraImages(extra);
        return record;
    }
    // The hooks capture the fixture and read its members when called, not when the environment is
    // built. A test may therefore change bindState or bindFailure under a model that already
    // exists, and the next call sees the new value.
    RecordDeps bindingEnvironment()
    {
        RecordDeps env = environment();
        env.selfBinding.state = [this](const Person &) { return bindState; };
        // A claim is the one kind of binding that looks at outdated devices; with another kind the
        // model must report none, whatever oldDevices holds.
        env.selfBinding.needsOldDeviceCheck = [](const SelfBindHooks::State &state) {
            return state.kind == SelfBindHooks::Kind::claim;
        };
        env.selfBinding.outdatedDevices = [this] { return oldDevices; };
        env.selfBinding.oldDeviceWarning = [this]() -> std::optional<QString> {
            if (oldDevices.isEmpty())
                return std::nullopt;
            // The "old:" prefix marks the text as coming from this hook, so a toast reading
            // "old:旧电脑" proves that the model showed the hook's warning and not wording of its
            // own.
            return QStringLiteral("old:") + oldDevices.first();
        };
        // The outer lambda is a plain function: it notes the uid at once and hands bindFailure to
        // the inner coroutine. That coroutine captures nothing and takes the result by value, so
        // its frame owns what it returns even after the temporary lambda is gone.
        env.selfBinding.bind = [this](QString uid) -> QCoro::Task<std::optional<QString>> {
            bound << uid;
            return [](std::optional<QString> result) -> QCoro::Task<std::optional<QString>> {
                co_return result;
            }(bindFailure);
        };
        env.familyChanged = [this] { ++familyChanges; };
        return env;
    }

    SelfBindHooks::State bindState;
    QStringList oldDevices;
    // Uids in the order they were asked for, including attempts that then failed.
    QStringList bound;
    // Empty means the binding succeeds; a text makes it fail and is what the user gets to read.
    std::optional<QString> bindFailure;
    int familyChanges = 0;
};

TEST_F(PersonTest, NewPersonFormAndSave)
{
    // Number 0 stands for a person not stored yet, and the last argument chooses between a private
    // person (false) and one of the family (true).
    PersonScreenModel model(environment(), 0, false);
    model.load();
    EXPECT_EQ(model.title(), QStringLiteral("添加亲友"));
    EXPECT_EQ(model.headerTitle(), QStringLiteral("新的亲友"));
    EXPECT_FALSE(model.canSave());
    EXPECT_FALSE(model.showDelete());
    EXPECT_FALSE(model.selfOffered()); // no binding hook: no "本人"

    // Two blanks are enough of a name to save and are kept as typed. The optional texts differ:
    // blanks alone, or a blank and a line break, are stored as empty, while " 123 " keeps its
    // outer blanks because it holds something.
    model.setName(QStringLiteral("  "));
    EXPECT_TRUE(model.canSave());
    model.setProperty("realName", QStringLiteral("  "));
    model.setProperty("city", QStringLiteral(" \n"));
    model.setProperty("phone", QStringLiteral(" 123 "));
    model.setProperty("height", QStringLiteral("170"));
    model.saveTapped();
    const auto all = store->all<Person>();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()->name(), QStringLiteral("  "));
    EXPECT_TRUE(all.first()->realName().isEmpty());
    EXPECT_TRUE(all.first()->city().isEmpty());
    EXPECT_EQ(all.first()->phone(), QStringLiteral(" 123 "));
    EXPECT_EQ(all.first()->heightCm(), 170.0);
    EXPECT_EQ(all.first()->scope(), QStringLiteral("personal"));
    EXPECT_FALSE(all.first()->uid().isEmpty());
    EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("已保存")});
    EXPECT_EQ(backs, 1);

    // Shown again as typed without the decimal point.
    PersonScreenModel again(environment(), all.first()->id(), false);
    again.load();
    EXPECT_EQ(again.property("height").toString(), QStringLiteral("170"));
}

TEST_F(PersonTest, HeightReading)
{
    // Surrounding blanks are dropped before reading. Zero, negatives, words, "nan" and a number
    // too large for a double such as "1e400" all mean no height, and saving still succeeds.
    const struct
    {
        const char *typed;
        std::optional<double> stored;
    } cases[] = {
        {"170.5", 170.5}, {" 180 ", 180.0}, {"0", std::nullopt},   {"-3", std::nullopt},
        {"abc", std::nullopt}, {"", std::nullopt}, {"1e400", std::nullopt}, {"nan", std::nullopt},
    };
    auto record = person(1, QStringLiteral("阿甲"));
    ASSERT_TRUE(store->save());
    for (const auto &c : cases) {
        // The cases share one record, so their order matters: "0" follows " 180 " and must clear
        // the stored 180, not just leave it unchanged.
        PersonScreenModel model(environment(), 1, false);
        model.load();
        model.setProperty("height", QString::fromUtf8(c.typed));
        ASSERT_TRUE(model.save(false)) << c.typed;
        EXPECT_EQ(record->heightCm(), c.stored) << c.typed;
    }
}

TEST_F(PersonTest, BirthdayPartsReachTheRecord)
{
    auto record = person(1, QStringLiteral("阿甲"));
    record->setBirthYear(1960); // year only
    ASSERT_TRUE(store->save());
    {
        PersonScreenModel model(environment(), 1, false);
        model.load();
        // A birthday known by its year alone must survive being opened and saved untouched, with
        // no month or day made up for it.
        EXPECT_EQ(model.birthday()->yearOnly().toInt(), 1960);
        ASSERT_TRUE(model.save(false));
        EXPECT_EQ(record->birthYear(), 1960);
        EXPECT_EQ(record->birthMonth(), std::nullopt);
        EXPECT_FALSE(record->lunarBirthday());
    }
    {
        PersonScreenModel model(environment(), 1, false);
        model.load();
        model.birthday()->setBirthDate(DayValue::of(Day{1988, 5, 20}));
        // The year picked with "knowYear" still on from a year-only birthday is the birth year.
        ASSERT_TRUE(model.save(false));
        EXPECT_EQ(record->birthYear(), 1988);
        // Switching the year off drops 1988 from the record but keeps 20 May, so the date still
        // works as a birthday without an age.
        model.birthday()->setKnowYear(false);
        ASSERT_TRUE(model.save(false));
        EXPECT_EQ(record->birthYear(), std::nullopt);
        EXPECT_EQ(record->birthMonth(), 5);
        EXPECT_EQ(record->birthDay(), 20);
        // Lunar with no day: nothing of month and day is stored, the flag stays off.
        model.birthday()->setLunar(true);
        model.birthday()->setLunarDay(QVariant());
        ASSERT_TRUE(model.save(false));
        EXPECT_FALSE(record->lunarBirthday());
        EXPECT_EQ(record->birthMonth(), std::nullopt);
        // The same form carries on after the incomplete save: giving day 8 is all it takes for the
        // lunar flag and the day to be stored, so the form itself had stayed lunar.
        model.birthday()->setLunarDay(8);
        ASSERT_TRUE(model.save(false));
        EXPECT_TRUE(record->lunarBirthday());
        EXPECT_EQ(record->birthDay(), 8);
    }
}

TEST_F(PersonTest, RelationChipsAndSelfChoice)
{
    person(1, QStringLiteral("阿甲"), QStringLiteral("妈妈"));
    ASSERT_TRUE(store->save());
    PersonScreenModel model(bindingEnvironment(), 1, false);
    model.load();
    EXPECT_EQ(model.relationCategoryNow().toString(), QStringLiteral("父母"));
    // Choosing the category the relation already belongs to keeps the finer word: 妈妈 falls under
    // 父母 and is not replaced by it.
    model.chooseRelation(QStringLiteral("父母"));
    EXPECT_EQ(model.relation(), QStringLiteral("妈妈"));
    // Being the user and having a relation exclude each other on the form. Choosing self leaves no
    // category selected, and choosing 子女 afterwards takes the self choice back.
    model.toggleSelf();
    EXPECT_TRUE(model.bindSelf());
    EXPECT_TRUE(model.relationCategoryNow().isNull());
    model.chooseRelation(QStringLiteral("子女"));
    EXPECT_EQ(model.relation(), QStringLiteral("子女"));
    EXPECT_FALSE(model.bindSelf());
    model.chooseRelation(QString());
    EXPECT_TRUE(model.relation().isEmpty());
    EXPECT_EQ(model.relationCategoryNow().toString(), QString());

    bindState = {SelfBindHooks::Kind::claimedByOther, QStringLiteral("小李")};
    // With the person claimed by someone else, the form names the claimant, offers no deletion and
    // ignores the self toggle.
    PersonScreenModel claimed(bindingEnvironment(), 1, false);
    EXPECT_EQ(claimed.claimant(), QStringLiteral("小李"));
    EXPECT_FALSE(claimed.showDelete());
    claimed.toggleSelf();
    EXPECT_FALSE(claimed.bindSelf());
}

TEST_F(PersonTest, DeleteTitles)
{
    auto family = person(1, QStringLiteral("阿甲"));
    family->setScope(QStringLiteral("family"));
    person(2, QStringLiteral("阿乙"));
    person(3, QStringLiteral("阿丙"));
    // All three documents belong to person 2, so each person gets a different title: the family
    // warning, the count of 3, and the bare question.
    for (int i = 1; i <= 3; ++i)
        document(i, 2, std::nullopt);
    ASSERT_TRUE(store->save());
    const QString titles[] = {
        QStringLiteral("删除 阿甲？删除后，家里每个人的设备上都会删除阿甲和他的证件。"),
        QStringLiteral("删除 阿乙？TA 名下的 3 份证件和照片也会一并删除。"),
        QStringLiteral("删除 阿丙？"),
    };
    for (int id = 1; id <= 3; ++id) {
        PersonScreenModel model(environment(), id, false);
        model.load();
        // Titles are listed in the order of the numbers, which start at 1: person 2 is checked
        // against titles[1].
        EXPECT_EQ(model.deleteTitle(), titles[id - 1]);
        EXPECT_EQ(model.docCards().size(), id == 2 ? 3 : 0);
    }
    // The family's own warning where the application gives one.
    RecordDeps warned = environment();
    warned.familyDeleteWarning = [](const QString &name) { return QStringLiteral("<%1>").arg(name); };
    PersonScreenModel model(warned, 1, false);
    model.load();
    // The hook supplies what follows the question; the question with the name stays in front.
    EXPECT_EQ(model.deleteTitle(), QStringLiteral("删除 阿甲？<阿甲>"));
}

TEST_F(PersonTest, DeleteRemovesDocumentsThenOnlyUnusedFiles)
{
    const QDir images(LocalImage::directory());
    for (const char *name : {"a.jpg", "b.jpg", "shared.jpg", "other.jpg"}) {
        QFile file(images.filePath(QString::fromLatin1(name)));
        // Opening for writing creates an empty file, which is enough because the test looks at
        // existence alone.
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    person(1, QStringLiteral("阿甲"));
    person(2, QStringLiteral("阿乙"));
    document(1, 1, QStringLiteral("a.jpg"), {QStringLiteral("b.jpg"), QStringLiteral("sha256:abc"),
                                             QStringLiteral("../other.jpg")});
    document(2, 1, QStringLiteral("shared.jpg"));
    document(3, 2, QStringLiteral("shared.jpg"));
    document(4, 2, QStringLiteral("other.jpg"));
    ASSERT_TRUE(store->save());

    PersonScreenModel model(environment(), 1, false);
    model.load();
    model.remove();
    EXPECT_FALSE(store->person(1));
    EXPECT_TRUE(store->person(2));
    EXPECT_FALSE(store->document(1));
    EXPECT_FALSE(store->document(2));
    EXPECT_TRUE(store->document(3));
    EXPECT_FALSE(images.exists(QStringLiteral("a.jpg")));
    EXPECT_FALSE(images.exists(QStringLiteral("b.jpg")));
    // Still named by another person's document; a path never reaches outside the folder.
    EXPECT_TRUE(images.exists(QStringLiteral("shared.jpg")));
    EXPECT_TRUE(images.exists(QStringLiteral("other.jpg")));
    // Without a name, exists() asks about the folder itself: entries such as "sha256:abc" that
    // name no picture here must not lead to the folder being removed.
    EXPECT_TRUE(images.exists());
    EXPECT_EQ(backs, 1);
}

TEST_F(PersonTest, VanishedRecordClosesAndGiftPrompt)
{
    // Number 9 was never stored, as if the record had been deleted elsewhere before the screen
    // opened: loading tells the user and goes back once.
    PersonScreenModel gone(environment(), 9, false);
    gone.load();
    EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("这条记录已经不在了")});
    EXPECT_EQ(backs, 1);

    // The relation is added in brackets when there is one, and empty notes read 暂无 so that the
    // sentence stays complete.
    EXPECT_EQ(PersonScreenModel::giftPrompt(QStringLiteral("妈妈"), QStringLiteral("妈妈"), QString()),
              QStringLiteral("帮我给妈妈（我的妈妈）想想生日祝福和礼物。已知信息：暂无"));
    EXPECT_EQ(PersonScreenModel::giftPrompt(QStringLiteral("小满"), QString(), QStringLiteral("喜欢猫")),
              QStringLiteral("帮我给小满想想生日祝福和礼物。已知信息：喜欢猫"));
    person(1, QStringLiteral("妈妈"), QStringLiteral("妈妈"));
    ASSERT_TRUE(store->save());
    PersonScreenModel model(environment(), 1, false);
    model.load();
    EXPECT_TRUE(model.headerSubtitle().isEmpty());
    model.giftIdeas();
    ASSERT_EQ(asked.size(), 1);
    EXPECT_TRUE(asked.first().startsWith(QStringLiteral("帮我给妈妈（我的妈妈）")));
}

TEST_F(PersonTest, BindingAsTheUser)
{
    person(1, QStringLiteral("阿甲"), QStringLiteral("朋友"));
    ASSERT_TRUE(store->save());
    PersonScreenModel model(bindingEnvironment(), 1, false);
    model.load();
    model.setRelation(QStringLiteral("同事"));
    model.toggleSelf();
    // With self chosen, saving stops at the question and writes nothing until confirmBind().
    // Cancelling closes the question but keeps the choice, so the next tap asks again.
    model.saveTapped();
    EXPECT_TRUE(model.confirmSelf());
    EXPECT_EQ(model.bindTitle(), QStringLiteral("把『阿甲』设为你本人？"));
    EXPECT_EQ(store->person(1)->relation(), QStringLiteral("朋友")); // nothing saved yet
    model.setConfirmSelf(false); // "取消"
    EXPECT_TRUE(model.bindSelf());

    // A failure leaves the screen open, the form saved, the relation unchanged by a binding.
    bindFailure = QStringLiteral("没有成功：坏了");
    model.saveTapped();
    model.confirmBind();
    // The binding runs as a coroutine, so its outcome is checked once binding() has turned false.
    ASSERT_EVENTUALLY(!model.binding());
    EXPECT_EQ(bound, QStringList{QStringLiteral("uid-1")});
    EXPECT_EQ(toasts.last(), QStringLiteral("没有成功：坏了"));
    EXPECT_EQ(store->person(1)->relation(), QStringLiteral("朋友"));
    EXPECT_EQ(backs, 0);

    bindFailure.reset();
    model.confirmBind();
    ASSERT_EVENTUALLY(!model.binding());
    EXPECT_EQ(toasts.last(), QStringLiteral("已设为本人"));
    // One change after two attempts: the failed one told the family nothing.
    EXPECT_EQ(familyChanges, 1);
    EXPECT_EQ(backs, 1);
}

TEST_F(PersonTest, OldDeviceStopsAClaimBeforeSaving)
{
    person(1, QStringLiteral("阿甲"));
    ASSERT_TRUE(store->save());
    bindState = {SelfBindHooks::Kind::claim, {}};
    oldDevices = {QStringLiteral("旧电脑")};
    PersonScreenModel model(bindingEnvironment(), 1, false);
    model.load();
    EXPECT_EQ(model.bindTitle(), QStringLiteral("把「阿甲」认领为你本人？"));
    EXPECT_EQ(model.oldDevices(), QStringList{QStringLiteral("旧电脑")});
    model.setName(QStringLiteral("改了"));
    // The device test comes before the form is saved. The edited name therefore stays out of the
    // store and the bind hook is never reached.
    model.confirmBind();
    EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("old:旧电脑")});
    EXPECT_TRUE(bound.isEmpty());
    EXPECT_EQ(store->person(1)->name(), QStringLiteral("阿甲"));

    // A plain binding makes no device test.
    bindState = {SelfBindHooks::Kind::plain, {}};
    // The old device is still listed in the fixture; the empty answer comes from the kind alone,
    // which the existing model reads afresh.
    EXPECT_TRUE(model.oldDevices().isEmpty());
}

TEST_F(PersonTest, FamilyPersonIsMarkedSeen)
{
    QList<QStringList> seen;
    RecordDeps env = bindingEnvironment();
    env.markPeopleSeen = [&seen](const QStringList &uids) { seen << uids; };
    PersonScreenModel model(env, 0, true);
    model.setName(QStringLiteral("表姐"));
    const auto uid = model.save(false);
    ASSERT_TRUE(uid);
    EXPECT_EQ(store->all<Person>().first()->scope(), QStringLiteral("family"));
    // One call with the one uid that save() returned, so a person the user has just added is not
    // announced back as new.
    EXPECT_EQ(seen, QList<QStringList>{{*uid}});
    EXPECT_EQ(familyChanges, 1);

    // A private person is not the family's to see.
    PersonScreenModel priv(env, 0, false);
    priv.setName(QStringLiteral("同事"));
    ASSERT_TRUE(priv.save(false));
    EXPECT_EQ(seen.size(), 1);
}

// Years of documents make only the cards in view; the card that adds one waits at the end.
TEST_F(PersonTest, ALongRowOfDocumentsMakesOnlyTheCardsInView)
{
    person(1, QStringLiteral("阿甲"));
    for (qint64 id = 1; id <= 120; ++id)
        document(id, 1, std::nullopt);
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    {
        PersonScreenModel model(bindingEnvironment(), 1, false);
        auto scene = load(QStringLiteral("PersonScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        QQuickItem *list = scene->find(QStringLiteral("doc-cards"));
        ASSERT_TRUE(list);
        // The count covers the documents alone; the adding card is not one of the 120.
        EXPECT_EQ(list->property("count").toInt(), 120);
        int made = 0;
        for (qint64 id = 1; id <= 120; ++id)
            made += scene->find(QStringLiteral("doc-card-%1").arg(id)) != nullptr;
        // The lower bound guards against a list that makes no cards at all, which the upper bound
        // would let pass.
        EXPECT_GT(made, 0);
        EXPECT_LT(made, 30);
        QMetaObject::invokeMethod(list, "positionViewAtEnd");
        // The cards at the end are made after the view has moved, so the scene has to settle
        // before the adding card is looked up.
        scene->settle();
        QQuickItem *add = scene->find(QStringLiteral("doc-card-add"));
        ASSERT_TRUE(add);
        EXPECT_TRUE(add->isVisible());
    }
    // Checked after the block, so warnings raised while the scene is taken down count as well.
    // Within it the model is declared first and thus outlives the scene bound to it.
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

TEST_F(PersonTest, ScreensLoadWithoutWarnings)
{
    auto record = person(1, QStringLiteral("阿甲"), QStringLiteral("妈妈"));
    record->setBirthMonth(3);
    record->setBirthDay(8);
    record->setLunarBirthday(true);
    person(2, QStringLiteral("阿乙"));
    document(1, 1, std::nullopt);
    ASSERT_TRUE(store->save());
    WarningCollector warnings;
    {
        PersonScreenModel fresh(bindingEnvironment(), 0, false);
        auto scene = load(QStringLiteral("PersonScreen"), &fresh);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_FALSE(scene->find(QStringLiteral("person-gift"))->isVisible());
    }
    {
        PersonScreenModel model(bindingEnvironment(), 1, false);
        auto scene = load(QStringLiteral("PersonScreen"), &model);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("doc-card-1")));
        EXPECT_TRUE(scene->find(QStringLiteral("doc-card-add")));
        EXPECT_TRUE(scene->find(QStringLiteral("birthday-lunar"))->isVisible());
        // A lunar birth year whose twelfth month had no 30th (2024): the field says so.
        QQuickItem *missing = scene->find(QStringLiteral("lunar-date-missing"));
        ASSERT_TRUE(missing);
        // The note exists from the start and changes visibility alone, which is why one pointer
        // serves all three checks.
        EXPECT_FALSE(missing->isVisible());
        model.birthday()->setLunarMonth(12);
        model.birthday()->setLunarDay(30);
        // The leading blank must not stop the year from being read. Lunar 2024 ends its twelfth
        // month on day 29, so day 30 is missing and the note appears; in 2023 that month has 30
        // days and the note goes away.
        model.birthday()->setLunarYear(QStringLiteral(" 2024"));
        scene->settle();
        EXPECT_TRUE(missing->isVisible());
        model.birthday()->setLunarYear(QStringLiteral("2023"));
        scene->settle();
        EXPECT_FALSE(missing->isVisible());
        EXPECT_TRUE(scene->find(QStringLiteral("relation-chip-2")));
        model.toggleSelf();
        model.saveTapped();
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("self-bind-confirm")));
    }
    {
        PersonScreenModel solar(bindingEnvironment(), 2, false);
        auto scene = load(QStringLiteral("PersonScreen"), &solar);
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        // Person 2 has no birthday at first; once a solar date is set, the choice whether the year
        // is known comes into view.
        solar.birthday()->setBirthDate(DayValue::of(Day{2000, 2, 29}));
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("birthday-know-year"))->isVisible());
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
