/*
 * Drives SpeechInput through a scripted recogniser, with no microphone or engine involved.
 * Starting the input stores its handlers in the recogniser; the test then calls them to play
 * partial results, a final result or a failure, and checks the text, error and listening state
 * that follow. Effects of a handler are waited for, while those of start and cancel are checked at
 * once.
 */
#include "Voice.h"

#include "Eventually.h"

#include <QCoreApplication>
#include <QSignalSpy>

namespace {

// A recogniser the test drives: it records what was asked and reports what the test says.
class ScriptedRecognizer : public SpeechRecognizer
{
public:
    // English only by default, which is what makes a Chinese interface find no engine.
    QStringList served{QStringLiteral("en-US")};
    // Returned from start: empty means it succeeded, any other text is the reason it failed.
    QString startError;
    QString startedWith;
    // Kept after stop and cancel too, so a test can also report something late.
    Handlers handlers;
    int stops = 0;
    int cancels = 0;

    bool supports(const QString &locale) const override { return served.contains(locale); }
    QString start(const QString &locale, Handlers h) override
    {
        startedWith = locale;
        handlers = std::move(h);
        return startError;
    }
    // Only counts; the final result has to be sent by the test through handlers.
    void stop() override { ++stops; }
    void cancel() override { ++cancels; }
};

// Looks the text up in the "SpeechInput" translation context, so the expected message follows
// whatever translation is installed.
QString message(const char *source)
{
    return QCoreApplication::translate("SpeechInput", source);
}

// Joins an English input to the scripted recogniser and collects each delivered text, so a test
// sees both what arrived and how often. The connection captures this, so the fixture must stay
// where it was built.
struct Fixture
{
    std::shared_ptr<ScriptedRecognizer> recognizer = std::make_shared<ScriptedRecognizer>();
    SpeechInput input;
    QStringList results;

    Fixture()
    {
        input.setRecognizer(recognizer);
        input.setLanguage(QStringLiteral("en"));
        QObject::connect(&input, &SpeechInput::result, [this](const QString &text) { results << text; });
    }
};

} // namespace

TEST(SpeechInputTest, RecognitionLocaleFollowsTheInterfaceLanguage)
{
    struct Case
    {
        const char *language;
        const char *system;
        const char *locale;
    };
    // Chinese ignores the system locale. English takes the region from an English system, so en_AU
    // gives en-AU, and falls back to en-US on any other, such as fr_FR.
    for (const Case &c : {Case{"zh", "en_GB", "zh-CN"}, Case{"en", "en_GB", "en-GB"}, Case{"en", "en_AU", "en-AU"},
                          Case{"en", "fr_FR", "en-US"}, Case{"en", "zh_CN", "en-US"}}) {
        SCOPED_TRACE(std::string(c.language) + " " + c.system);
        EXPECT_EQ(recognitionLocale(QString::fromLatin1(c.language), QLocale(QString::fromLatin1(c.system))),
                  QString::fromLatin1(c.locale));
    }
}

TEST(SpeechInputTest, AChineseInterfaceWithoutAChineseEngineSaysVoiceIsUnavailable)
{
    Fixture f;
    f.input.setLanguage(QStringLiteral("zh"));
    f.input.start();
    EXPECT_EQ(f.input.error().toString(), message("语音识别暂不可用"));
    EXPECT_FALSE(f.input.listening());
    // Still empty, so the recogniser was turned down by its supports answer and never started.
    EXPECT_TRUE(f.recognizer->startedWith.isEmpty());
}

// The recogniser comes in as a property (the chat screen hands the model's one on); without
// one, voice input says it is unavailable.
TEST(SpeechInputTest, UsesTheRecognizerHandedInAndWithoutOneIsUnavailable)
{
    SpeechInput input;
    input.setLanguage(QStringLiteral("en"));
    input.start();
    EXPECT_EQ(input.error().toString(), message("语音识别暂不可用"));
    EXPECT_FALSE(input.listening());

    auto handed = std::make_shared<ScriptedRecognizer>();
    QSignalSpy changed(&input, &SpeechInput::recognizerChanged);
    // The pointer is converted to the base type first, because a QVariant holds the exact type it
    // is given and the property expects the base one.
    ASSERT_TRUE(input.setProperty("recognizer", QVariant::fromValue(std::shared_ptr<SpeechRecognizer>(handed))));
    EXPECT_EQ(changed.count(), 1);
    input.start();
    EXPECT_TRUE(input.listening());
    EXPECT_EQ(handed->startedWith, QStringLiteral("en-US"));
    input.cancel();
    EXPECT_EQ(handed->cancels, 1);
}

