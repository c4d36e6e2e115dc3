#include "BackupData.h"

#include "AppDefaults.h"
#include "DataStore.h"
#include "RecordNumbers.h"
#include "Records.h"
#include "TestEnvironment.h"

#include <QDateTime>
#include <QTimeZone>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <nlohmann/json.hpp>

using json = nlohmann::json;

namespace {

// Fills every stored field of a record with a value that tells records and fields apart.
std::shared_ptr<PersistentRecord> filledRecord(const BackupKind &kind, int n)
{
    auto record = kind.schema->make();
    const auto &fields = kind.schema->fields;
    for (int i = 0; i < fields.size(); ++i) {
        const FieldInfo &f = fields.at(i);
        const QString tag = QStringLiteral("%1-%2-%3/路径").arg(QString::fromStdString(kind.key), f.name).arg(n);
        switch (f.type) {
        case FieldType::Text:
        case FieldType::OptionalText:
            record->setField(i, tag);
            break;
        case FieldType::Integer:
        case FieldType::OptionalInteger:
            record->setField(i, qint64(n * 1000 + i));
            break;
        case FieldType::Real:
        case FieldType::OptionalReal:
            record->setField(i, n + i / 4.0);
            break;
        case FieldType::Boolean:
            record->setField(i, n % 2 == 1);
            break;
        case FieldType::Time:
        case FieldType::OptionalTime:
            record->setField(i, QDateTime::fromMSecsSinceEpoch(-1500 + n * 86'400'123LL + i, QTimeZone::utc()));
            break;
        case FieldType::TextList:
            record->setField(i, QStringList{QStringLiteral("dir/a%1.jpg").arg(n), QString(),
                                            QStringLiteral("sha256:ab"), QStringLiteral("b%1.png").arg(n)});
            break;
        }
    }
    if (kind.idIndex >= 0)
        record->setField(kind.idIndex, qint64(n));
    if (kind.keyIndex >= 0)
        record->setField(kind.keyIndex, QStringLiteral("key-%1").arg(n));
    record->setField(kind.uidIndex, QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-%1").arg(n, 12, 10, QLatin1Char('0')));
    if (kind.schema == &Reminder::staticSchema()) {
        record->setField(Reminder::f_done, false);
        record->setField(Reminder::f_repeatRule, QStringLiteral("MONTHLY"));
    }
    if (kind.schema == &Person::staticSchema())
        record->setField(Person::f_scope, QStringLiteral("family"));
    if (kind.schema == &PlanRecord::staticSchema())
        record->setField(PlanRecord::f_personId, qint64(1));
    return record;
}

void fillEveryKind(DataStore &store, int count)
{
    for (const BackupKind &kind : BackupData::kinds())
        for (int n = 1; n <= count; ++n)
            store.context().insert(filledRecord(kind, n));
    ASSERT_TRUE(store.save());
}

QList<std::shared_ptr<PersistentRecord>> sorted(DataStore &store, const BackupKind &kind)
{
    const int order = kind.idIndex >= 0 ? kind.idIndex : kind.keyIndex;
    return store.context().fetchRecords(*kind.schema, {std::nullopt, {QueryField(kind.schema->fields.at(order)).ascending()}, std::nullopt, 0});
}

QByteArray documentText(const char *text)
{
    return QByteArray(text);
}

std::unique_ptr<DataStore> openAt(const QString &path)
{
    QString error;
    auto store = DataStore::open(path, &error);
    EXPECT_TRUE(store) << error.toStdString();
    return store;
}

class BackupDataTest : public OndravaTest
{
};

} // namespace

TEST_F(BackupDataTest, ExportThenRestoreIntoAFreshStoreGivesTheSameRecordsOfEveryModel)
{
    auto source = DataStore::inMemory();
    fillEveryKind(*source, 2);
    // Records that do not travel.
    source->context().insert(std::make_shared<InboxItem>(1, QStringLiteral("k"), QStringLiteral("x"), QString(),
                                                         QString(), 0, QString(), false, false,
                                                         QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(source->save());

    const QByteArray bytes = BackupData::encode(BackupData::snapshot(*source, true));
    auto target = DataStore::inMemory();
    fillEveryKind(*target, 3); // replaced entirely
    const QDateTime before = QDateTime::currentDateTimeUtc().addSecs(-1);
    const BackupData restored = BackupData::restore(bytes, *target);
    EXPECT_EQ(restored.array("memories").size(), 2u);
    EXPECT_EQ(target->context().count<InboxItem>(), 0);

    for (const BackupKind &kind : BackupData::kinds()) {
        SCOPED_TRACE(kind.key);
        const auto was = sorted(*source, kind);
        const auto now = sorted(*target, kind);
        ASSERT_EQ(now.size(), was.size());
        for (int r = 0; r < was.size(); ++r) {
            if (kind.numbered)
                EXPECT_EQ(now.at(r)->field(kind.uidIndex), was.at(r)->field(kind.uidIndex));
            else
                EXPECT_NE(now.at(r)->field(kind.uidIndex).toString(), QString());
            for (const BackupField &f : kind.fields) {
                SCOPED_TRACE(f.key);
                const QVariant before_ = was.at(r)->field(f.index);
                const QVariant after = now.at(r)->field(f.index);
                switch (f.role) {
                case BackupFieldRole::Image:
                    EXPECT_EQ(after, QVariant(BackupData::imageName(before_.toString()).value()));
                    break;
                case BackupFieldRole::ImageList:
                    EXPECT_EQ(after.toStringList(),
                              (QStringList{QStringLiteral("a%1.jpg").arg(r + 1), QStringLiteral("b%1.png").arg(r + 1)}));
                    break;
                case BackupFieldRole::RestoreTime:
                    EXPECT_GE(after.toDateTime(), before);
                    break;
                default:
                    if (f.type == FieldType::Time)
                        EXPECT_EQ(after.toDateTime().toMSecsSinceEpoch(), before_.toDateTime().toMSecsSinceEpoch());
                    else
                        EXPECT_EQ(after, before_);
                }
            }
        }
    }
    EXPECT_EQ(sorted(*target, BackupData::kinds().at(BackupData::kindIndex("people"))).first()->field(Person::f_scope),
              QVariant(QStringLiteral("personal")));
    EXPECT_GE(appDefaults().integer(recordCounterKey(QStringLiteral("AssetRelationRecord"))), 2);
}

TEST_F(BackupDataTest, TheWriterLaysOutSortedPrettyTextWithPlainSlashesAndChinese)
{
    auto store = DataStore::inMemory();
    store->context().insert(std::make_shared<Note>(7, QStringLiteral("标题"), QStringLiteral("https://a.b/c"),
                                                   QString(), false, QDateTime::fromMSecsSinceEpoch(-2, QTimeZone::utc()),
                                                   QDateTime::fromMSecsSinceEpoch(1500, QTimeZone::utc())));
    auto reminder = std::make_shared<Reminder>(3, QStringLiteral("r"), QString(), Day::make(999, 3, 5)->dayNumber(),
                                               QStringLiteral("NONE"), false, std::nullopt, QDateTime::currentDateTimeUtc());
    store->context().insert(reminder);
    ASSERT_TRUE(store->save());
    const QByteArray text = BackupData::encode(BackupData::snapshot(*store, false));
    EXPECT_TRUE(text.contains("\"content\": \"https://a.b/c\"")) << text.constData();
    EXPECT_TRUE(text.contains("标题"));
    EXPECT_TRUE(text.contains("\"createdAt\": -2"));
    EXPECT_TRUE(text.contains("\"date\": \"0999-03-05\""));
    EXPECT_FALSE(text.contains("\"time\""));
    EXPECT_FALSE(text.contains("null"));
    EXPECT_LT(text.indexOf("\"assetFields\""), text.indexOf("\"version\""));
    EXPECT_TRUE(text.contains("\n  \"cards\": []"));
    // Exactly the layout of one pretty-printed document, here with two entries in one array.
    store->context().insert(std::make_shared<Note>(8, QStringLiteral("二\n\"/"), QString(), QStringLiteral("t"), true,
                                                   QDateTime::currentDateTimeUtc(), QDateTime::currentDateTimeUtc()));
    ASSERT_TRUE(store->save());
    const QByteArray two = BackupData::encode(BackupData::snapshot(*store, false));
    const std::string again = nlohmann::json::parse(two.toStdString()).dump(2, ' ', false);
    EXPECT_EQ(two.toStdString(), again);
}

TEST_F(BackupDataTest, TheReaderDropsOnlyWhatItCannotRead)
{
    struct Case
    {
        const char *doc;
        const char *key;
        size_t count;
        qint64 version;
        bool recognised;
    };
    const Case cases[] = {
        {"{}", "memories", 0, 1, false},
        {R"({"version":"2","memories":[]})", "memories", 0, 1, false},
        {R"({"version":7,"memories":null,"notes":[]})", "memories", 0, 7, true},
        {R"({"version":1,"memories":{}})", "memories", 0, 1, false},
        {R"({"version":1,"moods":[1,"x",null,{"id":1,"score":2,"note":"","date":"2024-01-01","createdAt":0}]})",
         "moods", 1, 1, true},
        {R"({"version":1,"reminders":[{"id":1,"title":"a","note":"","date":"2024-01-01","repeat":"NONE","done":false,"createdAt":0},
            {"id":2,"title":"b","note":"","repeat":"NONE","done":false,"createdAt":0},
            {"id":3,"title":"c","note":"","date":"x","repeat":"NONE","done":false,"createdAt":0,"uid":null,"extra":1},
            {"id":4,"title":"d","note":"","date":"x","repeat":"NONE","done":false,"createdAt":0,"time":"9"}]})",
         "reminders", 2, 1, true},
        {R"({"version":1,"documents":[{"id":1,"type":"t","name":"n","number":"","holder":"","note":"","createdAt":0,
            "updatedAt":0,"extraImages":["a",1]}]})",
         "documents", 0, 1, true},
        {R"({"version":1,"notes":[{"id":1.5,"title":"","content":"","tags":"","pinned":false,"createdAt":0,"updatedAt":0},
            {"id":18446744073709551615,"title":"","content":"","tags":"","pinned":false,"createdAt":0,"updatedAt":0}]})",
         "notes", 0, 1, true},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.doc);
        const BackupData data = BackupData::decode(documentText(c.doc));
        EXPECT_EQ(data.array(c.key).size(), c.count);
        EXPECT_EQ(data.version, c.version);
        EXPECT_EQ(data.recognised, c.recognised);
    }
    for (const char *bad : {"", "[]", "not json", "\"x\"", "{\"a\":"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BackupData::decode(QByteArray(bad)), BackupError);
    }
    EXPECT_THROW(BackupData::decode(QByteArray(100, '[') + QByteArray(100, ']')), BackupError);
    // Only nesting counts, not brackets inside texts (an escaped quote does not end a text).
    const QByteArray deep = QByteArray(100, '[') + QByteArray(100, ']');
    EXPECT_THROW(BackupData::decode("{\"version\":1,\"notes\":[],\"x\":" + deep + "}"), BackupError);
    const BackupData texts = BackupData::decode(
        R"({"version":1,"notes":[{"id":1,"title":"\"[","content":")" + deep + R"(","tags":"","pinned":false,"createdAt":0,"updatedAt":0}]})");
    EXPECT_EQ(texts.array("notes").size(), 1u);
}

