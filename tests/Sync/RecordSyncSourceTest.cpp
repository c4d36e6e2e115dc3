/*
 * Sends record changes into stores through `apply` and reads them back through `fields` and
 * `snapshot`, checking that what comes out can travel to another device unchanged. The fixture's
 * two sources have separate stores but share one bookkeeping state, which holds the waits,
 * shadows, roster and picture rows. Where a failed read or write is needed, a second SQLite
 * connection to the store's file renames a table or adds a trigger. The key tests instead build
 * two devices with a state each and carry the operations between them by hand.
 */
#include "RecordSyncSource.h"

#include "DataStore.h"
#include "InMemorySecretStore.h"
#include "Document.h"
#include "FamilyRecords.h"
#include "GoalStep.h"
#include "Meal.h"
#include "MessageRecord.h"
#include "ProfileEntry.h"
#include "SyncKeys.h"
#include "Memory.h"
#include "Note.h"
#include "Person.h"
#include "SyncDevice.h"
#include "SyncEngine.h"
#include "SyncMerger.h"
#include "SyncState.h"
#include "TestEnvironment.h"
#include "Uid.h"

#include <QDir>
#include <QFile>

#include <set>

#include <sqlite3.h>

#include <gtest/gtest.h>

namespace {

// Gives a value that its kind of field should export again exactly as it came in. The salt keeps
// neighbouring fields apart, so two fields swapped by mistake are noticed: an integer with salt 2
// is 5, a day with salt 1 is 2024-01-02. Flags, pictures and cards ignore it.
SyncValue sample(SyncFieldKind kind, int salt)
{
    switch (kind) {
    case SyncFieldKind::text:
    case SyncFieldKind::optionalText:
        return SyncValue::string(QStringLiteral("值%1").arg(salt));
    case SyncFieldKind::integer:
    case SyncFieldKind::optionalInteger:
        return SyncValue::integer(3 + salt);
    case SyncFieldKind::number:
    case SyncFieldKind::optionalNumber:
        return SyncValue::floating(1.5 + salt);
    case SyncFieldKind::flag:
        return SyncValue::boolean(true);
    case SyncFieldKind::time:
        return SyncValue::integer(1'700'000'000'123 + salt);
    case SyncFieldKind::day:
    case SyncFieldKind::optionalDay:
        return RecordSyncSource::dayText(19723 + salt);
    case SyncFieldKind::reference:
        // No record has this uid, so the reference stays unresolved and the export has to send the
        // awaited uid instead of null.
        return SyncValue::string(QStringLiteral("not-arrived-%1").arg(salt));
    case SyncFieldKind::image:
        // Well formed, but no file with this hash is there. The export must still give the
        // reference back while the picture is awaited.
        return SyncValue::string(QStringLiteral("sha256:") + QString(64, u'a'));
    case SyncFieldKind::imageList:
        return SyncValue::array({SyncValue::string(QStringLiteral("sha256:") + QString(64, u'b'))});
    case SyncFieldKind::card:
        // A card of this type passes through with its id untouched; a document card would have its
        // id rewritten and would not compare equal.
        return SyncValue::string(QStringLiteral(R"({"id":5,"type":"note"})"));
    }
    return {};
}

// Members are built in the order they are declared and destroyed in reverse, so the keyring, the
// state and the stores must stay above the sources that refer to them. Both sources use the same
// state: a wait or a shadow recorded through one is seen by the other.
class RecordSyncSourceTest : public OndravaTest
{
protected:
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<SyncState> state = SyncState::open(QString(), keyring);
    QString error;
    // This store needs a real file, because several tests open it a second time through SQLite to
    // make its reads or writes fail. The other store can live in memory.
    std::unique_ptr<DataStore> storeA = DataStore::open(env.path(QStringLiteral("a.store")), &error);
    std::unique_ptr<DataStore> storeB = DataStore::inMemory();
    RecordSyncSource a{*storeA, state.get(), env.path(QStringLiteral("images-a"))};
    RecordSyncSource b{*storeB, state.get(), env.path(QStringLiteral("images-b"))};
};

} // namespace

TEST_F(RecordSyncSourceTest, EveryTableRoundTripsThroughAnotherStore)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    // The tables come from the descriptors, so a new table or field is covered here without a
    // change, as long as `sample` knows its kind.
    for (const auto &table : RecordSyncSource::descriptors()) {
        SCOPED_TRACE(table.entity.toStdString());
        SyncFields sent;
        int salt = 0;
        for (const auto &field : table.fields)
            sent.insert(field.name, sample(field.kind, ++salt));
        const QString uid = newUid();
        a.apply(SyncChange::upsert(table.entity, uid, sent, true));
        const auto exported = a.fields(table.entity, uid);
        ASSERT_TRUE(exported);
        // A field that the export leaves out shows as a wrong count before the longer comparison
        // of the two maps.
        EXPECT_EQ(exported->size(), table.fields.size());
        EXPECT_EQ(*exported, sent);

        b.apply(SyncChange::upsert(table.entity, uid, *exported, true));
        EXPECT_EQ(b.fields(table.entity, uid), exported);
        // A map without fields changes nothing; a second upsert finds the same record.
        b.apply(SyncChange::upsert(table.entity, uid, {}, false));
        // Equal fields after the empty upsert show that a missing field means no change, which is
        // different from a field sent as null.
        EXPECT_EQ(b.fields(table.entity, uid), exported);
        const auto snap = b.snapshot();
        // The table has to be listed as completely read as well. The record alone would not show
        // that its absence could be trusted in another snapshot.
        EXPECT_TRUE(snap.complete.contains(table.entity));
        EXPECT_EQ(snap.records.value(table.entity).size(), 1);

        b.apply(SyncChange::remove(table.entity, uid));
        // A removed record gives no field map at all, not an empty one.
        EXPECT_FALSE(b.fields(table.entity, uid));
    }
}

TEST_F(RecordSyncSourceTest, ReadersKeepOrClearByTheFieldsRule)
{
    // The first upsert gives the record known values, the second sends unsuitable ones for some of
    // them. What remains shows field by field whether a bad value was ignored, cleared the field
    // or was converted.
    const QString uid = newUid();
    a.apply(SyncChange::upsert(QStringLiteral("people"), uid,
                               {{QStringLiteral("name"), SyncValue::string(QStringLiteral("妈妈"))},
                                {QStringLiteral("heightCm"), SyncValue::floating(160)},
                                {QStringLiteral("birthMonth"), SyncValue::integer(5)}},
                               true));
    a.apply(SyncChange::upsert(QStringLiteral("people"), uid,
                               {{QStringLiteral("name"), SyncValue::integer(7)},          // not text: kept
                                {QStringLiteral("heightCm"), SyncValue::null()},          // optional: cleared
                                {QStringLiteral("lunarBirthday"), SyncValue::integer(5)}, // int as flag
                                {QStringLiteral("createdAt"), SyncValue::string(QStringLiteral("x"))}},
                               false));
    const auto fields = *a.fields(QStringLiteral("people"), uid);
    EXPECT_EQ(fields.value(QStringLiteral("name")), SyncValue::string(QStringLiteral("妈妈")));
    EXPECT_TRUE(fields.value(QStringLiteral("heightCm")).isNull());
    // The second change did not mention this field, so the 5 from the first must still be there.
    EXPECT_EQ(fields.value(QStringLiteral("birthMonth")), SyncValue::integer(5));
    // The 5 is read as true and is exported as a boolean; the number itself is not kept.
    EXPECT_EQ(fields.value(QStringLiteral("lunarBirthday")), SyncValue::boolean(true));
    // No change ever sent a birth year. An unset optional field is exported as null and is not
    // left out of the map.
    EXPECT_TRUE(fields.value(QStringLiteral("birthYear")).isNull());
    // The export carries the whole record, including fields nobody sent. A field added to or taken
    // from people changes this number.
    EXPECT_EQ(fields.size(), 20);
}

