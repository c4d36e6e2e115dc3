/*
 * Checks how document text becomes filing fields, first through the pure functions and then
 * through a whole FilingCoordinator. The pure tests pass text to the extractor, names to the owner
 * matcher and a model's reply to the merge, so they need neither server nor store. The fixture
 * wires a coordinator to an in-memory store, a fixed clock and a local fake model server whose
 * recorded requests show what was sent and how often. Replies have to be queued before the call
 * that uses them, and request counts run on through a test. The last test files real pictures and
 * PDFs and collects the results from the hand-over object.
 */
#include "TestClock.h"
#include "AppLanguage.h"
#include "TestSettings.h"
#include "OneShotQuestions.h"
#include "DataStore.h"
#include "Eventually.h"
#include "Document.h"
#include "DocumentExtractor.h"
#include "FakeLLMServer.h"
#include "FilingCoordinator.h"
#include "OpenAIClient.h"
#include "Person.h"
#include "TestEnvironment.h"

#include <QNetworkAccessManager>
#include <QPainter>
#include <QPdfWriter>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <qcorotask.h>

#include <nlohmann/json.hpp>

using namespace DocumentExtractor;

namespace {

// The final X is the correct check character: the weighted sum of the first 17 digits is 167, and
// 167 mod 11 is 2, which stands for X. The numbers ending in 0021 and 0031 further down carry a
// wrong one.
const QString kIdNumber = QStringLiteral("11010519491231002X");
// A fixed day for the clock and the merge, so that no result depends on when the tests run.
const Day kToday{2026, 12, 17};

} // namespace

TEST(DocumentExtractorTest, DetectsTheKindInOrder)
{
    // Many rows contain words of two kinds, so they pin the order of the checks and not just the
    // keywords. "保险单 车牌" has to be tried as vehicle insurance before plain insurance, and "Policy
    // No 123 护照" as insurance before passport. "港澳" alone decides nothing, which is why the row
    // with "港澳" and "护照" still ends as a passport.
    const struct
    {
        QString text;
        std::optional<QString> type;
    } cases[] = {
        {"港澳居民来往内地通行证", "hk_macau_permit"},
        {"EXIT-ENTRY PERMIT FOR TRAVELLING TO AND FROM HONG KONG AND MACAO", "hk_macau_permit"},
        {"港澳 旅游 护照", "passport"},
        {"保险单 车牌 粤B12345", "vehicle_insurance"},
        {"Policy No 123 护照", "insurance"},
        {"机动车行驶证", "vehicle_license"},
        {"驾驶证", "driver_license"},
        {"XX\nP<CHNZHANG<<SAN", "passport"},
        {"schengen visa", "visa"},
        {"社会保障卡", "social_security"},
        {"结婚证", "marriage"},
        {"常住人口登记卡", "hukou"},
        {"不动产权证书", "property"},
        {"公民身份号码", "id_card"},
        {"港澳", std::nullopt},
    };
    // The text is normalised before the kind is looked for, as the keywords are matched against
    // that form. The streamed text names the failing row.
    for (const auto &c : cases)
        EXPECT_EQ(detectType(normalize(c.text)), c.type) << c.text.toStdString();
}

