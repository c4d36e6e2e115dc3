/*
 * Checks the stored record types, first in memory and then through a store file. The in-memory
 * tests cover what constructors fill in, how uids are made, how calendar days map to day numbers,
 * and which fields a bulk change may touch. The last test inserts one record for each model of the
 * schema, saves, opens the file again and compares field by field. Adding a model to the schema
 * therefore also means adding a record to that test's list, at the matching place.
 */
#include "DataStore.h"
#include "Records.h"
#include "Uid.h"

#include "TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// A fixed moment in UTC, so comparisons depend neither on the clock nor on the time zone of the
// machine.
const QDateTime kRecordModelsTime = QDateTime::fromMSecsSinceEpoch(1700000000000, Qt::UTC);

// Fills the message with values that differ from the defaults, so a field lost on the way into a
// record or back shows up as a difference.
StoredMessage fullMessage()
{
    StoredMessage m;
    // The record does not keep this number: it takes the one passed to its constructor.
    m.id = 0;
    m.conversationId = 4;
    m.role = QStringLiteral("assistant");
    m.content = QStringLiteral("好的");
    m.imagePath = QStringLiteral("a.png");
    m.toolCallsJSON = QStringLiteral("[{\"id\":\"c1\"}]");
    m.toolCallId = QStringLiteral("c1");
    m.toolName = QStringLiteral("add_note");
    m.toolArgs = QStringLiteral("{}");
    m.toolTitle = QStringLiteral("记笔记");
    m.toolStatus = QStringLiteral("pending");
    m.error = QStringLiteral("超时");
    m.createdAt = kRecordModelsTime;
    m.cardJSON = QStringLiteral("{\"kind\":\"note\"}");
    m.extraImages = {QStringLiteral("b.png"), QStringLiteral("sha256:abc")};
    m.ending = QStringLiteral("stopped");
    return m;
}

} // namespace

TEST(RecordModelsTest, MessageRecordTakesItsOwnNumberAndGivesEveryFieldBack)
{
    const StoredMessage m = fullMessage();
    MessageRecord record(m, 57);
    EXPECT_EQ(record.id(), 57);
    // 36 is the length of a UUID in text: 32 hex digits and 4 hyphens.
    EXPECT_EQ(record.uid().size(), 36);

    // The number is the one permitted difference; comparing whole messages covers the rest at
    // once.
    StoredMessage expected = m;
    expected.id = 57;
    EXPECT_EQ(record.storedMessage(), expected);

    // With no optional values given, the record must report them as absent, not as empty strings.
    // The image list has no absent state and is simply empty.
    StoredMessage bare;
    bare.role = QStringLiteral("user");
    MessageRecord plain(bare, 1);
    EXPECT_EQ(plain.extraImages(), QStringList());
    EXPECT_FALSE(plain.imagePath().has_value());
    EXPECT_FALSE(plain.toolStatus().has_value());
}

TEST(RecordModelsTest, ApplyWritesOnlyTheChangeableFields)
{
    MessageRecord record(fullMessage(), 9);
    StoredMessage change;
    // These values differ from the row's on purpose. The id, conversation, role, tool calls, tool
    // name and creation time must be ignored, while the content and the tool status must go
    // through.
    change.id = 100;
    change.conversationId = 77;
    change.role = QStringLiteral("tool");
    change.content = QStringLiteral("已完成");
    change.toolCallsJSON = QStringLiteral("[]");
    change.toolName = QStringLiteral("other");
    change.createdAt = kRecordModelsTime.addDays(1);
    change.toolStatus = QStringLiteral("approved");
    // imagePath, toolTitle, error and cardJSON hold no value: the row's become empty too.
    record.apply(change);

    EXPECT_EQ(record.id(), 9);
    EXPECT_EQ(record.conversationId(), 4);
    EXPECT_EQ(record.role(), QStringLiteral("assistant"));
    EXPECT_EQ(record.toolCallsJSON(), std::optional<QString>(QStringLiteral("[{\"id\":\"c1\"}]")));
    // The change leaves toolCallId and toolArgs unset, and the row still keeps its own, unlike the
    // changeable fields, where an unset value clears the row's.
    EXPECT_EQ(record.toolCallId(), std::optional<QString>(QStringLiteral("c1")));
    EXPECT_EQ(record.toolName(), std::optional<QString>(QStringLiteral("add_note")));
    EXPECT_EQ(record.toolArgs(), std::optional<QString>(QStringLiteral("{}")));
    EXPECT_EQ(record.createdAt(), kRecordModelsTime);

    EXPECT_EQ(record.content(), QStringLiteral("已完成"));
    EXPECT_EQ(record.toolStatus(), std::optional<QString>(QStringLiteral("approved")));
    EXPECT_FALSE(record.toolTitle().has_value());
    EXPECT_FALSE(record.error().has_value());
    EXPECT_FALSE(record.imagePath().has_value());
    EXPECT_FALSE(record.cardJSON().has_value());
    // An empty list in the change clears the images too; it does not mean that they stay as they
    // were.
    EXPECT_EQ(record.extraImages(), QStringList());
}