TEST_F(RecordSyncSourceTest, UnreadableValuesClearOptionalFieldsAndKeepPlainOnes)
{
    using K = SyncFieldKind;
    // The two sets split the kinds by what an unreadable value does. Flags, times, references,
    // pictures and cards are in neither set, so they are sent once and neither spoiled nor
    // compared.
    const std::set<K> plain = {K::text, K::integer, K::number, K::day};
    const std::set<K> optional = {K::optionalText, K::optionalInteger, K::optionalNumber, K::optionalDay};
    // An empty array is neither text, number nor day, so one value can spoil all the kinds in both
    // sets.
    const SyncValue unreadable = SyncValue::array({});
    for (const auto &table : RecordSyncSource::descriptors()) {
        SCOPED_TRACE(table.entity.toStdString());
        SyncFields sent;
        SyncFields spoiled;
        int salt = 0;
        for (const auto &field : table.fields) {
            sent.insert(field.name, sample(field.kind, ++salt));
            if (plain.count(field.kind) || optional.count(field.kind))
                spoiled.insert(field.name, unreadable);
        }
        const QString uid = newUid();
        a.apply(SyncChange::upsert(table.entity, uid, sent, true));
        // Only the spoiled fields are in this second change. An integer sent as 5 must still be 5
        // afterwards, while an optional integer sent as 5 must have become null.
        a.apply(SyncChange::upsert(table.entity, uid, spoiled, false));
        const auto exported = a.fields(table.entity, uid);
        ASSERT_TRUE(exported);
        for (const auto &field : table.fields) {
            SCOPED_TRACE(field.name.toStdString());
            if (optional.count(field.kind)) {
                EXPECT_TRUE(exported->value(field.name).isNull());
            } else if (plain.count(field.kind)) {
                EXPECT_EQ(exported->value(field.name), sent.value(field.name));
            }
        }
    }
}

TEST(RecordSyncSourceDays, DayTexts)
{
    // Days are counted from 1970-01-01 as day 0, and earlier days are negative. 19723 is 54 years
    // of 365 days plus 13 leap days, which gives 2024-01-01.
    EXPECT_EQ(RecordSyncSource::dayText(0).text(), QStringLiteral("1970-01-01"));
    EXPECT_EQ(RecordSyncSource::dayText(-1).text(), QStringLiteral("1969-12-31"));
    EXPECT_EQ(RecordSyncSource::dayText(19723).text(), QStringLiteral("2024-01-01"));
    // No day becomes a null value, so it cannot be confused with day 0.
    EXPECT_TRUE(RecordSyncSource::dayText(std::nullopt).isNull());
    // The expected 19727 is 2024-01-05, four days after 19723. In these cases text after the tenth
    // character does no harm, so a time behind a padded date is accepted. In `2024-1-5T08` the T
    // comes earlier and the text is refused. Dates that do not exist are refused instead of
    // rolling over, and a plain number is no day text, even when it is the right count.
    const struct
    {
        SyncValue value;
        std::optional<qint64> day;
    } cases[] = {
        {SyncValue::string(QStringLiteral("2024-1-5")), 19727},
        {SyncValue::string(QStringLiteral("2024-01-05T08:00")), 19727},
        {SyncValue::string(QStringLiteral("2024-01-05-07")), 19727},
        {SyncValue::string(QStringLiteral("+2024-1-5")), 19727},
        {SyncValue::string(QStringLiteral("2024-1-5T08")), std::nullopt},
        {SyncValue::string(QStringLiteral("2024/01/05")), std::nullopt},
        {SyncValue::string(QStringLiteral("2023-02-30")), std::nullopt},
        {SyncValue::string(QStringLiteral("2024-13-01")), std::nullopt},
        {SyncValue::integer(19727), std::nullopt},
    };
    for (const auto &c : cases)
        EXPECT_EQ(RecordSyncSource::parseDayText(c.value), c.day) << c.value.text().toStdString();
}

TEST_F(RecordSyncSourceTest, AFailedReadIsNeverTakenForNoRecords)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    // One stored memory makes the difference visible: a snapshot that reported an empty but
    // complete table would say that this record had been deleted.
    const QString uid = newUid();
    a.apply(SyncChange::upsert(QStringLiteral("memories"), uid,
                               {{QStringLiteral("content"), SyncValue::string(QStringLiteral("爱喝茶"))}}, true));
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(env.path(QStringLiteral("a.store")).toUtf8().constData(), &other), SQLITE_OK);
    // The store still has its connection open and knows nothing of the rename, so its next read of
    // this table fails.
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE \"Memory\" RENAME TO \"Gone\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);

    const auto snap = a.snapshot();
    // The failed table must be missing from both parts of the snapshot. Listed as complete without
    // records, it would look like a table whose records are all gone.
    EXPECT_FALSE(snap.complete.contains(QStringLiteral("memories")));
    EXPECT_FALSE(snap.records.contains(QStringLiteral("memories")));
    // One table's failure does not spoil the others: people is read and listed as usual.
    EXPECT_TRUE(snap.complete.contains(QStringLiteral("people")));
    // A lookup that failed creates no second record of the uid.
    EXPECT_THROW(a.applyUpsert(QStringLiteral("memories"), uid, {}), SyncFailure);
}