TEST(DocumentExtractorTest, ReadsCitizenNumbersDatesAndHolders)
{
    // Single spaces inside the number are joined and the lower-case x is raised to X.
    EXPECT_EQ(citizenIDNumber("号码 110105 19491231 002x"), kIdNumber);
    EXPECT_EQ(citizenIDNumber("110105  19491231002X"), std::nullopt); // two spaces are not joined
    // The first with a correct check character wins; with none correct, the first.
    EXPECT_EQ(citizenIDNumber("110105194912310021 " + kIdNumber), kIdNumber);
    EXPECT_EQ(citizenIDNumber("110105194912310021 110105194912310031"), "110105194912310021");

    // February 30 is no date, and eight digits in a row are not read as one either, so nothing is
    // left. In the next line the scan goes past such a run to the dotted date.
    EXPECT_EQ(parseDates("2030-02-30 20300101"), std::nullopt);
    EXPECT_EQ(parseDates("20300101 2031.05.06"), (Day{2031, 5, 6}));
    // Day first, with the month in two languages, as passports print it.
    EXPECT_EQ(parseDates("15 3月/MAR 2019"), (Day{2019, 3, 15}));

    const Validity range = dates("2020.01.02-2030.01.02");
    EXPECT_EQ(range.issued, (Day{2020, 1, 2}));
    EXPECT_EQ(range.expiry, (Day{2030, 1, 2}));
    // "长期" in place of an end day sets a flag and leaves the expiry empty, so an empty expiry
    // alone doesn't tell whether the date is unknown or unlimited.
    const Validity longTerm = dates("有效期限 2020.01.02至长期");
    EXPECT_EQ(longTerm.issued, (Day{2020, 1, 2}));
    EXPECT_FALSE(longTerm.expiry);
    EXPECT_TRUE(longTerm.longTerm);
    // A backwards range is ignored; the labels decide.
    const Validity labelled = dates("2030.01.02-2020.01.02\n签发日期 2019年3月5日\n有效期至 2029.03.05");
    EXPECT_EQ(labelled.issued, (Day{2019, 3, 5}));
    EXPECT_EQ(labelled.expiry, (Day{2029, 3, 5}));

    // The name ends where the next label begins, even with no space between them. For insurance
    // the holder is the insured person, whose name may stand on the line below the label.
    EXPECT_EQ(holder(std::nullopt, "姓名 张三丰性别 男"), "张三丰");
    EXPECT_EQ(holder(QStringLiteral("insurance"), normalize("被保险人：\n李四")), "李四");

    // No card title appears in this text, yet the kind comes out as id_card. The issuing authority
    // has no field of its own and goes into the note under its label.
    const DocFields id = extract("姓名 张三\n号码：" + kIdNumber + "\n签发机关 北京市公安局\n有效期限 2015.06.01-2035.06.01");
    EXPECT_EQ(id.type, "id_card");
    EXPECT_EQ(id.number, kIdNumber);
    EXPECT_EQ(id.holder, "张三");
    EXPECT_EQ(id.note, "签发机关：北京市公安局");
    EXPECT_EQ(id.expiry, (Day{2035, 6, 1}));

    // The number is the first nine characters of the second machine-readable line. The 4 after
    // them is in the check digit's place and must not end up in the number.
    const DocFields passport = extract("PASSPORT\nP<CHNZHANG<<SAN<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<<\nE12345678"
                                       "4CHN8001019M3001015<<<<<<<<<<<<<<");
    EXPECT_EQ(passport.type, "passport");
    EXPECT_EQ(passport.number, "E12345678");
    // Full-width forms and dashes are normalised first.
    EXPECT_EQ(extract("保单号：ＰＯＬ１２３４５６７８９\n保险期间 2024年1月1日零时起至2025年1月1日").number, "POL123456789");
}

TEST(DocumentExtractorTest, MatchesOwnersByExactThenUniquePartialNames)
{
    const QList<OwnerMatcher::Candidate> people = {
        {5, "妈妈", "母亲", "王小红"},
        {6, "", "儿子", "张小明"},
        {7, "明", "", "李小明"},
    };
    using V = OwnerMatcher::Verdict;
    // Spaces are dropped before comparing, so "王 小红" equals the full name of person 5 exactly.
    EXPECT_EQ(OwnerMatcher::match("王 小红", people, {"张三"}), (V{V::Kind::person, 5}));
    EXPECT_EQ(OwnerMatcher::match("张三", people, {"张三"}), (V{V::Kind::user, 0}));
    // One character is too little for a partial match, although only one person here has "红" in a
    // name.
    EXPECT_EQ(OwnerMatcher::match("红", people, {}), V{});
    // Two people end in "小明": undecided, then the user's own name decides.
    EXPECT_EQ(OwnerMatcher::match("小明", {people[1], people[2]}, {}), V{});
    EXPECT_EQ(OwnerMatcher::match("小明", {people[1], people[2]}, {"赵小明"}), (V{V::Kind::user, 0}));
    // When the user and a person bear the same full name, the user wins.
    EXPECT_EQ(OwnerMatcher::match("王小红", people, {"王小红"}), (V{V::Kind::user, 0}));
}

