/*
 * Drives DocumentScreenModel through its public calls and checks what lands in the store, the
 * image folder and the model's own properties. A test usually fills and saves the store, builds
 * the model from a RecordDeps, a record id and an owner id, and calls load() before anything else.
 * Scans run through callbacks that read and write fixture members, and a local fake server gives
 * the answers, so those are queued before a scan starts. Recognition finishes later, which is why
 * such tests poll until scanning() is false. Toasts, back steps and asked questions are observed
 * through the base fixture.
 */
#include "RecordFixture.h"

#include "OneShotQuestions.h"
#include "Document.h"
#include "DocumentDraft.h"
#include "DocumentScreenModel.h"
#include "Eventually.h"
#include "FakeLLMServer.h"
#include "LocalImage.h"
#include "OpenAIClient.h"
#include "Person.h"
#include "StandInAuthenticator.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace {

// Adds record builders and a scan setup to RecordTest. The callbacks made by scanEnvironment()
// hold a pointer to this fixture, so a change a test makes to consent is seen by the next call,
// and a model must not outlive the fixture.
class DocumentTest : public RecordTest
{
protected:
    DocumentTest()
    {
        // The ASSERT_ macros return from the function they stand in, which a constructor does not
        // allow. A server that fails to start is therefore recorded as a failure and the test
        // still runs.
        EXPECT_TRUE(server.start());
        questions = std::make_unique<OneShotQuestions>(nullptr, nullptr);
    }
    // Inserting is not the end of it: the tests call store->save() after this and before they
    // build a model.
    std::shared_ptr<Person> person(qint64 id, const QString &name, const QString &relation = QString())
    {
        return insert(std::make_shared<Person>(id, name, relation, std::nullopt, std::nullopt, std::nullopt, QString(),
                                               QString(), clock, QString(), QString(), QString(), QString(), false,
                                               QString()));
    }
    // The number is E12345678 for each record built here, so a masked one ends in 5678 unless a
    // test sets another. No owner means the user's own document. The expiry is a day number, as
    // Day::dayNumber() gives it, not a Day.
    std::shared_ptr<Document> document(qint64 id, const QString &type, std::optional<qint64> owner = std::nullopt,
                                       std::optional<qint64> expiry = std::nullopt)
    {
        auto record = insert(std::make_shared<Document>(id, type, QString(), QStringLiteral("E12345678"), QString(),
                                                        std::nullopt, expiry, QString(), std::nullopt, clock, clock,
                                                        owner));
        // The uid follows from the id, so id 1 gives doc-1 and a test can name the uid it expects.
        record->setUid(QStringLiteral("doc-%1").arg(id));
        return record;
    }
    QString image(const QString &name)
    {
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // Real JPEG data goes into the folder LocalImage uses, because a scan needs a file that
        // decodes. The function returns a value, so it can only use EXPECT_: ASSERT_ needs a void
        // function. The bare name is returned, as that is the form in which records hold their
        // images.
        EXPECT_TRUE(picture.save(QDir(LocalImage::directory()).filePath(name), "JPEG"));
        return name;
    }
    // Scans through the fake server; the services are named by their model.
    RecordDeps scanEnvironment(QStringList services = {QStringLiteral("m1")})
    {
        RecordDeps env = environment();
        env.questions = questions.get();
        env.aiConsent = [this] { return consent; };
        env.setAiConsent = [this](bool value) { consent = value; };
        env.scanPicks = [services] {
            QList<ScanRoute::Pick> picks;
            for (const QString &service : services)
                picks.append({QStringLiteral("svc"), service});
            return picks;
        };
        // All picks reach the same fake server, so a queued answer goes to whichever service asks
        // next. The client sends through the fixture's network manager, which has to stay alive
        // while a request runs.
        env.scanClient = [this](const ScanRoute::Pick &pick) -> std::shared_ptr<LLMClient> {
            LLMConfig config{server.baseURL(), QStringLiteral("sk-test"), pick.model, QStringLiteral("测试服务")};
            return std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(config));
        };
        env.markNoImages = [this](const ScanRoute::Pick &pick) { noImages << pick.model; };
        return env;
    }
    // The content is the text of the assistant's message, so the JSON of a scan is passed as a
    // string inside the completion. An HTTP error is queued with server.enqueue() directly.
    void reply(const std::string &content)
    {
        server.enqueue(FakeLLMServer::completion({{"role", "assistant"}, {"content", content}}));
    }

    FakeLLMServer server;
    QNetworkAccessManager network;
    std::unique_ptr<OneShotQuestions> questions;
    // Starts as given, so a scan begins as soon as a photo is added. Tests of the consent step set
    // it to false first, and acceptConsent() turns it back on through setAiConsent.
    bool consent = true;
    // Models reported as taking no images, in the order of the reports.
    QStringList noImages;
};