TEST_F(RecordSyncSourceTest, RosterRecordsLiveUnderTheirOwnDevice)
{
    SyncDevice device;
    device.device = QStringLiteral("0a1b2c3d");
    device.name = QStringLiteral("书房电脑");
    // The uid must be the one derived from the device id in the fields. This one is not, so the
    // record is dropped and the roster stays empty.
    a.apply(SyncChange::upsert(QStringLiteral("devices"), QStringLiteral("not-its-uid"), device.fields(), true));
    EXPECT_TRUE(state->roster()->isEmpty());
    const QString uid = stableUid(QStringLiteral("devices"), device.device);
    a.apply(SyncChange::upsert(QStringLiteral("devices"), uid, device.fields(), true));
    // The row lands in the bookkeeping state, not in a table of the store, which is why the roster
    // is read from there.
    ASSERT_EQ(state->roster()->size(), 1);
    EXPECT_EQ(a.fields(QStringLiteral("devices"), uid), device.fields());
    EXPECT_EQ(a.snapshot().records.value(QStringLiteral("devices")).size(), 1);

    // A change of some fields only names no device: it lands on the row held under its uid,
    // or on the device the merged record names; under any other uid it is dropped.
    a.apply(SyncChange::upsert(QStringLiteral("devices"), uid,
                               {{QStringLiteral("name"), SyncValue::string(QStringLiteral("客厅电脑"))},
                                {QStringLiteral("removed"), SyncValue::boolean(true)}},
                               false));
    ASSERT_EQ(state->roster()->size(), 1);
    EXPECT_EQ(state->roster()->first().name, QStringLiteral("客厅电脑"));
    // Both fields of the partial change arrive, and the next check shows that the device id it did
    // not mention is kept.
    EXPECT_TRUE(state->roster()->first().removed);
    EXPECT_EQ(state->roster()->first().device, device.device);

    // A well-formed uid for a device the roster does not know. The first change to it has no
    // device id to go by, as a uid cannot be turned back into one, and so it adds nothing.
    const QString other = stableUid(QStringLiteral("devices"), QStringLiteral("99887766"));
    a.apply(SyncChange::upsert(QStringLiteral("devices"), other,
                               {{QStringLiteral("name"), SyncValue::string(QStringLiteral("无主"))}}, false));
    EXPECT_EQ(state->roster()->size(), 1);
    // The shadow holds the merged record, and its device field supplies the id that the partial
    // change lacks. The same kind of change that was dropped before now adds a second row.
    ASSERT_TRUE(state->setShadow(QStringLiteral("devices"), other,
                                 SyncFields{{QStringLiteral("device"), SyncValue::string(QStringLiteral("99887766"))}}));
    a.apply(SyncChange::upsert(QStringLiteral("devices"), other,
                               {{QStringLiteral("name"), SyncValue::string(QStringLiteral("平板"))}}, false));
    ASSERT_EQ(state->roster()->size(), 2);
    EXPECT_EQ(state->rosterEntry(QStringLiteral("99887766")).value->name, QStringLiteral("平板"));
    // This shadow names a real device, but its key is not the uid derived from that device. The
    // name from the change must therefore not reach the roster row.
    ASSERT_TRUE(state->setShadow(QStringLiteral("devices"), QStringLiteral("forged"),
                                 SyncFields{{QStringLiteral("device"), SyncValue::string(QStringLiteral("99887766"))}}));
    a.apply(SyncChange::upsert(QStringLiteral("devices"), QStringLiteral("forged"),
                               {{QStringLiteral("name"), SyncValue::string(QStringLiteral("冒名"))}}, false));
    EXPECT_EQ(state->rosterEntry(QStringLiteral("99887766")).value->name, QStringLiteral("平板"));
}