TEST(DocumentRecognitionMergeTest, TheModelOnlyFillsGapsAndPlaceholdersComeBack)
{
    // Placeholders stand for the numbers withheld from the model; the merge puts the real ones
    // back, both as a whole field and inside a longer text such as the note.
    const QMap<QString, QString> map = {{"[号码1]", "E12345678"}, {"[号码2]", "AB-998877"}};
    const auto reply = [](std::initializer_list<JSONObject::value_type> members) { return JSONObject(members); };
    DocFields offline;
    offline.holder = "张三";
    // The holder read offline stays "张三" against the model's "李四", while the empty fields are
    // filled. An empty issued_at counts as no answer.
    DocFields merged = FilingCoordinator::mergeModelFields(
        offline,
        reply({{"type", JSON("passport")}, {"number", JSON("[号码1]")}, {"holder", JSON("李四")},
               {"issued_at", JSON("")}, {"expiry", JSON("2030-01-02")}, {"note", JSON("由[号码2]签发")}}),
        map, kToday);
    EXPECT_EQ(merged.type, "passport");
    EXPECT_EQ(merged.number, "E12345678");
    EXPECT_EQ(merged.holder, "张三");
    EXPECT_FALSE(merged.issued);
    EXPECT_EQ(merged.expiry, (Day{2030, 1, 2}));
    EXPECT_EQ(merged.note, "由AB-998877签发");

    // Unusable answers are dropped one by one: an unknown kind, a placeholder missing from the
    // map, and an impossible day. A plain number without a placeholder is accepted as it is.
    merged = FilingCoordinator::mergeModelFields(
        {}, reply({{"type", JSON("spaceship")}, {"number", JSON("[号码7]")}, {"expiry", JSON("2030-02-30")}}), map,
        kToday);
    EXPECT_FALSE(merged.type);
    EXPECT_TRUE(merged.number.isEmpty());
    EXPECT_FALSE(merged.expiry);
    EXPECT_EQ(FilingCoordinator::mergeModelFields({}, reply({{"number", JSON("G7654321")}}), map, kToday).number,
              "G7654321");

    // A long-term flag and a note alone don't make a recognition; without a kind, number, holder
    // or date it counts as failed.
    EXPECT_EQ(FilingCoordinator::makeRecognition(DocFields{std::nullopt, "", "", {}, {}, true, "note"}, {}).kind,
              DocumentRecognition::Kind::failed);
}

class DocumentRecognitionTest : public OndravaTest
{
protected:
    // The body runs after all members below are initialised, so their addresses can be handed out
    // here. EXPECT is used because a fatal ASSERT can't return from a constructor.
    DocumentRecognitionTest()
    {
        EXPECT_TRUE(server.start());
        LLMConfig config{server.baseURL(), QStringLiteral("sk-test"), QStringLiteral("test-model"), QStringLiteral("测试")};
        questions = std::make_unique<OneShotQuestions>(std::make_shared<OpenAIClient>(&network, OpenAIClient::fixedConfig(config)),
                                                  nullptr);
        FilingCoordinator::Deps hooks;
        hooks.store = store.get();
        hooks.handOver = &handOver;
        hooks.serviceSettings = &settings;
        hooks.preferences = &made.preferences;
        hooks.clock = &clock;
        // Looks up `questions` through the fixture at each call, so the coordinator must not ask
        // once the fixture is gone.
        hooks.askJSON = [this](QString system, QString user) { return questions->askJSON(system, user); };
        coordinator = std::make_unique<FilingCoordinator>(std::move(hooks));
    }