TEST_F(BackupDataTest, TheRestoreMapsEntriesAsTheDocumentSays)
{
    appDefaults().setValue(recordCounterKey(QStringLiteral("Memory")), 50);
    appDefaults().setValue(recordCounterKey(QStringLiteral("Reminder")), 3);
    const QByteArray doc = R"({"version":1,
      "memories":[
        {"id":12,"uid":"0190A1B2-C3D4-7E5F-8A9B-00000000000A","content":"first","category":"c","importance":1,"source":"s","createdAt":1500,"updatedAt":-1},
        {"id":12,"uid":"0190a1b2-c3d4-7e5f-8a9b-00000000000b","content":"second","category":"c","importance":1,"source":"s","createdAt":0,"updatedAt":0},
        {"id":13,"uid":"not-a-uuid","content":"third","category":"c","importance":1,"source":"s","createdAt":0,"updatedAt":0}],
      "reminders":[
        {"id":9,"title":"bad day","note":"","date":"2023-02-30","repeat":"MONTHLY","done":false,"createdAt":0},
        {"id":4,"title":"monthly","note":"","date":"2024-03-05","repeat":"MONTHLY","done":false,"createdAt":0},
        {"id":5,"title":"lower","note":"","date":"明天","repeat":"monthly","done":false,"createdAt":0,"time":540}],
      "documents":[{"id":1,"type":"id","name":"n","number":"1","holder":"h","note":"","createdAt":0,"updatedAt":0,
        "imagePath":"sha256:abc","extraImages":["","x/y/z.jpg","sha256:d"],"issuedAt":"nonsense"}],
      "plans":[{"id":2,"kind":"loan","title":"t","params":"{}","createdAt":0,"updatedAt":0}],
      "planEntries":[{"id":2,"planId":2,"type":"paid","date":"2024-01-01","createdAt":0}],
      "assets":[{"id":1,"kind":"k","title":"t","createdAt":0,"updatedAt":0}],
      "assetFields":[{"id":1,"assetId":1,"label":"l","value":"v","type":"text"}],
      "profile":[{"key":"nickname","value":"小明","updatedAt":0,"uid":"0190a1b2-c3d4-7e5f-8a9b-00000000000c"},
                 {"key":"nickname","value":"again","updatedAt":0}]})";
    auto store = DataStore::inMemory();
    BackupData::restore(doc, *store);

    const auto memories = store->all<Memory>({}, {Memory::q(Memory::f_id).ascending()});
    ASSERT_EQ(memories.size(), 2);
    EXPECT_EQ(memories.at(0)->content(), QStringLiteral("first"));
    EXPECT_EQ(memories.at(0)->uid(), QStringLiteral("0190a1b2-c3d4-7e5f-8a9b-00000000000a"));
    EXPECT_EQ(memories.at(0)->createdAt().toMSecsSinceEpoch(), 1500);
    EXPECT_EQ(memories.at(0)->updatedAt().toMSecsSinceEpoch(), -1);
    EXPECT_EQ(memories.at(1)->uid().size(), 36);
    EXPECT_NE(memories.at(1)->uid(), QStringLiteral("not-a-uuid"));
    EXPECT_EQ(appDefaults().integer(recordCounterKey(QStringLiteral("Memory"))), 50);

    const auto reminders = store->all<Reminder>({}, {Reminder::q(Reminder::f_id).ascending()});
    ASSERT_EQ(reminders.size(), 2);
    EXPECT_EQ(reminders.at(0)->repeatRule(), QStringLiteral("MONTHLY"));
    EXPECT_EQ(reminders.at(1)->repeatRule(), QStringLiteral("NONE"));
    EXPECT_EQ(reminders.at(1)->date(), Day::fromLocal(QDateTime::currentDateTime()).adding(1).dayNumber());
    EXPECT_EQ(reminders.at(1)->time(), 540);
    EXPECT_EQ(appDefaults().integer(recordCounterKey(QStringLiteral("Reminder"))), 9);

    const auto doc1 = store->document(1);
    ASSERT_TRUE(doc1);
    EXPECT_FALSE(doc1->imagePath());
    EXPECT_EQ(doc1->extraImages(), QStringList{QStringLiteral("z.jpg")});
    EXPECT_FALSE(doc1->issuedAt());

    const auto plans = store->all<PlanRecord>();
    ASSERT_EQ(plans.size(), 1);
    EXPECT_EQ(plans.first()->status(), QStringLiteral("active"));
    EXPECT_EQ(store->all<PlanEntryRecord>().first()->data(), QStringLiteral("{}"));
    EXPECT_EQ(store->all<AssetRecord>().first()->tags(), QStringLiteral("[]"));
    EXPECT_EQ(store->all<AssetRecord>().first()->ext(), QStringLiteral("{}"));
    EXPECT_EQ(store->all<AssetFieldRecord>().first()->sort(), 0);

    const auto profile = store->all<ProfileEntry>();
    ASSERT_EQ(profile.size(), 1);
    EXPECT_EQ(profile.first()->value(), QStringLiteral("小明"));
    EXPECT_EQ(profile.first()->uid(), stableUid(QStringLiteral("profile"), QStringLiteral("nickname")));
    EXPECT_GT(profile.first()->updatedAt().toMSecsSinceEpoch(), 0);
}