TEST_F(RecordSyncSourceTest, ReferencesWaitForTheirTargetAndLinkLater)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    const QString goal = newUid(), step = newUid();
    const SyncFields stepFields = {{QStringLiteral("goalUid"), SyncValue::string(goal)},
                                   {QStringLiteral("title"), SyncValue::string(QStringLiteral("报名"))}};
    // The step comes before its goal, as can happen when changes are pulled in pieces. The step
    // must be stored anyway and its link remembered.
    a.apply(SyncChange::upsert(QStringLiteral("goalSteps"), step, stepFields, true));
    auto steps = storeA->context().fetch<GoalStep>();
    ASSERT_EQ(steps.size(), 1);
    // Record number 0 means no goal here; the awaited uid is kept in the state's pending
    // references until the goal is there.
    EXPECT_EQ(steps.first()->goalId(), 0);
    EXPECT_EQ(state->pendingRefs()->size(), 1);
    // While waiting, the step still sends the uid it waits for.
    EXPECT_EQ(a.fields(QStringLiteral("goalSteps"), step)->value(QStringLiteral("goalUid")), SyncValue::string(goal));

    a.apply(SyncChange::upsert(QStringLiteral("goals"), goal,
                               {{QStringLiteral("title"), SyncValue::string(QStringLiteral("学游泳"))}}, true));
    // Linking is a step of its own, run after the goal is stored. It gives the step the goal's
    // local record number and removes the wait.
    a.resolvePendingRefs();
    EXPECT_TRUE(state->pendingRefs()->isEmpty());
    const auto goalRecord = a.fields(QStringLiteral("goals"), goal);
    ASSERT_TRUE(goalRecord);
    // `steps` was fetched before the goal arrived, so the link must show on the object already in
    // hand, without a new fetch.
    EXPECT_NE(steps.first()->goalId(), 0);
    EXPECT_EQ(a.fields(QStringLiteral("goalSteps"), step)->value(QStringLiteral("goalUid")), SyncValue::string(goal));

    // A plan whose person has not arrived holds no person; deleting it drops its wait.
    const QString plan = newUid();
    a.apply(SyncChange::upsert(QStringLiteral("plans"), plan,
                               {{QStringLiteral("personUid"), SyncValue::string(QStringLiteral("later"))}}, true));
    EXPECT_EQ(state->pendingRefs()->size(), 1);
    // A wait left behind would later try to link a record that no longer exists.
    a.apply(SyncChange::remove(QStringLiteral("plans"), plan));
    EXPECT_TRUE(state->pendingRefs()->isEmpty());

    // Without the goals read, the steps are not exported at all rather than with null goals.
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(env.path(QStringLiteral("a.store")).toUtf8().constData(), &other), SQLITE_OK);
    // Steps store their goal as a local number, and the export needs the goals table to turn that
    // into a uid. With goals unreadable, both tables have to drop out of the snapshot, while
    // notes, which is read by itself, stays.
    ASSERT_EQ(sqlite3_exec(other, "ALTER TABLE \"Goal\" RENAME TO \"Gone\"", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    const auto snap = a.snapshot();
    EXPECT_FALSE(snap.complete.contains(QStringLiteral("goalSteps")));
    EXPECT_FALSE(snap.complete.contains(QStringLiteral("goals")));
    EXPECT_TRUE(snap.complete.contains(QStringLiteral("notes")));
}

TEST_F(RecordSyncSourceTest, PicturesTravelByContent)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    const QString dir = a.imageDir();
    ASSERT_TRUE(QDir().mkpath(dir));
    const QByteArray bytes("jpeg bytes of a passport photo");
    // A picture travels as the SHA-256 of its bytes, so the reference is the same on every device,
    // whatever the file is called there.
    const QString reference = QStringLiteral("sha256:") + sha256Hex(bytes);
    // Two names for the same bytes let the test see that they become one reference and one
    // bookkeeping row.
    for (const char *name : {"A.jpg", "B.jpg"}) {
        QFile file(dir + u'/' + QString::fromLatin1(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
    }
    const QString doc = newUid(), meal = newUid();
    a.apply(SyncChange::upsert(QStringLiteral("documents"), doc,
                               {{QStringLiteral("name"), SyncValue::string(QStringLiteral("护照"))}}, true));
    auto docs = storeA->context().fetch<Document>();
    ASSERT_EQ(docs.size(), 1);
    docs.first()->setImagePath(QStringLiteral("A.jpg"));
    // The second name has no file behind it. The export leaves it out, so the list has one entry,
    // the reference of B.jpg, and no null in its place.
    docs.first()->setExtraImages({QStringLiteral("B.jpg"), QStringLiteral("missing.jpg")});
    storeA->save();
    auto exported = *a.fields(QStringLiteral("documents"), doc);
    EXPECT_EQ(exported.value(QStringLiteral("imagePath")), SyncValue::string(reference));
    EXPECT_EQ(exported.value(QStringLiteral("extraImages")), SyncValue::array({SyncValue::string(reference)}));
    // Two files with the same bytes share one row, which keeps its name and its upload.
    EXPECT_EQ(*state->blobName(sha256Hex(bytes)).value, QStringLiteral("A.jpg"));
    ASSERT_TRUE(state->setBlob(sha256Hex(bytes), QStringLiteral("A.jpg"), true));
    // Exporting again looks up the same files again. That must not reset the row to not uploaded,
    // or the picture would be sent on each pass.
    a.fields(QStringLiteral("documents"), doc);
    EXPECT_TRUE(state->unuploadedBlobs()->isEmpty());

    // Arriving elsewhere before its file: empty with a waiting row, filled once the file is stored.
    QTemporaryDir other;
    // The receiver needs a state of its own. The sender's already has a row for this hash, so with
    // that one the picture would not be unknown on arrival.
    auto receiverState = SyncState::open(QString(), keyring);
    RecordSyncSource receiver(*storeB, receiverState.get(), other.path());
    receiver.apply(SyncChange::upsert(QStringLiteral("meals"), meal,
                                      {{QStringLiteral("imagePath"), SyncValue::string(reference)}}, true));
    auto meals = storeB->context().fetch<Meal>();
    ASSERT_EQ(meals.size(), 1);
    EXPECT_FALSE(meals.first()->imagePath());
    // Until the file is there the record has no path, yet it goes on exporting the reference. A
    // null here would pass for a removed picture.
    EXPECT_EQ(receiver.fields(QStringLiteral("meals"), meal)->value(QStringLiteral("imagePath")),
              SyncValue::string(reference));
    const auto stored = receiver.storeImage(bytes);
    ASSERT_TRUE(stored);
    // The row that joins the hash to the stored name must exist before the waits are resolved, as
    // it is where the local name for the reference is found.
    receiver.state()->setBlob(sha256Hex(bytes), *stored, true);
    receiver.resolvePendingRefs();
    EXPECT_EQ(meals.first()->imagePath(), stored);
    EXPECT_TRUE(receiver.state()->pendingRefs()->isEmpty());

    // References that are not 64 lower-case hex digits never wait and never name a file.
    for (const QString &bad : {QStringLiteral("sha256:../../etc/passwd"), QStringLiteral("sha256:") + QString(64, u'A'),
                               QStringLiteral("photo.jpg")}) {
        // The first of these replaces a picture that was in place, so the check shows that a
        // malformed reference clears the path. A well-formed hash would have left a wait behind
        // instead.
        receiver.apply(SyncChange::upsert(QStringLiteral("meals"), meal, {{QStringLiteral("imagePath"), SyncValue::string(bad)}}, false));
        EXPECT_FALSE(meals.first()->imagePath()) << bad.toStdString();
        EXPECT_TRUE(receiver.state()->pendingRefs()->isEmpty());
    }

    // After an erase the rows are gone with the files, so the pictures are fetched again.
    EXPECT_TRUE(a.eraseAll());
    // A row left behind would claim that the file is still there, and a picture arriving again
    // would be linked to a name without a file.
    EXPECT_FALSE(state->blobName(sha256Hex(bytes)).value);
}

// How a cut-off reply ended goes with it to the other devices; one that a device of an earlier
// build sent with the marker in its text reads the same there.
TEST_F(RecordSyncSourceTest, AReplysEndingTravelsWithIt)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    const QString stopped = newUid(), older = newUid();
    a.apply(SyncChange::upsert(QStringLiteral("messages"), stopped,
                               {{QStringLiteral("role"), SyncValue::string(QStringLiteral("assistant"))},
                                {QStringLiteral("content"), SyncValue::string(QStringLiteral("先说一半"))}},
                               true));
    auto row = storeA->context().fetch<MessageRecord>().first();
    // The ending has its own field beside the text, so the content sent must stay as it was, with
    // no marker added to it.
    row->setEnding(QStringLiteral("stopped"));
    storeA->save();
    const auto sent = *a.fields(QStringLiteral("messages"), stopped);
    EXPECT_EQ(sent.value(QStringLiteral("ending")), SyncValue::string(QStringLiteral("stopped")));
    EXPECT_EQ(sent.value(QStringLiteral("content")), SyncValue::string(QStringLiteral("先说一半")));

    b.apply(SyncChange::upsert(QStringLiteral("messages"), stopped, sent, true));
    // This message has no ending field, only the marker after a blank line. Reading it must give
    // the ending `interrupted` and the text before the marker, without the blank line.
    b.apply(SyncChange::upsert(QStringLiteral("messages"), older,
                               {{QStringLiteral("role"), SyncValue::string(QStringLiteral("assistant"))},
                                {QStringLiteral("content"), SyncValue::string(QStringLiteral("半句\n\n（回复中断）"))}},
                               true));
    // Messages are looked up by uid, so the test does not depend on the order in which the store
    // returns them.
    QHash<QString, StoredMessage> arrived;
    for (const auto &record : storeB->context().fetch<MessageRecord>())
        arrived.insert(record->uid(), record->storedMessage());
    EXPECT_EQ(arrived.value(stopped).replyEnding(), ReplyEnding::stopped);
    EXPECT_EQ(arrived.value(stopped).replyText(), QStringLiteral("先说一半"));
    EXPECT_EQ(arrived.value(older).replyEnding(), ReplyEnding::interrupted);
    EXPECT_EQ(arrived.value(older).replyText(), QStringLiteral("半句"));
}

TEST_F(RecordSyncSourceTest, CardsNameTheirRecordByUidAndKeyedRecordsMatchByKey)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    const QString docUid = newUid(), message = newUid();
    a.apply(SyncChange::upsert(QStringLiteral("documents"), docUid, {{QStringLiteral("name"), SyncValue::string(QStringLiteral("身份证"))}}, true));
    // The card below names the document by this number, which has a meaning in this store only.
    const qint64 docId = storeA->context().fetch<Document>().first()->id();
    a.apply(SyncChange::upsert(QStringLiteral("messages"), message, {}, true));
    auto msg = storeA->context().fetch<MessageRecord>().first();
    // The title contains a slash so that the comparison also shows that rewriting the card does
    // not escape it.
    msg->setCardJSON(QStringLiteral(R"({"id":%1,"title":"a/b","type":"document"})").arg(docId));
    storeA->save();
    const SyncValue sent = a.fields(QStringLiteral("messages"), message)->value(QStringLiteral("cardJson"));
    // The number is sent as null and the uid is added, because the receiver may have another
    // record under that number. The rest of the card stays the same.
    EXPECT_EQ(sent.text(), QStringLiteral(R"({"id":null,"title":"a/b","type":"document","uid":"%1"})").arg(docUid));

    // On the other device the document has another number; the card gets that one.
    storeB->context().insert(std::make_shared<Document>(Document::RebuildTag{}));
    storeB->save();
    b.apply(SyncChange::upsert(QStringLiteral("documents"), docUid, {}, true));
    b.apply(SyncChange::upsert(QStringLiteral("messages"), message, {{QStringLiteral("cardJson"), sent}}, true));
    const auto docsB = storeB->context().fetch<Document>();
    qint64 localId = 0;
    for (const auto &d : docsB)
        if (d->uid() == docUid)
            localId = d->id();
    ASSERT_NE(localId, 0);
    // The received card keeps the uid and gets the local number in place of null, so it can be
    // opened here and still be exported.
    EXPECT_EQ(*storeB->context().fetch<MessageRecord>().first()->cardJSON(),
              QStringLiteral(R"({"id":%1,"title":"a/b","type":"document","uid":"%2"})").arg(localId).arg(docUid));
    // Exporting the received card gives exactly the text that came in. Any difference would look
    // like a local edit and travel back.
    EXPECT_EQ(b.fields(QStringLiteral("messages"), message)->value(QStringLiteral("cardJson")), sent);

    // Unknown types, damaged and deeply nested texts pass through unchanged.
    for (const QString &text : {QStringLiteral(R"({"id":7,"type":"note"})"), QStringLiteral("{not json"),
                                QStringLiteral("[1,2]"), QString(200, u'[') + QString(200, u']')}) {
        b.apply(SyncChange::upsert(QStringLiteral("messages"), message, {{QStringLiteral("cardJson"), SyncValue::string(text)}}, false));
        // The note card keeps its 7, and the broken or deeply nested texts come back character for
        // character. Text that cannot be rewritten must not be lost.
        EXPECT_EQ(b.fields(QStringLiteral("messages"), message)->value(QStringLiteral("cardJson")).text(), text);
    }
    b.apply(SyncChange::upsert(QStringLiteral("messages"), message, {{QStringLiteral("cardJson"), SyncValue::null()}}, false));
    EXPECT_TRUE(b.fields(QStringLiteral("messages"), message)->value(QStringLiteral("cardJson")).isNull());

    // A profile entry with the same key under another uid takes the circle's uid, no second entry.
    auto entry = std::make_shared<ProfileEntry>(ProfileEntry::RebuildTag{});
    entry->setKey(QStringLiteral("nickname"));
    // The same key was entered on both sides before they met, so its uid differs while the key
    // agrees. Matching by uid alone would leave two nicknames.
    entry->setUid(QStringLiteral("local-uid"));
    entry->setValue(QStringLiteral("小王"));
    storeB->context().insert(entry);
    storeB->save();
    b.apply(SyncChange::upsert(QStringLiteral("profile"), QStringLiteral("circle-uid"),
                               {{QStringLiteral("key"), SyncValue::string(QStringLiteral("nickname"))},
                                {QStringLiteral("value"), SyncValue::string(QStringLiteral("老王"))}},
                               true));
    auto entries = storeB->context().fetch<ProfileEntry>();
    ASSERT_EQ(entries.size(), 1);
    // The existing entry is changed in place: it takes over both the uid and the value that came
    // in, and the count stays 1.
    EXPECT_EQ(entries.first()->uid(), QStringLiteral("circle-uid"));
    EXPECT_EQ(entries.first()->value(), QStringLiteral("老王"));

    // A keyed record without a uid gets the one its key gives on every device.
    entries.first()->setUid(QString());
    storeB->save();
    b.assignUids();
    // The uid is derived from the table and the key, so devices that fill it in separately arrive
    // at the same one and their entries meet as one record.
    EXPECT_EQ(entries.first()->uid(), stableUid(QStringLiteral("profile"), QStringLiteral("nickname")));
}