TEST(RecordModelsTest, KeyedSingletonsGetTheSameUidOnEveryDevice)
{
    // The uid follows from the key alone. The number beside it, 2 or 7, has no part in it, so two
    // devices that made the same card separately still hold one record.
    EXPECT_EQ(UserCard(QStringLiteral("finance"), 2).uid(), UserCard(QStringLiteral("finance"), 7).uid());
    // The literal pins the derivation itself. If it changed, records already stored under the old
    // uid would no longer match new ones with the same key. The 8 that opens the third group marks
    // a version 8 UUID, unlike the time-ordered version 7 checked below.
    EXPECT_EQ(UserCard(QStringLiteral("finance"), 2).uid(), QStringLiteral("8255ae67-e235-8c3e-8a4e-10827e5ac3c7"));
    EXPECT_EQ(ProfileEntry(QStringLiteral("city"), QStringLiteral("杭州")).uid(),
              QStringLiteral("6f5685cf-1680-8ad7-a627-6bea5e5427be"));
    EXPECT_EQ(FamilyMeta(QStringLiteral("我家")).uid(), QStringLiteral("f85d4d14-55c1-844e-91ea-d3b7c559c2a5"));
    EXPECT_EQ(FamilyDevice(QStringLiteral("m"), QStringLiteral("a1b2c3d4"), {}, {}, {}).uid(),
              QStringLiteral("2cf766e5-f9aa-8576-ad19-677e07c27b49"));
    EXPECT_EQ(AssetVaultRecord(QStringLiteral("main"), QStringLiteral("{}")).uid(),
              QStringLiteral("fddfb9cc-8e76-887f-a936-bd2ca6c2f8fc"));
    // A uid passed in is taken as it is and not derived again.
    EXPECT_EQ(FamilyMember(QStringLiteral("given-uid"), std::nullopt, QStringLiteral("我"), kRecordModelsTime).uid(),
              QStringLiteral("given-uid"));

    // The rebuild path starts from the schema default, which for the family header is its keyed uid.
    EXPECT_EQ(FamilyMeta::staticSchema().fields.at(FamilyMeta::f_uid).defaultValue.toString(),
              QStringLiteral("f85d4d14-55c1-844e-91ea-d3b7c559c2a5"));

    // An entry with an empty value still gets its time of change.
    const ProfileEntry empty(QStringLiteral("city"), QString());
    EXPECT_TRUE(empty.updatedAt().isValid());
}

TEST(RecordModelsTest, FreshUidsAreTimeOrderedAcrossModels)
{
    const QString earlier = Conversation(1, QStringLiteral("新对话"), kRecordModelsTime, kRecordModelsTime).uid();
    // The extra 5 ms keeps the two timestamps apart, so the order rests on the leading time digits
    // and not on the random ones behind them.
    const QString later = newUid(quint64(QDateTime::currentMSecsSinceEpoch()) + 5);
    EXPECT_LT(earlier, later);
    // Position 14 follows 8 digits, a hyphen, 4 digits and another hyphen. It holds the version,
    // and in version 7 the text starts with the time, which is why comparing strings gives time
    // order.
    EXPECT_EQ(earlier.mid(14, 1), QStringLiteral("7"));
}