// Id 0 makes a new record, and the third argument presets its owner. One model goes through a
// refused save and then a good one, so backs ending at 1 also shows that the refusal did not leave
// the screen.
TEST_F(DocumentTest, SaveNewDocument)
{
    person(7, QStringLiteral("阿甲"), QStringLiteral("妈妈"))->setRealName(QStringLiteral("李梅"));
    ASSERT_TRUE(store->save());
    DocumentScreenModel model(environment(), 0, 7);
    model.load();
    EXPECT_EQ(model.owner(), 7);
    EXPECT_EQ(model.title(), QStringLiteral("添加档案"));
    // The real name goes before the name 阿甲. The holder field is left empty in this test, and the
    // save further down writes this placeholder as the holder.
    EXPECT_EQ(model.holderPlaceholder(), QStringLiteral("李梅"));
    EXPECT_FALSE(model.showRenewal());

    // "other" needs a name; nothing is written without it.
    model.setTypeValue(QStringLiteral("other"));
    // Spaces and a line break count as no name.
    model.setName(QStringLiteral("  \n"));
    model.save();
    EXPECT_EQ(toasts.shown, QStringList{QStringLiteral("请填写证件名称")});
    EXPECT_TRUE(store->all<Document>().isEmpty());

    // No name is typed for the passport: a known type lends the record its label, here 护照.
    model.setTypeValue(QStringLiteral("passport"));
    model.setNumber(QStringLiteral("E1"));
    model.setExpiry(Day::make(2030, 1, 2));
    model.save();
    const auto all = store->all<Document>();
    ASSERT_EQ(all.size(), 1);
    EXPECT_EQ(all.first()->name(), QStringLiteral("护照"));
    EXPECT_EQ(all.first()->personId(), 7);
    EXPECT_EQ(all.first()->holder(), QStringLiteral("李梅"));
    EXPECT_EQ(all.first()->expiryDay(), Day::make(2030, 1, 2));
    EXPECT_FALSE(all.first()->uid().isEmpty());
    EXPECT_EQ(toasts.last(), QStringLiteral("已保存"));
    EXPECT_EQ(backs, 1);
}

// A stored number shows by its tail only until the owner proves who they are, once for the run:
// where nobody can be asked the screen says why and the number stays hidden.
TEST_F(DocumentTest, AStoredNumberStaysMaskedUntilTheOwnerCheck)
{
    document(1, QStringLiteral("passport"));
    ASSERT_TRUE(store->save());
    RecordDeps env = environment();
    auto owner = std::make_shared<StandInAuthenticator>();
    owner->available = false;
    env.owner = owner;
    DocumentScreenModel model(env, 1, 0);
    model.load();
    EXPECT_TRUE(model.numberConcealed());
    // The last four characters of E12345678.
    EXPECT_EQ(model.concealedNumber(), QStringLiteral("尾号 5678"));
    model.revealNumber();
    EXPECT_TRUE(model.numberConcealed());
    EXPECT_EQ(model.revealProblem(), QStringLiteral("没有身份验证服务"));

    owner->available = true;
    owner->answer = false;
    model.revealNumber();
    ASSERT_EVENTUALLY(owner->asked == 1);
    // A refusal changes nothing that could be polled for. The wait gives the answer time to
    // arrive, so that the next check does not pass merely because it came too early.
    QTest::qWait(20);
    EXPECT_TRUE(model.numberConcealed());
    owner->answer = true;
    model.revealNumber();
    ASSERT_EVENTUALLY(!model.numberConcealed());
    EXPECT_EQ(owner->reason, QStringLiteral("查看护照"));
    EXPECT_EQ(model.number(), QStringLiteral("E12345678"));
    // A screen made later in the same run shows it at once.
    DocumentScreenModel later(env, 1, 0);
    later.load();
    EXPECT_FALSE(later.numberConcealed());
}