// Records left without a uid (an older store, a restore) take one: the family's header and its
// devices the one every device derives from their key, also when two share it; other records
// fresh ones, the later of two sharing a uid too.
TEST_F(RecordSyncSourceTest, RecordsWithoutAUidTakeTheOneTheirKindGives)
{
    auto meta = std::make_shared<FamilyMeta>(QStringLiteral("熊家"));
    auto phone = std::make_shared<FamilyDevice>(QStringLiteral("m1"), QStringLiteral("dev-1"), QStringLiteral("手机"),
                                                QStringLiteral("ios"), QStringLiteral("pk"));
    auto again = std::make_shared<FamilyDevice>(QStringLiteral("m1"), QStringLiteral("dev-1"), QStringLiteral("手机"),
                                                QStringLiteral("ios"), QStringLiteral("pk"));
    auto first = std::make_shared<Memory>(Memory::RebuildTag{});
    auto second = std::make_shared<Memory>(Memory::RebuildTag{});
    meta->setUid(QString());
    phone->setUid(QString());
    again->setUid(QString());
    // Fixed record numbers settle which of the two is the later one: number 1 keeps the uid and
    // number 2 has to get another.
    first->setId(1);
    first->setUid(QStringLiteral("shared"));
    second->setId(2);
    second->setUid(QStringLiteral("shared"));
    storeB->context().insert(meta);
    storeB->context().insert(phone);
    storeB->context().insert(again);
    storeB->context().insert(first);
    storeB->context().insert(second);
    ASSERT_TRUE(storeB->save());

    // The second pass starts with the uids in place. The two device rows now share one, which for
    // an ordinary record would mean a fresh uid, but a derived uid must stay.
    for (int pass = 0; pass < 2; ++pass) {
        SCOPED_TRACE(pass);
        b.assignUids();
        EXPECT_EQ(meta->uid(), stableUid(QStringLiteral("family"), QStringLiteral("meta")));
        EXPECT_EQ(phone->uid(), stableUid(QStringLiteral("familyDevices"), QStringLiteral("dev-1")));
        EXPECT_EQ(again->uid(), phone->uid());
        EXPECT_EQ(first->uid(), QStringLiteral("shared"));
        // A fresh uid is 36 characters long, so the size shows that the six letters of `shared`
        // were replaced.
        EXPECT_EQ(second->uid().size(), 36);
        EXPECT_NE(second->uid(), first->uid());
    }
}

namespace {

// A device's key store as the settings store keeps it, behind the closures the source calls.
struct KeyStore
{
    QHash<QString, QString> keys;
    // Ids of keys the user deleted here which the source has not yet acknowledged.
    QSet<QString> pending;
    bool on = true;
    // When false, `read` reports a failure while `get` still answers, so a key that could not be
    // read can be told apart from one that is not there.
    bool readable = true;