TEST(RecordModelsTest, DayNumbersOfRecordsRoundTripAroundNineteenSeventy)
{
    // Days count from 1970-01-01 as 0. The 56 years up to 2026 hold 14 leap days, giving 20454,
    // and December 15 comes 348 days after January 1, giving 20802.
    EXPECT_EQ(BriefingRecord(Day{2026, 12, 15}, QStringLiteral("{}")).date(), 20802);
    EXPECT_EQ(BriefingRecord(Day{1969, 12, 31}, QStringLiteral("{}")).date(), -1);

    // Covers both sides of day 0, a leap day, and a date far below zero: 1900-03-01 is -25508, in
    // a year without a February 29. Rounding towards zero in a conversion would shift such
    // negative days.
    for (const Day day : {Day{1969, 12, 31}, Day{1970, 1, 1}, Day{1900, 3, 1}, Day{2024, 2, 29}}) {
        SCOPED_TRACE(day.description().toStdString());
        EXPECT_EQ(ExpenseRecord(1, 10.0, QStringLiteral("餐饮"), {}, day, kRecordModelsTime).day(), day);
        EXPECT_EQ(MoodRecord(1, 4, {}, day, kRecordModelsTime).day(), day);
        EXPECT_EQ(Goal(1, {}, {}, QStringLiteral("active"), day, kRecordModelsTime).targetDay(), day);
        EXPECT_EQ(GoalStep(1, 1, 0, {}, {}, day, false).dueDay(), day);
        // This getter returns the bare number, so it is compared with dayNumber() and not with the
        // day.
        EXPECT_EQ(PlanEntryRecord(1, 1, QStringLiteral("paid"), 1, day, std::nullopt, QStringLiteral("{}"), kRecordModelsTime)
                      .date(),
                  day.dayNumber());
    }
    EXPECT_EQ(PlanEntryRecord(1, 1, QStringLiteral("paid"), 1, Day{1969, 12, 31}, {}, QStringLiteral("{}"), kRecordModelsTime).date(),
              -1);

    // An absent day must stay absent and not become 0, which is a real date.
    Goal goal(1, QStringLiteral("跑步"), {}, QStringLiteral("active"), std::nullopt, kRecordModelsTime);
    EXPECT_FALSE(goal.targetDay().has_value());
    GoalStep step(1, 1, 0, {}, {}, Day{2024, 1, 1}, false);
    // Clearing a date that was set must leave nothing behind, just as if none had been given.
    step.setDueDate(std::nullopt);
    EXPECT_FALSE(step.dueDay().has_value());

    // The issue date is absent and the expiry is 0. Treating 0 as not set would lose 1970-01-01,
    // so the two cases must be told apart by the optional and not by the number.
    Document doc(1, QStringLiteral("passport"), {}, {}, {}, std::nullopt, 0, {}, std::nullopt, kRecordModelsTime, kRecordModelsTime,
                 std::nullopt);
    EXPECT_EQ(doc.expiryDay(), (Day{1970, 1, 1}));
    EXPECT_FALSE(doc.issuedDay().has_value());
    // A negative number is a date as well and not a marker: -1 is the last day of 1969.
    doc.setExpiry(-1);
    EXPECT_EQ(doc.expiryDay(), (Day{1969, 12, 31}));
}