    // Gives both things the coordinator requires before it asks the model: an active provider with
    // a key, and the user's consent. Tests that don't call this stay offline.
    void allowModel()
    {
        const QString custom = settings.addCustom("Mine", server.baseURL());
        settings.setActiveProvider(custom);
        settings.saveProvider(custom, "sk-test");
        made.preferences.setAiConsent(true);
        ASSERT_TRUE(settings.hasApiKey());
    }

    // The path doesn't exist, so any field found comes from `text`. The event loop runs until the
    // task ends, which lets the fake server answer meanwhile.
    DocumentRecognition recognize(const QString &text)
    {
        return QCoro::waitFor(coordinator->recognize(QUrl::fromLocalFile("/nowhere/x.pdf"), text));
    }

    LanguageOverride chinese{QStringLiteral("zh")};
    FakeLLMServer server;
    QNetworkAccessManager network;
    std::unique_ptr<OneShotQuestions> questions;
    std::unique_ptr<DataStore> store = DataStore::inMemory();
    TestSettings made;
    // Refers into `made`, so it has to be declared after it.
    ServiceSettings &settings = made.settings;
    DocumentHandOver handOver;
    const TestClock clock{kToday};
    // Declared last and thus destroyed first, as it holds plain pointers to the store, settings,
    // clock and hand-over object above.
    std::unique_ptr<FilingCoordinator> coordinator;
};

TEST_F(DocumentRecognitionTest, AsksTheModelOnlyWithConsentAndAKeyAndNeverSendsTheNumber)
{
    // Holds a number and a name but no expiry; that gap is what makes a request worthwhile once it
    // is allowed.
    const QString card = "公民身份号码 " + kIdNumber + "\n姓名 王小红";
    // Without consent and key the offline fields are final.
    DocumentRecognition result = recognize(card);
    ASSERT_EQ(result.kind, DocumentRecognition::Kind::filled);
    EXPECT_FALSE(result.draft.expiry);
    EXPECT_TRUE(server.requests().isEmpty());

    // The full name equals the holder on the card, which is how the draft below gets owner 5.
    store->context().insert(std::make_shared<Person>(5, QStringLiteral("妈妈"), QStringLiteral("母亲"), std::nullopt,
                                                     std::nullopt, std::nullopt, QString(), QString(), QDateTime(),
                                                     QString(), QString(), QString(), QString(), false,
                                                     QStringLiteral("王小红")));
    allowModel();
    server.enqueue(FakeLLMServer::completion(
        {{"role", "assistant"},
         {"content", R"({"type":"id_card","number":"[号码1]","holder":"","expiry":"2035-06-01","note":""})"}}));
    result = recognize(card);
    ASSERT_EQ(server.requests().size(), 1);
    const QByteArray body = server.requests().first().body;
    EXPECT_FALSE(body.contains(kIdNumber.toUtf8()));
    // The birth date is digits 7 to 14 of the number, so a partly masked number would be caught
    // here too.
    EXPECT_FALSE(body.contains("19491231"));
    EXPECT_TRUE(QString::fromUtf8(body).contains("[号码1]"));
    ASSERT_EQ(result.kind, DocumentRecognition::Kind::filled);
    EXPECT_EQ(result.draft.number, kIdNumber);
    EXPECT_EQ(result.draft.expiry, (Day{2035, 6, 1}));
    EXPECT_EQ(result.draft.ownerId, 5);

    // Complete offline (a marriage certificate needs no expiry): no request.
    result = recognize("结婚证\n证号 J110105-2020-001234");
    EXPECT_EQ(result.draft.type, "marriage");
    EXPECT_EQ(server.requests().size(), 1);

    // A failing service leaves the offline fields; blank text asks nothing and fails.
    server.enqueue(FakeLLMServer::internalError());
    // The same card gave an expiry a moment ago; its absence now shows that the earlier answer
    // isn't reused.
    result = recognize(card);
    EXPECT_EQ(result.draft.number, kIdNumber);
    EXPECT_FALSE(result.draft.expiry);
    EXPECT_EQ(recognize("").kind, DocumentRecognition::Kind::failed);
    // One answered request and one failed one: the failure isn't retried, and the blank text adds
    // none.
    EXPECT_EQ(server.requests().size(), 2);
}