// A field shows if its type uses it or if the record already holds a value for it, so a stored
// value stays in view. A marriage record shows an expiry only when one is stored, here day 20000.
// For id_photo a number of one space counts as empty and hides the field, while A1 shows it.
TEST_F(DocumentTest, FieldsOfTypesWithoutExpiryOrNumber)
{
    const struct
    {
        const char *type;
        std::optional<qint64> storedExpiry;
        QString storedNumber;
        bool showExpiry;
        bool showNumber;
    } cases[] = {
        {"marriage", std::nullopt, QStringLiteral("1"), false, true},
        {"marriage", 20000, QStringLiteral("1"), true, true},
        {"id_photo", std::nullopt, QStringLiteral(" "), false, false},
        {"id_photo", std::nullopt, QStringLiteral("A1"), false, true},
        {"passport", std::nullopt, QString(), true, true},
        {"made_up", std::nullopt, QString(), true, true},
    };
    qint64 id = 1;
    for (const auto &c : cases) {
        auto record = document(id, QString::fromLatin1(c.type), std::nullopt, c.storedExpiry);
        record->setNumber(c.storedNumber);
        ASSERT_TRUE(store->save());
        // The id is raised only after it has been passed, so the model opens the record inserted
        // just above and the next case gets a fresh id.
        DocumentScreenModel model(environment(), id++, 0);
        model.load();
        EXPECT_EQ(model.showExpiry(), c.showExpiry) << c.type;
        EXPECT_EQ(model.showNumber(), c.showNumber) << c.type;
        // A recognised expiry for a type without one is stored only when one was stored before.
        model.setExpiry(Day::make(2031, 5, 6));
        model.save();
        // The marriage record without an expiry drops 2031-05-06 on saving, while the one that had
        // day 20000 still has an expiry afterwards.
        EXPECT_EQ(record->expiry().has_value(), c.showExpiry) << c.type;
        if (QString::fromLatin1(c.type) == QLatin1String("made_up")) {
            // An unknown type is kept as it is, and its raw text serves as the name.
            EXPECT_EQ(record->name(), QStringLiteral("made_up"));
        }
    }
}