TEST(RecordModelsTest, DocumentImagesSkipNamesNotYetOnThisDevice)
{
    // The main image is absent here, so the names come from the extra images alone. A sha256:
    // entry names content that has no local file yet and is left out.
    Document doc(1, QStringLiteral("id_card"), {}, {}, {}, {}, {}, {}, std::nullopt, kRecordModelsTime, kRecordModelsTime, {});
    doc.setExtraImages({QStringLiteral("a.jpg"), QStringLiteral("sha256:0f3c"), QStringLiteral("b.jpg")});
    EXPECT_EQ(doc.imageNames(), QStringList({QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    // A main image that is present but empty still counts and takes the first place in the list.
    doc.setImagePath(QString());
    EXPECT_EQ(doc.imageNames(), QStringList({QString(), QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));

    // setImages splits its list: the first name becomes the main image and the others the extra
    // ones. An empty list clears both.
    doc.setImages({});
    EXPECT_FALSE(doc.imagePath().has_value());
    EXPECT_EQ(doc.extraImages(), QStringList());
    doc.setImages({QStringLiteral("one.jpg")});
    EXPECT_EQ(doc.imagePath(), std::optional<QString>(QStringLiteral("one.jpg")));
    EXPECT_EQ(doc.extraImages(), QStringList());
    // The sha256: entry is kept in storage; it is imageNames() that skips it when reading.
    doc.setImages({QStringLiteral("x"), QStringLiteral("sha256:y"), QStringLiteral("z")});
    EXPECT_EQ(doc.extraImages(), QStringList({QStringLiteral("sha256:y"), QStringLiteral("z")}));
}

TEST(RecordModelsTest, PersonDefaultsAndExtraFields)
{
    // Scope, city and height are not constructor arguments, so the checks below see the defaults.
    Person a(1, QStringLiteral("老妈"), QStringLiteral("妈妈"), 5, 3, 1960, {}, {}, kRecordModelsTime, QStringLiteral("女"), {}, {},
             {}, true, QStringLiteral("李梅"));
    EXPECT_EQ(a.scope(), QStringLiteral("personal"));
    EXPECT_EQ(a.city(), QString());
    EXPECT_FALSE(a.heightCm().has_value());

    // Has no birthday, relation or real name, so a copy that reached too far would wipe the values
    // of the first person.
    Person b(2, QStringLiteral("b"), {}, {}, {}, {}, {}, {}, kRecordModelsTime, {}, {}, {}, {}, false, {});
    b.setScope(QStringLiteral("family"));
    b.setCity(QStringLiteral("杭州"));
    b.setOccupation(QStringLiteral("医生"));
    b.setHeightCm(162.5);
    b.setMedications(QStringLiteral("降压药"));
    b.setConditions(QStringLiteral("高血压"));
    b.setEyesight(QStringLiteral("5.0"));

    a.copyExtraFields(b);
    EXPECT_EQ(a.city(), QStringLiteral("杭州"));
    EXPECT_EQ(a.occupation(), QStringLiteral("医生"));
    EXPECT_EQ(a.heightCm(), std::optional<double>(162.5));
    EXPECT_EQ(a.medications(), QStringLiteral("降压药"));
    EXPECT_EQ(a.conditions(), QStringLiteral("高血压"));
    EXPECT_EQ(a.eyesight(), QStringLiteral("5.0"));
    // From here on the fields must be untouched: scope, names, relation and birthday say who the
    // person is and are not part of the copy, although the other record has a different scope.
    EXPECT_EQ(a.scope(), QStringLiteral("personal"));
    EXPECT_EQ(a.name(), QStringLiteral("老妈"));
    EXPECT_EQ(a.realName(), QStringLiteral("李梅"));
    EXPECT_EQ(a.relation(), QStringLiteral("妈妈"));
    EXPECT_EQ(a.birthMonth(), std::optional<int>(5));
    EXPECT_TRUE(a.lunarBirthday());
}

TEST(RecordModelsTest, RepeatRuleIsReadExactly)
{
    // Matching is by exact upper-case text. Lower case, empty or unknown rules do not fail but
    // read as no repeat, so a reminder with such a rule does not recur.
    const struct
    {
        const char *rule;
        Repeat kind;
    } cases[] = {{"NONE", Repeat::None},       {"MONTHLY", Repeat::Monthly}, {"YEARLY", Repeat::Yearly},
                 {"monthly", Repeat::None},    {"", Repeat::None},           {"WEEKLY", Repeat::None}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.rule);
        Reminder r(1, {}, {}, 0, QString::fromLatin1(c.rule), false, std::nullopt, kRecordModelsTime);
        EXPECT_EQ(r.repeatKind(), c.kind);
    }
}

TEST(RecordModelsTest, PlanAndVaultRecordsStartWithTheirDefaults)
{
    const PlanRecord plan(1, QStringLiteral("loan"), QStringLiteral("房贷"), QStringLiteral("{}"), std::nullopt, false);
    EXPECT_EQ(plan.status(), QStringLiteral("active"));
    EXPECT_FALSE(plan.remindTime().has_value());
    EXPECT_EQ(plan.note(), QString());
    // At least as late, not equal, which leaves room for two separate readings of the clock.
    EXPECT_GE(plan.updatedAt(), plan.createdAt());
    EXPECT_EQ(plan.uid().size(), 36);

    const AssetRecord asset(1, QStringLiteral("邮箱"));
    EXPECT_EQ(asset.kind(), QStringLiteral("other"));
    // Tags and ext start as an empty JSON array and object and not as empty strings, so they parse
    // as JSON from the start.
    EXPECT_EQ(asset.tags(), QStringLiteral("[]"));
    EXPECT_EQ(asset.ext(), QStringLiteral("{}"));
    EXPECT_EQ(asset.notes(), QString());
    EXPECT_FALSE(asset.favorite());
    EXPECT_FALSE(asset.serviceId().has_value());
    EXPECT_FALSE(asset.quota().has_value());

    const AssetFieldRecord field(1, 1, QStringLiteral("密码"), QStringLiteral("pp1:x"), QStringLiteral("password"));
    EXPECT_EQ(field.sort(), 0);
    EXPECT_EQ(field.meta(), QStringLiteral("{}"));
}

class RecordStorageTest : public OndravaTest
{
};

// Every model is written and read back through a store file, field by field.
TEST_F(RecordStorageTest, EveryModelSurvivesAReopen)
{
    const QString path = env.path(QStringLiteral("models.store"));
    // Declared outside the block so that the originals outlive the store they were saved through
    // and can be compared with what the second store reads.
    QList<std::shared_ptr<PersistentRecord>> made;
    {
        QString error;
        auto store = DataStore::open(path, &error);
        ASSERT_TRUE(store) << error.toStdString();
        // Before 1970, so its day number is -2 and the sign has to survive storage as well.
        const Day day{1969, 12, 30};
        // The order must be that of DataStore::schemaModels(), because the two lists are compared
        // by position. The values include awkward ones: absent and empty fields, negative numbers,
        // and 12345678901, which does not fit in 32 bits.
        made = {
            std::make_shared<Conversation>(1, QStringLiteral("新对话"), kRecordModelsTime, kRecordModelsTime.addSecs(1)),
            std::make_shared<MessageRecord>(fullMessage(), 1),
            std::make_shared<Memory>(1, QStringLiteral("喜欢喝茶"), QStringLiteral("preference"), 3,
                                     QStringLiteral("chat"), kRecordModelsTime, kRecordModelsTime),
            std::make_shared<Document>(1, QStringLiteral("passport"), QStringLiteral("护照"), QStringLiteral("E1"),
                                       QStringLiteral("张三"), -5, 20000, QStringLiteral("n"),
                                       QStringLiteral("p.jpg"), kRecordModelsTime, kRecordModelsTime, 3),
            std::make_shared<Person>(1, QStringLiteral("老妈"), QStringLiteral("妈妈"), 2, 29, 1960,
                                     QStringLiteral("123"), QString(), kRecordModelsTime, QStringLiteral("女"), QStringLiteral("A"), QString(),
                                     QString(), true, QStringLiteral("李梅")),
            std::make_shared<Reminder>(1, QStringLiteral("交房租"), QString(), 19800, QStringLiteral("MONTHLY"), false, 540,
                                       kRecordModelsTime),
            std::make_shared<InboxItem>(1, QStringLiteral("brief:2024-03-05"), QStringLiteral("briefing"),
                                        QStringLiteral("t"), QStringLiteral("b"), 0, QStringLiteral("p"), true, false,
                                        kRecordModelsTime),
            std::make_shared<ExpenseRecord>(1, -1234.5, QStringLiteral("收入"), QString(), day, kRecordModelsTime),
            std::make_shared<MoodRecord>(1, 5, QString(), day, kRecordModelsTime),
            std::make_shared<HealthRecord>(1, QStringLiteral("blood_pressure"), 120.0, 80.0, QStringLiteral("mmHg"), QString(),
                                           kRecordModelsTime),
            std::make_shared<Meal>(1, QStringLiteral("面条"), 500, QStringLiteral("lunch"), std::nullopt, day, kRecordModelsTime),
            std::make_shared<Note>(1, QStringLiteral("t"), QStringLiteral("c"), QStringLiteral("a,b"), true, kRecordModelsTime,
                                   kRecordModelsTime),
            std::make_shared<Goal>(1, QStringLiteral("跑步"), QString(), QStringLiteral("active"), day, kRecordModelsTime),
            std::make_shared<GoalStep>(1, 1, 0, QStringLiteral("买鞋"), QString(), std::nullopt, true),
            std::make_shared<UserCard>(QStringLiteral("mood"), 3),
            std::make_shared<ProfileEntry>(QStringLiteral("city"), QStringLiteral("杭州")),
            std::make_shared<ActionLogRecord>(1, ActionLog{QStringLiteral("add_note"), QStringLiteral("记笔记"),
                                                           QStringLiteral("{}"), QStringLiteral("ok"),
                                                           QStringLiteral("auto"), 1}),
            std::make_shared<BriefingRecord>(day, QStringLiteral("{\"headline\":\"\"}")),
            std::make_shared<FamilyMeta>(QStringLiteral("我家")),
            std::make_shared<FamilyMember>(QStringLiteral("m1"), QStringLiteral("p1"), QStringLiteral("我"), kRecordModelsTime),
            std::make_shared<FamilyDevice>(QStringLiteral("m1"), QStringLiteral("dev1"), QStringLiteral("Mac"),
                                           QStringLiteral("macos"), QStringLiteral("pk")),
            std::make_shared<PlanRecord>(1, QStringLiteral("iou"), QStringLiteral("借款"), QStringLiteral("{\"a\":1}"),
                                         7, true),
            std::make_shared<PlanEntryRecord>(1, 1, QStringLiteral("repay"), std::nullopt, day, 12345678901ll,
                                              QStringLiteral("{}"), kRecordModelsTime),
            std::make_shared<AssetRecord>(1, QStringLiteral("邮箱")),
            std::make_shared<AssetFieldRecord>(1, 1, QStringLiteral("密码"), QStringLiteral("pp1:x"),
                                               QStringLiteral("password")),
            std::make_shared<AssetRelationRecord>(1, 1, 2, QStringLiteral("recoveryEmail"), QString()),
            std::make_shared<AssetVaultRecord>(QStringLiteral("main"), QStringLiteral("{\"v\":1}")),
        };
        // Stops the test on a mismatch, since the loop below indexes both lists with the same
        // number. A model added to the schema without a record here fails at this line.
        ASSERT_EQ(made.size(), DataStore::schemaModels().size());
        // Compares addresses: a record must return the very schema object that the store lists,
        // not an equal copy.
        for (int i = 0; i < made.size(); ++i)
            EXPECT_EQ(&made.at(i)->schema(), DataStore::schemaModels().at(i));
        for (const auto &record : made)
            store->context().insert(record);
        ASSERT_TRUE(store->save());
    }

    QString error;
    // The first store went out of scope with the block, so these values come from the file and not
    // from records still in its memory.
    auto store = DataStore::open(path, &error);
    ASSERT_TRUE(store) << error.toStdString();
    for (const auto &original : made) {
        const ModelSchema &schema = original->schema();
        SCOPED_TRACE(schema.typeName.toStdString());
        const auto stored = store->context().fetchRecords(schema, {});
        // One record was inserted for each model, so another count means a lost or doubled row. It
        // also keeps first() below from reading an empty list.
        ASSERT_EQ(stored.size(), 1);
        // Goes by the schema's own field list, so a field added to a model is compared without a
        // change here.
        for (int f = 0; f < schema.fields.size(); ++f) {
            SCOPED_TRACE(schema.fields.at(f).name.toStdString());
            EXPECT_EQ(stored.first()->field(f), original->field(f));
        }
    }
}