TEST_F(BackupDataTest, ADocumentThatIsNoBackupChangesNothing)
{
    auto store = DataStore::inMemory();
    fillEveryKind(*store, 1);
    const qint64 counter = appDefaults().integer(recordCounterKey(QStringLiteral("Memory")));
    for (const char *bad : {"{}", "not json", R"({"name":"package","version":"1.0.0"})", R"({"version":1,"files":[]})",
                            R"({"memories":[]})"}) {
        SCOPED_TRACE(bad);
        EXPECT_THROW(BackupData::restore(QByteArray(bad), *store), BackupError);
        EXPECT_EQ(store->all<Memory>().size(), 1);
        EXPECT_EQ(store->all<Note>().size(), 1);
    }
    EXPECT_EQ(appDefaults().integer(recordCounterKey(QStringLiteral("Memory"))), counter);
}

TEST_F(BackupDataTest, ARestoreWhoseSaveFailsLeavesTheStoreAsItWas)
{
    const QString path = env.path(QStringLiteral("r.store"));
    auto store = openAt(path);
    fillEveryKind(*store, 1);
    const QByteArray doc = R"({"version":1,"memories":[{"id":40,"content":"new","category":"c","importance":1,"source":"s","createdAt":0,"updatedAt":0}]})";
    const qint64 counter = appDefaults().integer(recordCounterKey(QStringLiteral("Memory")));

    // Another program holds the write lock while the replacement is saved.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(path.toUtf8().constData(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    EXPECT_THROW(BackupData::restore(doc, *store), BackupError);
    sqlite3_exec(other, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(other);

    EXPECT_FALSE(store->context().hasChanges());
    EXPECT_EQ(appDefaults().integer(recordCounterKey(QStringLiteral("Memory"))), counter);
    EXPECT_TRUE(store->save());
    store.reset();
    auto reopened = openAt(path);
    for (const BackupKind &kind : BackupData::kinds()) {
        SCOPED_TRACE(kind.key);
        EXPECT_EQ(reopened->context().countRecords(*kind.schema, std::nullopt), 1);
    }
    EXPECT_EQ(reopened->memory(1)->content(), QStringLiteral("memories-content-1/路径"));
}

TEST_F(BackupDataTest, TheSnapshotLeavesOutDoneRemindersAndMissingPeopleOfPlans)
{
    auto store = DataStore::inMemory();
    const auto now = QDateTime::currentDateTimeUtc();
    store->context().insert(std::make_shared<Reminder>(1, QStringLiteral("done"), QString(),
                                                       Day::make(2024, 1, 2)->dayNumber(), QStringLiteral("NONE"), true,
                                                       std::nullopt, now));
    store->context().insert(std::make_shared<Reminder>(2, QStringLiteral("late"), QString(),
                                                       Day::make(2024, 5, 1)->dayNumber(), QStringLiteral("NONE"), false,
                                                       std::nullopt, now));
    store->context().insert(std::make_shared<Reminder>(3, QStringLiteral("early"), QString(),
                                                       Day::make(2024, 1, 1)->dayNumber(), QStringLiteral("NONE"), false,
                                                       std::nullopt, now));
    store->context().insert(std::make_shared<PlanRecord>(1, QStringLiteral("loan"), QStringLiteral("p"),
                                                         QStringLiteral("{}"), 77, false));
    auto meal = std::make_shared<Meal>(1, QStringLiteral("面"), 300, QStringLiteral("lunch"),
                                       QStringLiteral("meals/m.jpg"), *Day::make(2024, 1, 1),
                                       QDateTime::currentDateTimeUtc());
    store->context().insert(meal);
    ASSERT_TRUE(store->save());

    BackupData data = BackupData::snapshot(*store, false);
    ASSERT_EQ(data.array("reminders").size(), 2u);
    EXPECT_EQ(data.array("reminders").at(0).at("title"), "early");
    EXPECT_FALSE(data.array("plans").at(0).contains("personId"));
    EXPECT_FALSE(data.array("meals").at(0).contains("imagePath"));
    EXPECT_TRUE(data.imageNames().isEmpty());
    data = BackupData::snapshot(*store, true);
    EXPECT_EQ(data.array("meals").at(0).at("imagePath"), "m.jpg");
    EXPECT_EQ(data.imageNames(), QStringList{QStringLiteral("m.jpg")});
}