TEST_F(DocumentRecognitionTest, DroppedPicturesAndPdfsBecomeNewDocuments)
{
    QTemporaryDir dir;
    int saved = 0, shown = 0;
    QStringList itineraries;
    // A copy of the fixture's hooks with only the image saving replaced. The signals are connected
    // after the new coordinator is in place, since connections to the old one would go with it.
    FilingCoordinator::Deps hooks = coordinator->deps();
    hooks.saveImage = [&saved](const QImage &image) -> std::optional<QString> {
        if (image.isNull())
            return std::nullopt;
        return QStringLiteral("P%1.jpg").arg(++saved);
    };
    coordinator = std::make_unique<FilingCoordinator>(std::move(hooks));
    QObject::connect(coordinator.get(), &FilingCoordinator::newDocumentReady, [&shown] { ++shown; });
    // The signal may come for any sheet, so the file is read only once the itinerary sheet is
    // known to be open.
    QObject::connect(coordinator.get(), &FilingCoordinator::sheetChanged, [&itineraries, this] {
        if (coordinator->sheet() == u"itinerary")
            itineraries << coordinator->currentSheet()->file;
    });
    QImage picture(40, 30, QImage::Format_RGB32);
    picture.fill(Qt::white);
    ASSERT_TRUE(picture.save(dir.filePath("护照.PNG")));
    const auto writePdf = [&](const QString &name, const QString &text) {
        QPdfWriter writer(dir.filePath(name));
        QPainter painter(&writer);
        painter.drawText(100, 100, text);
        painter.end();
        return QUrl::fromLocalFile(dir.filePath(name));
    };
    const QUrl pdf = writePdf("scan.pdf", "PASSPORT E12345678 issued to the holder");
    const QUrl ticket = writePdf("ticket.pdf", "Flight CA981 date 2024-07-01 depart 08:10");

    QStringList working;
    QObject::connect(coordinator.get(), &FilingCoordinator::workingChanged,
                     [&] { working << coordinator->working(); });
    coordinator->file({QUrl::fromLocalFile(dir.filePath("护照.PNG"))});
    // This wait means something only because file() sets the working name before it returns;
    // otherwise it would end at once. The list below checks that the name appeared and was then
    // cleared.
    ASSERT_EVENTUALLY(coordinator->working().isEmpty());
    EXPECT_EQ(working, (QStringList{"护照.PNG", ""}));
    EXPECT_EQ(shown, 1);
    const auto picturesDraft = handOver.takeDraft();
    ASSERT_TRUE(picturesDraft);
    EXPECT_EQ(picturesDraft->images, QStringList{"P1.jpg"});
    EXPECT_TRUE(itineraries.isEmpty()); // a picture is recognised later, by the screen
    // Taken here so that the recognition taken further down belongs to the PDF.
    ASSERT_TRUE(handOver.takeRecognition());

    coordinator->file({pdf});
    ASSERT_EVENTUALLY(coordinator->working().isEmpty());
    EXPECT_EQ(shown, 2);
    ASSERT_TRUE(handOver.takeDraft());
    const auto recognition = handOver.takeRecognition();
    ASSERT_TRUE(recognition);
    // The hand-over gives a callable, and recognition starts when it is called. Consent was never
    // given in this test, so kind and number are read offline.
    const DocumentRecognition result = QCoro::waitFor(recognition());
    EXPECT_EQ(result.draft.type, "passport");
    EXPECT_EQ(result.draft.number, "E12345678");

    coordinator->file({ticket});
    ASSERT_EVENTUALLY(coordinator->working().isEmpty());
    // A ticket opens the itinerary sheet instead of becoming a document: the count of new
    // documents stays at 2 and no draft is left.
    EXPECT_EQ(itineraries, QStringList{"ticket.pdf"});
    EXPECT_EQ(shown, 2);
    EXPECT_FALSE(handOver.takeDraft());
}