TEST(SpeechInputTest, PartialResultsThenAFailureDeliverTheTextHeardSoFar)
{
    Fixture f;
    f.input.start();
    ASSERT_TRUE(f.input.listening());
    f.recognizer->handlers.result(QStringLiteral("open"), false);
    ASSERT_EVENTUALLY((f.input.partial()) == (QStringLiteral("open")));
    f.recognizer->handlers.level(0.5f);
    // Each partial result replaces the one before: after "open" this one is delivered as "open the
    // calendar", not added to it.
    f.recognizer->handlers.result(QStringLiteral("open the calendar"), false);
    // With text already heard, a failure ends the session like a normal finish: the text is
    // delivered and no error is set.
    f.recognizer->handlers.failed(QStringLiteral("device unplugged"));
    ASSERT_EVENTUALLY((f.results) == (QStringList{QStringLiteral("open the calendar")}));
    EXPECT_FALSE(f.input.listening());
    EXPECT_EQ(f.input.level(), 0);
    EXPECT_TRUE(f.input.partial().isEmpty());
    EXPECT_FALSE(f.input.error().isValid());
}

TEST(SpeechInputTest, StopWaitsForTheFinalResultWhichIsTrimmed)
{
    Fixture f;
    f.input.start();
    f.input.stop();
    EXPECT_EQ(f.recognizer->stops, 1);
    // Stopping only asks the recogniser to finish, so the input goes on listening until the final
    // result arrives.
    EXPECT_TRUE(f.input.listening());
    f.recognizer->handlers.result(QStringLiteral("  hello there \t"), true);
    ASSERT_EVENTUALLY((f.results) == (QStringList{QStringLiteral("hello there")}));
}

TEST(SpeechInputTest, NothingHeardOrAFailedStartLeavesAMessage)
{
    {
        Fixture f;
        f.input.start();
        // With nothing heard, the engine's reason is dropped for a general message; a failed
        // start, below, does show its reason.
        f.recognizer->handlers.failed(QStringLiteral("device unplugged"));
        ASSERT_EVENTUALLY((f.input.error().toString()) == (message("没有听清，再说一次？")));
        EXPECT_TRUE(f.results.isEmpty());
    }
    {
        Fixture f;
        f.recognizer->startError = QStringLiteral("Connection refused");
        f.input.start();
        EXPECT_EQ(f.input.error().toString(), message("无法启动录音：%1").arg(QStringLiteral("Connection refused")));
        EXPECT_FALSE(f.input.listening());
    }
}

TEST(SpeechInputTest, ACancelledRecognitionIgnoresWhatItsRecognizerSaysLater)
{
    Fixture f;
    f.input.start();
    // Copied before the cancel, so the late call goes through the handlers of the cancelled
    // session.
    auto late = f.recognizer->handlers;
    f.input.cancel();
    EXPECT_EQ(f.recognizer->cancels, 1);
    late.result(QStringLiteral("too late"), true);
    // Gives a queued result the chance to arrive; without this the checks could pass just because
    // nothing had run yet.
    QCoreApplication::processEvents();
    EXPECT_TRUE(f.results.isEmpty());
    EXPECT_FALSE(f.input.error().isValid());
}

TEST(SpeechInputTest, AScreenClosedWhileListeningLetsTheMicrophoneGo)
{
    // Lives outside the block so that its count can be read after the input is destroyed.
    auto recognizer = std::make_shared<ScriptedRecognizer>();
    {
        SpeechInput input;
        input.setRecognizer(recognizer);
        input.setLanguage(QStringLiteral("en"));
        input.start();
        ASSERT_TRUE(input.listening());
    }
    EXPECT_EQ(recognizer->cancels, 1);
}