    // The closures hold a pointer to this object and see later changes to its members. It must
    // stay at its address for as long as a source uses them.
    ApiKeySync access()
    {
        ApiKeySync out;
        out.enabled = [this] { return on; };
        out.get = [this](const QString &id) { return keys.value(id); };
        // No value means the read failed. A key that is not stored gives an empty text instead, so
        // the two cases must not be merged.
        out.read = [this](const QString &id) -> std::optional<QString> {
            if (!readable)
                return std::nullopt;
            return keys.value(id);
        };
        // An empty key removes the entry. Nothing is added to `pending` here, so a deletion that
        // came from another device is not queued as one made by the user.
        out.set = [this](const QString &id, const QString &key) {
            if (key.isEmpty())
                keys.remove(id);
            else
                keys.insert(id, key);
        };
        out.clearAll = [this] { keys.clear(); };
        // Hands out a copy of the set, so acknowledging ids while going through it does not
        // disturb the loop.
        out.pendingDeletions = [this] { return pending; };
        out.ackDeletion = [this](const QString &id) { pending.remove(id); };
        return out;
    }
    // The user deletes a key on this device.
    void remove(const QString &id)
    {
        // The id has to be noted as well as the key removed: a key that is merely missing does not
        // say that the user deleted it.
        keys.remove(id);
        pending.insert(id);
    }
};

// One device's side of key sync: its store, bookkeeping and key store.
struct KeyDevice
{
    // The merger and the source both work on this device's own state, and the source reaches the
    // keys through the closures of `keyStore`. The two devices in the test therefore share nothing
    // but the operations handed over.
    explicit KeyDevice(const QString &device, const QString &images)
        : state(SyncState::open(QString(), keyring)), merger(*state, device),
          source(*store, state.get(), images, keyStore.access())
    {
    }
    // Capture, then the export step, as the engine's pass runs them.
    QList<SyncOp> capture()
    {
        // The merger compares the snapshot with what it already knows and returns an operation for
        // each difference. An empty list means there is nothing to tell the other devices.
        const auto ops = merger.capture(source.snapshot(), source.entities());
        EXPECT_TRUE(ops.has_value());
        source.exportSecrets();
        return ops.value_or(QList<SyncOp>{});
    }
    void receive(const QList<SyncOp> &ops)
    {
        // The merger decides first, and the source gets only the change that results; an operation
        // that changes nothing yields no value. The function returns void because the fatal check
        // inside it needs that.
        for (const auto &op : ops) {
            const auto change = merger.apply(op);
            ASSERT_TRUE(change.ok);
            if (change.value)
                source.apply(*change.value);
        }
        // Runs once after the whole batch. Applying the operations is not enough: this step takes
        // the keys into the device's key store.
        source.importSecrets();
    }
    // Reads the bookkeeping entry for one key: the short fingerprint of the key last synced,
    // `tomb` after a deletion, or empty when the key has no part in sync.
    QString row(const QString &id) { return state->local(QStringLiteral("keyFp.") + id).value.value_or(QString()); }

    // The order of these members matters: the state needs the keyring, the merger needs the state,
    // and the source needs the store, the state and the key store, so it comes last.
    std::shared_ptr<InMemorySecretStore> keyring = std::make_shared<InMemorySecretStore>();
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    std::unique_ptr<SyncState> state;
    SyncMerger merger;
    KeyStore keyStore;
    RecordSyncSource source;
};

} // namespace

TEST_F(RecordSyncSourceTest, ModelKeysTravelOnlyWhileKeySyncIsOn)
{
    // The ark key has an address of its own: `ark_plan` lives in `secrets` under the uid of `ark`,
    // while `deepseek` lives in `providerKeys` under the uid of its own id.
    const auto [arkEntity, arkUid] = RecordSyncSource::keyRecordAddress(QStringLiteral("ark_plan"));
    EXPECT_EQ(arkEntity, QStringLiteral("secrets"));
    EXPECT_EQ(arkUid, stableUid(QStringLiteral("secrets"), QStringLiteral("ark")));
    const auto [keyEntity, deepseekUid] = RecordSyncSource::keyRecordAddress(QStringLiteral("deepseek"));
    EXPECT_EQ(keyEntity, QStringLiteral("providerKeys"));
    EXPECT_EQ(deepseekUid, stableUid(QStringLiteral("providerKeys"), QStringLiteral("deepseek")));
    // The fingerprint is the first 16 hex digits of the SHA-256, whose known value for `abc`
    // starts this way.
    EXPECT_EQ(RecordSyncSource::shortFingerprint(QStringLiteral("abc")), QStringLiteral("ba7816bf8f01cfea"));

    // These two hide the fixture's sources of the same names. Each has its own keyring, store and
    // state.
    KeyDevice a(QStringLiteral("aaaaaaaa"), env.path(QStringLiteral("ia")));
    KeyDevice b(QStringLiteral("bbbbbbbb"), env.path(QStringLiteral("ib")));
    // Two of the four keys may travel, deepseek and ark_plan. The other two must stay here, which
    // gives the count of 2 further down.
    a.keyStore.keys = {{QStringLiteral("deepseek"), QStringLiteral("sk-a")},
                       {QStringLiteral("ark_plan"), QStringLiteral("ark-a")},
                       {QStringLiteral("ondrava_cloud"), QStringLiteral("cloud-a")},
                       {QStringLiteral("custom.1"), QStringLiteral("mine")}};
    b.keyStore.keys = {{QStringLiteral("deepseek"), QStringLiteral("sk-b-old")}};

    // Off, held or unreadable: nothing leaves the device.
    a.keyStore.on = false;
    EXPECT_TRUE(a.capture().isEmpty());
    a.keyStore.on = true;
    a.source.setKeyExportHeld(true);
    EXPECT_TRUE(a.capture().isEmpty());
    a.source.setKeyExportHeld(false);
    a.keyStore.readable = false;
    // A key that cannot be read must not be taken for a deleted one, so even then no operation
    // appears.
    EXPECT_TRUE(a.capture().isEmpty());
    a.keyStore.readable = true;

    // On: the catalogue's keys travel, the cloud's and hand-added ones never.
    const auto first = a.capture();
    ASSERT_EQ(first.size(), 2);
    const auto snap = a.source.snapshot().records;
    EXPECT_EQ(snap.value(QStringLiteral("providerKeys")).value(deepseekUid).value(QStringLiteral("apiKey")).text(),
              QStringLiteral("sk-a"));
    EXPECT_EQ(snap.value(QStringLiteral("secrets")).value(arkUid).value(QStringLiteral("apiKey")).text(),
              QStringLiteral("ark-a"));
    // The fingerprint is recorded once the key has gone out, so the bookkeeping can recognise the
    // key without holding its text.
    EXPECT_EQ(a.row(QStringLiteral("deepseek")), RecordSyncSource::shortFingerprint(QStringLiteral("sk-a")));

    // A device holding an older key of its own takes the circle's and sends nothing back.
    b.receive(first);
    EXPECT_EQ(b.keyStore.keys.value(QStringLiteral("deepseek")), QStringLiteral("sk-a"));
    EXPECT_EQ(b.keyStore.keys.value(QStringLiteral("ark_plan")), QStringLiteral("ark-a"));
    // The adopted keys now equal the circle's, so the older key that was replaced must not come
    // back as a change of this device.
    EXPECT_TRUE(b.capture().isEmpty());

    // A key with spaces around it is stored trimmed.
    a.keyStore.keys[QStringLiteral("deepseek")] = QStringLiteral("  sk-a2\n");
    b.receive(a.capture());
    EXPECT_EQ(b.keyStore.keys.value(QStringLiteral("deepseek")), QStringLiteral("sk-a2"));
    // Adopting it trimmed changes nothing to send back.
    EXPECT_TRUE(b.capture().isEmpty());

    // A deletion reaches a key that came through sync; a key that never did stays.
    b.keyStore.keys[QStringLiteral("zhipu")] = QStringLiteral("own");
    // The operations are dropped on purpose: the other device does not hear of this key, so no
    // deletion from there can concern it.
    b.capture();
    a.keyStore.remove(QStringLiteral("deepseek"));
    a.keyStore.remove(QStringLiteral("ondrava_cloud"));
    a.keyStore.remove(QStringLiteral("custom.1"));
    const auto deletion = a.capture();
    // Three keys were deleted but one operation goes out, as the other two never took part in
    // sync. Their pending notes are acknowledged all the same, and they get no `tomb` row.
    ASSERT_EQ(deletion.size(), 1);
    EXPECT_TRUE(deletion.first().isDelete());
    EXPECT_TRUE(a.keyStore.pending.isEmpty());
    EXPECT_EQ(a.row(QStringLiteral("deepseek")), QStringLiteral("tomb"));
    EXPECT_EQ(a.row(QStringLiteral("ondrava_cloud")), QString());
    EXPECT_EQ(a.row(QStringLiteral("custom.1")), QString());
    b.receive(deletion);
    EXPECT_FALSE(b.keyStore.keys.contains(QStringLiteral("deepseek")));
    // The receiver records the deletion too, so both devices agree that the key is gone and not
    // merely missing.
    EXPECT_EQ(b.row(QStringLiteral("deepseek")), QStringLiteral("tomb"));
    EXPECT_EQ(b.keyStore.keys.value(QStringLiteral("zhipu")), QStringLiteral("own"));

    // With key sync off nothing arrives, and a deletion made meanwhile never goes out.
    b.keyStore.on = false;
    a.keyStore.keys[QStringLiteral("moonshot")] = QStringLiteral("ms-a");
    b.receive(a.capture());
    EXPECT_FALSE(b.keyStore.keys.contains(QStringLiteral("moonshot")));
    b.keyStore.remove(QStringLiteral("zhipu"));
    // The note of the deletion is used up although nothing is sent. Kept, it would go out as soon
    // as key sync was turned on again.
    EXPECT_TRUE(b.capture().isEmpty());
    EXPECT_TRUE(b.keyStore.pending.isEmpty());

    // Clearing every key is for key sync only.
    b.source.clearApiKeys();
    // The ark key that came through sync is still here, so an empty store would mean the call had
    // cleared it with sync off.
    EXPECT_FALSE(b.keyStore.keys.isEmpty());
    b.keyStore.on = true;
    b.source.clearApiKeys();
    EXPECT_TRUE(b.keyStore.keys.isEmpty());
}