// A reference such as sha256:one has no local file yet, so photos() leaves it out and the save has
// to put it back. The shown list starts as a, b; the move makes it b, a; the delete takes a away.
// The save then writes b.jpg followed by both references in their old order.
TEST_F(DocumentTest, SaveKeepsReferencesOfPhotosNotYetDownloaded)
{
    auto record = document(1, QStringLiteral("passport"));
    record->setImages({QStringLiteral("a.jpg"), QStringLiteral("sha256:one"), QStringLiteral("b.jpg"),
                       QStringLiteral("sha256:two")});
    ASSERT_TRUE(store->save());
    DocumentScreenModel model(environment(), 1, 0);
    model.load();
    EXPECT_EQ(model.photos(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    model.movePhoto(1, 0);
    model.deletePhoto(1);
    model.save();
    QStringList names;
    // The first image is held in imagePath and the rest in extraImages, so both are joined to
    // compare the whole order.
    names << record->imagePath().value_or(QString()) << record->extraImages();
    EXPECT_EQ(names, (QStringList{QStringLiteral("b.jpg"), QStringLiteral("sha256:one"), QStringLiteral("sha256:two")}));
}

// mine.jpg goes with record 1, while shared.jpg is still named by record 2 and stays. Both are
// written as real files, since exists() would prove nothing about names that never had one.
TEST_F(DocumentTest, DeleteRemovesOnlyFilesNoRecordNames)
{
    image(QStringLiteral("mine.jpg"));
    image(QStringLiteral("shared.jpg"));
    document(1, QStringLiteral("passport"))->setImages({QStringLiteral("mine.jpg"), QStringLiteral("shared.jpg")});
    document(2, QStringLiteral("visa"))->setImages({QStringLiteral("shared.jpg")});
    ASSERT_TRUE(store->save());
    DocumentScreenModel model(environment(), 1, 0);
    model.load();
    model.remove();
    EXPECT_FALSE(store->document(1));
    const QDir images(LocalImage::directory());
    EXPECT_FALSE(images.exists(QStringLiteral("mine.jpg")));
    EXPECT_TRUE(images.exists(QStringLiteral("shared.jpg")));
    EXPECT_EQ(backs, 1);
}

// The fixture's day is 2025-03-10: the expiry of 2025-03-01 is 9 days past in the first block, and
// 2025-03-20 lies 10 days ahead. The blocks build their own models on the same saved store.
TEST_F(DocumentTest, OwnerLabelsAndRenewalQuestion)
{
    person(2, QStringLiteral("阿乙"), QString());
    document(1, QStringLiteral("passport"), 2, Day::make(2025, 3, 1)->dayNumber());
    // No person has id 99, so this owner cannot be found. That differs from the next record, which
    // has no owner at all.
    document(3, QStringLiteral("passport"), 99, Day::make(2025, 3, 20)->dayNumber());
    document(4, QStringLiteral("passport"), std::nullopt, Day::make(2025, 3, 20)->dayNumber());
    ASSERT_TRUE(store->save());
    {
        DocumentScreenModel model(environment(), 1, 0);
        model.load();
        EXPECT_TRUE(model.showOwnerChips());
        EXPECT_TRUE(model.showRenewal());
        EXPECT_EQ(model.countdownLevel(), QStringLiteral("danger"));
        // 阿乙 was stored with an empty relation, and the question uses the general 我家人 in its
        // place.
        EXPECT_EQ(model.renewalPrompt(*model.expiry()),
                  QStringLiteral("我家人阿乙的护照（护照）到期日是 2025-03-01，已过期 9 天。"
                                 "请告诉我怎么续办、需要准备什么材料、去哪里办，并帮我安排提醒。"));
        model.askRenewal();
        EXPECT_EQ(asked.size(), 1);
    }
    {
        // The owner's record is gone: the chips show and the question starts with the title.
        DocumentScreenModel model(environment(), 3, 0);
        model.load();
        EXPECT_TRUE(model.ownerMissing());
        EXPECT_TRUE(model.headerSubtitle().startsWith(QStringLiteral("没有归属的证件")));
        EXPECT_TRUE(model.renewalPrompt(*model.expiry()).startsWith(QStringLiteral("护照（护照）")));
        EXPECT_TRUE(model.countdown().endsWith(QStringLiteral(" · 出境类证件会提前 180 天开始提醒")));
    }
    {
        // The user's own: "Mine" as the owner, "my" before the title in the question.
        LanguageOverride english(QStringLiteral("en"));
        DocumentScreenModel model(environment(), 4, 0);
        model.load();
        EXPECT_TRUE(model.headerSubtitle().startsWith(QStringLiteral("Mine"))) << model.headerSubtitle().toStdString();
        const QString prompt = model.renewalPrompt(*model.expiry());
        EXPECT_TRUE(prompt.startsWith(QStringLiteral("my Passport"))) << prompt.toStdString();
    }
    {
        // Id 42 was never stored, and load() reports that with a toast.
        DocumentScreenModel gone(environment(), 42, 0);
        gone.load();
        EXPECT_EQ(toasts.last(), QStringLiteral("这条记录已经不在了"));
    }
}

// Sync may still wait to link a document to its owner; a new owner set here replaces that link,
// a save that keeps the owner leaves it.
TEST_F(DocumentTest, ANewOwnerDropsTheWaitingOwnerLinkOnly)
{
    person(2, QStringLiteral("阿乙"));
    person(5, QStringLiteral("阿戊"));
    document(1, QStringLiteral("passport"), 2);
    ASSERT_TRUE(store->save());
    RecordDeps env = environment();
    QStringList dropped;
    // Collects each uid it is called with, so an empty list shows that a save made no call.
    env.dropPendingOwnerLink = [&dropped](const QString &uid) { dropped << uid; };
    {
        DocumentScreenModel model(env, 1, 0);
        model.load();
        model.save();
        EXPECT_TRUE(dropped.isEmpty());
    }
    {
        DocumentScreenModel model(env, 1, 0);
        model.load();
        model.setOwnerValue(5);
        model.save();
        // The link is dropped by the record's uid, not by its number, and only once.
        EXPECT_EQ(dropped, QStringList{QStringLiteral("doc-1")});
        EXPECT_EQ(store->document(1)->personId(), 5);
    }
}

// The first scan replaces the typed type and number but leaves the note the user wrote. A later
// scan fills only what is empty: X1 loses to E99, while 李四 gets in because the holder was cleared
// in between.
TEST_F(DocumentTest, FirstPhotoOverridesLaterPhotoFills)
{
    DocumentScreenModel model(scanEnvironment(), 0, 0);
    model.load();
    EXPECT_TRUE(model.canScan());
    model.setTypeValue(QStringLiteral("visa"));
    model.setNumber(QStringLiteral("typed"));
    model.setNote(QStringLiteral("我写的"));
    reply(R"({"type":"passport","number":"E99","holder":"张三","note":"模型","expiry":"2033-04-05"})");
    model.addPhoto(image(QStringLiteral("p1.jpg")));
    // No event has been processed since addPhoto(), so scanning starts within that call and not
    // when the answer arrives.
    EXPECT_EQ(model.banner(), QStringLiteral("scanning"));
    ASSERT_EVENTUALLY(!model.scanning());
    EXPECT_EQ(model.type(), QStringLiteral("passport"));
    EXPECT_EQ(model.number(), QStringLiteral("E99"));
    EXPECT_EQ(model.note(), QStringLiteral("我写的"));
    EXPECT_EQ(model.expiry(), Day::make(2033, 4, 5));
    EXPECT_EQ(toasts.last(), QStringLiteral("已识别，请核对"));

    model.setHolder(QString());
    // The unknown type is ignored and passport stays. The number and holder are enough for the
    // scan to count as a success.
    reply(R"({"type":"no_such_type","number":"X1","holder":"李四"})");
    model.addPhoto(image(QStringLiteral("p2.jpg")));
    ASSERT_EVENTUALLY(!model.scanning());
    EXPECT_EQ(model.type(), QStringLiteral("passport"));
    EXPECT_EQ(model.number(), QStringLiteral("E99"));
    EXPECT_EQ(model.holder(), QStringLiteral("李四"));
    EXPECT_FALSE(model.scanFailed());

    // A name alone is no recognition.
    reply(R"({"name":"只有名字"})");
    model.addPhoto(image(QStringLiteral("p3.jpg")));
    ASSERT_EVENTUALLY(!model.scanning());
    EXPECT_TRUE(model.scanFailed());
    // The photo of a failed scan stays in the list.
    EXPECT_EQ(model.photos().size(), 3);
    model.addPhoto(QString());
    EXPECT_EQ(toasts.last(), QStringLiteral("图片读取失败"));
}

// One file holds bytes that are no picture, the other was never created. Both fail inside
// addPhoto(), so the state is checked without polling, and the last check shows that no request
// was sent for either.
TEST_F(DocumentTest, APhotoThatCannotBeReadSaysToFillInByHand)
{
    QFile damaged(QDir(LocalImage::directory()).filePath(QStringLiteral("damaged.jpg")));
    ASSERT_TRUE(damaged.open(QIODevice::WriteOnly));
    damaged.write("not a picture");
    // Closing flushes the text to disk before the model opens the file.
    damaged.close();
    for (const QString &name : {QStringLiteral("damaged.jpg"), QStringLiteral("gone.jpg")}) {
        SCOPED_TRACE(name.toStdString());
        DocumentScreenModel model(scanEnvironment(), 0, 0);
        model.load();
        model.addPhoto(name);
        EXPECT_FALSE(model.scanning());
        EXPECT_TRUE(model.scanFailed());
        EXPECT_EQ(model.banner(), QStringLiteral("failed"));
    }
    EXPECT_TRUE(server.requests().isEmpty());
}

// Without consent the photos wait, each name once: a.jpg is added twice and waits once.
TEST_F(DocumentTest, ConsentQueueAndServicesWithoutImages)
{
    consent = false;
    DocumentScreenModel model(scanEnvironment({QStringLiteral("blind"), QStringLiteral("seeing")}), 0, 0);
    model.load();
    model.addPhoto(image(QStringLiteral("a.jpg")));
    model.addPhoto(image(QStringLiteral("b.jpg")));
    model.addPhoto(image(QStringLiteral("a.jpg")));
    EXPECT_EQ(model.waitingConsent(), (QStringList{QStringLiteral("a.jpg"), QStringLiteral("b.jpg")}));
    EXPECT_EQ(model.banner(), QStringLiteral("consent"));
    model.deletePhoto(1); // b.jpg leaves the list and is dropped at consent
    // This refusal goes to blind, which is then noted as taking no images. The same photo goes on
    // to seeing, which gets the answer with N1. Two answers are enough because a.jpg is the one
    // photo left to scan.
    server.enqueue(FakeLLMServer::json(400, {{"error", {{"message", "model does not support image input"}}}}));
    reply(R"({"number":"N1"})");
    model.acceptConsent();
    EXPECT_TRUE(consent);
    EXPECT_TRUE(model.waitingConsent().isEmpty());
    ASSERT_EVENTUALLY(!model.scanning());
    EXPECT_EQ(noImages, QStringList{QStringLiteral("blind")});
    EXPECT_EQ(model.number(), QStringLiteral("N1"));

    // No image-capable service: failed at once, nothing sent.
    DocumentScreenModel none(scanEnvironment({}), 0, 0);
    none.load();
    EXPECT_FALSE(none.canScan());
    none.addPhoto(image(QStringLiteral("c.jpg")));
    EXPECT_EQ(none.banner(), QStringLiteral("failed"));
    EXPECT_EQ(none.photoHint(), QStringLiteral("照片仅保存在本机"));
}

TEST_F(DocumentTest, DroppedFilesSkipWhatIsNoImage)
{
    QTemporaryDir dir;
    QImage picture(20, 10, QImage::Format_RGB32);
    picture.fill(Qt::blue);
    ASSERT_TRUE(picture.save(dir.filePath(QStringLiteral("one.png"))));
    QFile text(dir.filePath(QStringLiteral("notes.txt")));
    ASSERT_TRUE(text.open(QIODevice::WriteOnly));
    text.write("not an image");
    text.close();
    QFile empty(dir.filePath(QStringLiteral("empty.jpg")));
    ASSERT_TRUE(empty.open(QIODevice::WriteOnly));
    empty.close();
    DocumentScreenModel model(scanEnvironment({}), 0, 0);
    model.load();
    model.addDroppedFiles({QUrl::fromLocalFile(dir.filePath(QStringLiteral("notes.txt"))),
                           QUrl::fromLocalFile(dir.filePath(QStringLiteral("empty.jpg"))),
                           QUrl::fromLocalFile(dir.filePath(QStringLiteral("one.png"))),
                           QUrl(QStringLiteral("http://127.0.0.1/x.png"))});
    ASSERT_EQ(model.photos().size(), 1);
    // The dropped file was a PNG; its stored copy has a name ending in .jpg.
    EXPECT_TRUE(model.photos().first().endsWith(QStringLiteral(".jpg")));
    EXPECT_TRUE(LocalImage::exists(model.photos().first()));

    // A picture of the data folder is refused with the reason, unopened.
    const QString stored = QDir(env.dataDirectory()).filePath(QStringLiteral("photo.png"));
    ASSERT_TRUE(picture.save(stored));
    // Forgets the toasts of the first drop, so that the count below belongs to the second alone.
    toasts.shown.clear();
    model.addDroppedFiles({QUrl::fromLocalFile(stored)});
    EXPECT_EQ(model.photos().size(), 1);
    ASSERT_EQ(toasts.shown.size(), 1);
    EXPECT_TRUE(toasts.last().contains(QStringLiteral("数据文件夹"))) << toasts.last().toStdString();
}

TEST_F(DocumentTest, HandOverFromFiling)
{
    person(5, QStringLiteral("阿丙"));
    ASSERT_TRUE(store->save());
    // The inner lambda is a coroutine and reads result through its closure, not from a copy in the
    // coroutine frame. Whoever adds a co_await before the co_return has to keep the closure alive
    // until the task ends.
    auto recognition = [](DocumentRecognition result) {
        return [result]() -> QCoro::Task<DocumentRecognition> {
            co_return result;
        };
    };
    DocumentDraft draft;
    draft.type = QStringLiteral("visa");
    draft.images = {image(QStringLiteral("filed.jpg"))};
    // Carries no images of its own: the photo the screen shows comes from the draft.
    DocumentDraft recognised;
    recognised.type = QStringLiteral("passport");
    recognised.number = QStringLiteral("P1");
    recognised.ownerId = 5;
    handOver.put(draft, recognition(DocumentRecognition::filled(recognised)));
    {
        DocumentScreenModel model(environment(), 0, 0);
        model.load();
        // load() has taken both the draft and the recognition, so a later screen cannot pick them
        // up again.
        EXPECT_FALSE(handOver.takeDraft());
        EXPECT_FALSE(handOver.takeRecognition());
        ASSERT_EVENTUALLY(!model.scanning());
        EXPECT_EQ(model.type(), QStringLiteral("passport"));
        EXPECT_EQ(model.number(), QStringLiteral("P1"));
        EXPECT_EQ(model.owner(), 5);
        EXPECT_EQ(model.photos(), QStringList{QStringLiteral("filed.jpg")});
        EXPECT_EQ(toasts.last(), QStringLiteral("已识别，请核对后保存"));
    }
    // The filing flow sent the file elsewhere: its photos go and the screen closes.
    handOver.put(draft, recognition(DocumentRecognition::redirected()));
    {
        DocumentScreenModel model(environment(), 0, 0);
        model.load();
        // The first screen never went back, so this 1 belongs to the redirect.
        ASSERT_EVENTUALLY(backs == 1);
        EXPECT_TRUE(model.photos().isEmpty());
        EXPECT_FALSE(LocalImage::exists(QStringLiteral("filed.jpg")));
    }
}

// merging() compares the form with the type and owner it started from, its second and third
// arguments. Here visa differs from id_card and 3 from 1, so the user's choices stay. The later
// call passes visa and 3, nothing has changed, and the recognised passport and owner 4 are taken.
// The other fields are filled only where empty.
TEST_F(DocumentTest, MergingRules)
{
    DocumentDraft form;
    form.type = QStringLiteral("visa");
    form.number = QStringLiteral("typed");
    form.ownerId = 3;
    form.images = {QStringLiteral("x.jpg")};
    DocumentDraft found;
    found.type = QStringLiteral("passport");
    found.number = QStringLiteral("N");
    found.holder = QStringLiteral("H");
    found.expiry = Day::make(2030, 1, 1);
    found.ownerId = 4;
    found.images = {QStringLiteral("y.jpg")};
    // Type and owner were changed by the user since the start: both stay.
    const DocumentDraft kept = form.merging(found, QStringLiteral("id_card"), 1);
    EXPECT_EQ(kept.type, QStringLiteral("visa"));
    EXPECT_EQ(kept.ownerId, 3);
    EXPECT_EQ(kept.number, QStringLiteral("typed"));
    EXPECT_EQ(kept.holder, QStringLiteral("H"));
    EXPECT_EQ(kept.expiry, Day::make(2030, 1, 1));
    // The recognised y.jpg is left out: the form keeps its own photos.
    EXPECT_EQ(kept.images, QStringList{QStringLiteral("x.jpg")});
    const DocumentDraft taken = form.merging(found, QStringLiteral("visa"), 3);
    EXPECT_EQ(taken.type, QStringLiteral("passport"));
    EXPECT_EQ(taken.ownerId, 4);

    // The flag says whether the scan wins over filled fields. With true the number 2 replaces 1,
    // but the type the scan left out does not wipe visa. With false 1 stays and the empty holder
    // is filled with h.
    OneShotQuestions::Scan current{QStringLiteral("visa"), std::nullopt, QStringLiteral("1"), std::nullopt, std::nullopt,
                             std::nullopt, std::nullopt};
    OneShotQuestions::Scan scanned{std::nullopt, QStringLiteral("n"), QStringLiteral("2"), QStringLiteral("h"), std::nullopt,
                             std::nullopt, std::nullopt};
    EXPECT_EQ(mergeScanFields(current, scanned, true).number, QStringLiteral("2"));
    EXPECT_EQ(mergeScanFields(current, scanned, true).type, QStringLiteral("visa"));
    EXPECT_EQ(mergeScanFields(current, scanned, false).number, QStringLiteral("1"));
    EXPECT_EQ(mergeScanFields(current, scanned, false).holder, QStringLiteral("h"));
}

TEST_F(DocumentTest, ScreenLoadsWithoutWarnings)
{
    person(2, QStringLiteral("阿乙"), QStringLiteral("妈妈"));
    document(1, QStringLiteral("passport"), 2, Day::make(2025, 4, 1)->dayNumber())
        ->setImages({image(QStringLiteral("shown.jpg"))});
    ASSERT_TRUE(store->save());
    // Created before the scenes and read after both blocks have closed, so warnings raised while a
    // scene is torn down count as well.
    WarningCollector warnings;
    {
        // The model is declared before its scene, so the scene is destroyed first and its bindings
        // do not outlive the model they read.
        DocumentScreenModel fresh(scanEnvironment(), 0, 0);
        auto scene = load(QStringLiteral("DocumentScreen"), &fresh, QSize(900, 1200));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_FALSE(scene->find(QStringLiteral("doc-delete"))->isVisible());
    }
    {
        // Has to be off before the photo is added: the photo then waits, and that brings up the
        // consent card.
        consent = false;
        DocumentScreenModel model(scanEnvironment(), 1, 0);
        auto scene = load(QStringLiteral("DocumentScreen"), &model, QSize(900, 1200));
        ASSERT_TRUE(scene->root) << scene->errors.toStdString();
        EXPECT_TRUE(scene->find(QStringLiteral("doc-renew"))->isVisible());
        EXPECT_TRUE(scene->find(QStringLiteral("doc-owner"))->isVisible());
        model.addPhoto(image(QStringLiteral("later.jpg")));
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("doc-scan-consent"))->isVisible());
        // 0 is the index of the first photo, and setting it opens the pager.
        model.setViewing(0);
        scene->settle();
        EXPECT_TRUE(scene->find(QStringLiteral("doc-pager")));
    }
    EXPECT_TRUE(warnings.warnings().isEmpty()) << warnings.warnings().join('\n').toStdString();
}

} // namespace