// A pulled batch reaches the store whole or not at all: a write refused midway takes back
// what came before it, in the store and in the bookkeeping, and the same batch applies
// whole once the store takes writes again. The store hears of it once.
TEST_F(RecordSyncSourceTest, ABatchIsKeptWholeOrNotAtAll)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    SyncEngine::Deps config;
    config.source = &a;
    // The engine and the test's transaction must use the same state, or rolling one back would
    // leave the bookkeeping of the other in place.
    config.state = state.get();
    config.secrets = std::make_shared<MemorySyncSecret>();
    config.device = QStringLiteral("dev00001");
    SyncEngine engine(config);

    QList<SyncOp> ops;
    for (const char *content : {"爱喝茶", "坏", "早睡"}) {
        const QString text = QString::fromUtf8(content);
        // The stamps rise with the place in the list, from 1 to 3. The refused text is the second,
        // so there is one record before it to take back and one after it that must not arrive.
        ops << SyncOp{newUid(), QStringLiteral("memories"), newUid(),
                      QStringLiteral("00000000000000%1-0000-peer0001").arg(ops.size() + 1), QStringLiteral("peer0001"),
                      SyncFields{{QStringLiteral("content"), SyncValue::string(text)}}};
    }
    sqlite3 *other = nullptr;
    ASSERT_EQ(sqlite3_open(env.path(QStringLiteral("a.store")).toUtf8().constData(), &other), SQLITE_OK);
    // The trigger refuses just the insert with this text, so the first memory can be written
    // before the failure comes.
    ASSERT_EQ(sqlite3_exec(other,
                           "CREATE TRIGGER refuse BEFORE INSERT ON \"Memory\" WHEN NEW.content = '坏' "
                           "BEGIN SELECT RAISE(ABORT, 'disk full'); END",
                           nullptr, nullptr, nullptr),
              SQLITE_OK);
    int saves = 0;
    QObject::connect(storeA.get(), &DataStore::didSave, [&] { ++saves; });
    // Applying the operations and marking the batch as seen belong to one transaction. An
    // exception leaving it must undo both.
    const auto applyInOne = [&] {
        return state->transaction([&] {
            engine.applyBatchOps(ops, QStringLiteral("peer0001"));
            return state->markBatchSeen(QStringLiteral("b1"));
        });
    };

    EXPECT_THROW(applyInOne(), SyncFailure);
    EXPECT_EQ(storeA->context().count<Memory>(), 0);
    // Objects left unsaved in the context would be written by the next unrelated save, so an empty
    // table alone is not enough.
    EXPECT_FALSE(storeA->context().hasChanges());
    // A shadow kept for the lost first record would make the merger believe it is already here,
    // and the retry would skip it.
    EXPECT_FALSE(state->shadow(QStringLiteral("memories"), ops.first().uid).value);
    // Marked as seen, the batch would not be applied again and its records would be missing for
    // good.
    EXPECT_FALSE(*state->hasSeenBatch(QStringLiteral("b1")));
    EXPECT_EQ(saves, 0);

    ASSERT_EQ(sqlite3_exec(other, "DROP TRIGGER refuse", nullptr, nullptr, nullptr), SQLITE_OK);
    sqlite3_close(other);
    EXPECT_TRUE(applyInOne());
    EXPECT_EQ(storeA->context().count<Memory>(), 3);
    EXPECT_TRUE(state->shadow(QStringLiteral("memories"), ops.first().uid).value);
    // Three records arrive with one signal. The failed attempt gave none, so listeners do not hear
    // of records that were taken back.
    EXPECT_EQ(saves, 1);
}

TEST_F(RecordSyncSourceTest, ASnapshotReadInSlicesIsWholeAndNoticesWrites)
{
    ASSERT_TRUE(storeA) << error.toStdString();
    // More records than a page, and documents that name their owner by record number.
    QStringList people;
    // The numbers are set by hand so that the documents below can name their owners: they use 1,
    // 3, 5 up to 599, all of them within the 600 people.
    for (int i = 0; i < 600; ++i) {
        auto person = std::make_shared<Person>(Person::RebuildTag{});
        person->setId(i + 1);
        person->setUid(newUid());
        person->setName(QStringLiteral("亲友 %1").arg(i));
        storeA->context().insert(person);
        people << person->uid();
    }
    for (int i = 0; i < 300; ++i) {
        auto doc = std::make_shared<Document>(Document::RebuildTag{});
        doc->setId(i + 1);
        doc->setUid(newUid());
        doc->setName(QStringLiteral("证件 %1").arg(i));
        doc->setPersonId(i * 2 + 1);
        storeA->context().insert(doc);
    }
    ASSERT_TRUE(storeA->save());

    auto reader = a.snapshotReader();
    int slices = 1;
    // A budget of zero lets each call do as little as it can. `next` returns true while there is
    // more to read, so with the count starting at 1 the last call, which returns false, is
    // included.
    while (reader->next(std::chrono::milliseconds(0)))
        ++slices;
    EXPECT_FALSE(reader->changed());
    const SyncLocalSnapshot sliced = reader->take();
    EXPECT_GE(slices, 4);
    const SyncLocalSnapshot whole = a.snapshot();
    // Reading in pieces must give the same result as reading at once, both in the tables listed as
    // complete and in the records.
    EXPECT_EQ(sliced.complete, whole.complete);
    EXPECT_EQ(sliced.records, whole.records);
    ASSERT_EQ(sliced.records.value(QStringLiteral("people")).size(), 600);
    const SyncRecords documents = sliced.records.value(QStringLiteral("documents"));
    ASSERT_EQ(documents.size(), 300);
    for (auto it = documents.cbegin(); it != documents.cend(); ++it)
        ASSERT_EQ(*it, a.fields(QStringLiteral("documents"), it.key()));
    // A string shows that the owner's number was turned into a uid; a null would mean that the
    // people read earlier were not at hand.
    EXPECT_EQ(documents.cbegin()->value(QStringLiteral("personUid")).kind(), SyncValue::Kind::string);

    // The other circle's reader, begun meanwhile over the same source, failed to read the
    // people: this reader's documents still name their owners.
    const auto renamePeople = [&](const char *sql) {
        sqlite3 *other = nullptr;
        ASSERT_EQ(sqlite3_open(env.path(QStringLiteral("a.store")).toUtf8().constData(), &other), SQLITE_OK);
        ASSERT_EQ(sqlite3_exec(other, sql, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(other);
    };
    auto mine = a.snapshotReader();
    // The first slice has to come before the rename, so that this reader gets its names from the
    // intact table. The second reader starts while the table is gone.
    ASSERT_TRUE(mine->next(std::chrono::milliseconds(0)));
    renamePeople("ALTER TABLE \"Person\" RENAME TO \"Gone\"");
    auto theirs = a.snapshotReader();
    ASSERT_TRUE(theirs->next(std::chrono::milliseconds(0)));
    renamePeople("ALTER TABLE \"Gone\" RENAME TO \"Person\"");
    while (mine->next(std::chrono::milliseconds(0))) {
    }
    // The comparison counts only if no change was noticed, since a reader that did notice one
    // makes no promise about its result.
    if (!mine->changed()) {
        EXPECT_TRUE(mine->take().records.value(QStringLiteral("documents")) == documents);
    }

    // A write to the records between slices, saved or not, and the slices no longer fit
    // together. Writes to the bookkeeping are the capture's to watch (the engine's tests).
    const auto person = storeA->context().fetch<Person>().first();
    // Three ways to change the records: an edit left unsaved, an insert that is saved, and a
    // removal left unsaved. Each must be noticed, so watching saves alone would not do.
    const std::function<void()> writes[] = {
        [&] { person->setName(QStringLiteral("改过的名字")); },
        [&] {
            auto added = std::make_shared<Person>(Person::RebuildTag{});
            added->setId(1000);
            added->setUid(newUid());
            storeA->context().insert(added);
            storeA->save();
        },
        [&] { storeA->context().remove(person); },
    };
    for (const auto &write : writes) {
        auto again = a.snapshotReader();
        ASSERT_TRUE(again->next(std::chrono::milliseconds(0)));
        ASSERT_TRUE(again->next(std::chrono::milliseconds(0)));
        // Checked before the write too: the edits of the earlier rounds, some still unsaved, came
        // before this reader and must not count against it.
        EXPECT_FALSE(again->changed());
        write();
        EXPECT_TRUE(again->changed());
    }

    // Read on across writes, as a capture does: a person made meanwhile is named by the
    // document read after it, a note written meanwhile leaves the names as they were.
    ASSERT_TRUE(storeA->save());
    auto across = a.snapshotReader();
    ASSERT_TRUE(across->next(std::chrono::milliseconds(0)));
    // Two slices are taken before the newcomer exists, so the reader has already begun on the
    // people and must refresh its names to find number 2000.
    ASSERT_TRUE(across->next(std::chrono::milliseconds(0)));
    auto newcomer = std::make_shared<Person>(Person::RebuildTag{});
    newcomer->setId(2000);
    newcomer->setUid(newUid());
    storeA->context().insert(newcomer);
    ASSERT_TRUE(storeA->save());
    // The note is written after the person and before the document, so the reader meets a write
    // that does not concern people as well as one that does.
    auto note = std::make_shared<Note>(Note::RebuildTag{});
    note->setId(2000);
    note->setUid(newUid());
    storeA->context().insert(note);
    ASSERT_TRUE(storeA->save());
    auto theirDoc = std::make_shared<Document>(Document::RebuildTag{});
    theirDoc->setId(2000);
    theirDoc->setUid(newUid());
    theirDoc->setPersonId(2000);
    storeA->context().insert(theirDoc);
    ASSERT_TRUE(storeA->save());
    // Reads to the end in spite of the writes and without asking `changed`, as it is the contents
    // that are checked here.
    while (across->next(std::chrono::milliseconds(0))) {
    }
    const SyncRecords read = across->take().records.value(QStringLiteral("documents"));
    EXPECT_EQ(read.value(theirDoc->uid()).value(QStringLiteral("personUid")).text(), newcomer->uid());
    // A document whose owner was not the person removed above reads as it did.
    const QString removedUid = person->uid();
    // The removed person may own one of the earlier documents, whose owner would now read
    // differently. Any document with another owner serves for the comparison.
    const auto kept = std::find_if(documents.cbegin(), documents.cend(), [&](const SyncFields &fields) {
        return fields.value(QStringLiteral("personUid")).text() != removedUid;
    });
    ASSERT_NE(kept, documents.cend());
    EXPECT_EQ(read.value(kept.key()), kept.value());
}
