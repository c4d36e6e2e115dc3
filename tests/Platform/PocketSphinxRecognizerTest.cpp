/*
 * Runs the recogniser against a scripted audio source, so no microphone is needed, and checks what
 * comes back through its handlers. A factory handed to the recogniser makes a FakeInput, whose
 * read() supplies silent blocks or fails at a chosen point. The handlers built by Reports record
 * the outcome under a mutex, while the test thread polls snapshot() and levelCount() until the
 * expected state appears. The speech model must be installed in defaultModelFolder() on the
 * machine that runs the tests.
 */
#include "PocketSphinxRecognizer.h"

#include "Eventually.h"

#include <QStringList>

#include <chrono>
#include <mutex>
#include <thread>

namespace {

// Silence from a microphone, optionally failing after a number of blocks.
class FakeInput : public AudioInput
{
public:
    explicit FakeInput(int failAfter = -1) : m_failAfter(failAfter) {}

    bool read(std::vector<short> &samples, QString *error) override
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        // A negative m_failAfter short-circuits the condition, so the counter stays put and the
        // silence has no end. With 5, the reads that see the counter at 0 to 4 succeed and the
        // sixth read fails.
        if (m_failAfter >= 0 && m_read++ >= m_failAfter) {
            *error = QStringLiteral("device unplugged");
            return false;
        }
        samples.assign(PocketSphinxRecognizer::BlockFrames, 0);
        return true;
    }

private:
    int m_failAfter;
    int m_read = 0;
};

// What the recogniser reported, from its own thread.
struct Reports
{
    std::mutex lock;
    QStringList events;
    int levels = 0;

    // The lambdas hold a bare pointer to this object, so it must neither move nor go away while
    // they can still be called.
    SpeechRecognizer::Handlers handlers()
    {
        SpeechRecognizer::Handlers h;
        h.result = [this](QString text, bool final) {
            std::lock_guard guard(lock);
            // Interim results are dropped, so the expected lists do not depend on how many arrive.
            // An empty final text is still recorded, as a bare "final:".
            if (final)
                events << QStringLiteral("final:") + text;
        };
        h.failed = [this](QString message) {
            std::lock_guard guard(lock);
            events << QStringLiteral("failed:") + message;
        };
        h.level = [this](float) {
            std::lock_guard guard(lock);
            ++levels;
        };
        return h;
    }
    QStringList snapshot()
    {
        std::lock_guard guard(lock);
        return events;
    }
    int levelCount()
    {
        std::lock_guard guard(lock);
        return levels;
    }
};

std::shared_ptr<PocketSphinxRecognizer> recognizer(int failAfter = -1)
{
    return std::make_shared<PocketSphinxRecognizer>(
        PocketSphinxRecognizer::defaultModelFolder(),
        [failAfter](QString *) -> std::unique_ptr<AudioInput> { return std::make_unique<FakeInput>(failAfter); });
}

} // namespace

TEST(PocketSphinxRecognizerTest, ServesEnglishOnly)
{
    auto english = recognizer();
    for (const char *locale : {"en-US", "en-GB", "en-AU"})
        EXPECT_TRUE(english->supports(QString::fromLatin1(locale))) << locale;
    EXPECT_FALSE(english->supports(QStringLiteral("zh-CN")));
    Reports reports;
    EXPECT_FALSE(english->start(QStringLiteral("zh-CN"), reports.handlers()).isEmpty());
}

TEST(PocketSphinxRecognizerTest, TheInstalledModelIsFoundAndChosen)
{
    ASSERT_TRUE(PocketSphinxRecognizer::modelInstalled(PocketSphinxRecognizer::defaultModelFolder()));
    EXPECT_FALSE(PocketSphinxRecognizer::modelInstalled(QStringLiteral("/nonexistent")));
    EXPECT_TRUE(createSystemSpeechRecognizer()->supports(QStringLiteral("en-US")));
}

TEST(PocketSphinxRecognizerTest, StoppingDecodesWhatWasHeardIntoOneFinalResult)
{
    auto english = recognizer();
    Reports reports;
    ASSERT_TRUE(english->start(QStringLiteral("en-US"), reports.handlers()).isEmpty());
    // Three level reports show that audio is flowing before stop() ends the recording.
    ASSERT_EVENTUALLY(reports.levelCount() >= 3, 20000);
    english->stop();
    // Silence decodes to no words; the chat turns that into its "not heard" message.
    ASSERT_EVENTUALLY((reports.snapshot()) == (QStringList{QStringLiteral("final:")}), 20000);
}

TEST(PocketSphinxRecognizerTest, AMicrophoneFailingMidwayEndsTheRecognitionWithItsMessage)
{
    auto english = recognizer(5);
    Reports reports;
    ASSERT_TRUE(english->start(QStringLiteral("en-US"), reports.handlers()).isEmpty());
    ASSERT_EVENTUALLY((reports.snapshot()) == (QStringList{QStringLiteral("failed:device unplugged")}), 20000);
    // The five good reads give one level each, and the failing sixth adds none.
    EXPECT_EQ(reports.levelCount(), 5);
}

TEST(PocketSphinxRecognizerTest, ACancelledRecognitionReportsNothingAndANewOneStarts)
{
    auto english = recognizer();
    Reports first;
    ASSERT_TRUE(english->start(QStringLiteral("en-US"), first.handlers()).isEmpty());
    english->cancel();
    // A recorder of its own keeps the two recognitions apart: a late report from the cancelled one
    // would land in first, which is checked only after the second has finished.
    Reports second;
    ASSERT_TRUE(english->start(QStringLiteral("en-US"), second.handlers()).isEmpty());
    ASSERT_EVENTUALLY(second.levelCount() >= 1, 20000);
    english->stop();
    ASSERT_EVENTUALLY((second.snapshot()) == (QStringList{QStringLiteral("final:")}), 20000);
    EXPECT_TRUE(first.snapshot().isEmpty());
}

TEST(PocketSphinxRecognizerTest, NoMicrophoneIsAStartError)
{
    PocketSphinxRecognizer english(PocketSphinxRecognizer::defaultModelFolder(), [](QString *error) {
        *error = QStringLiteral("Connection refused");
        return std::unique_ptr<AudioInput>();
    });
    Reports reports;
    EXPECT_EQ(english.start(QStringLiteral("en-US"), reports.handlers()), QStringLiteral("Connection refused"));
}

TEST(PocketSphinxRecognizerTest, LevelIsTheScaledRootMeanSquare)
{
    struct Case
    {
        const char *name;
        std::vector<short> samples;
        float level;
    };
    // 1638 of 32768 is about 0.05 and has to give 0.6, a factor of about 12. At that factor -3277
    // would come to about 1.2, so it is capped at 1; squaring removes its sign. An empty block has
    // to give 0 although there is nothing to average.
    const std::vector<Case> cases{
        {"no frames", {}, 0.f},
        {"silence", std::vector<short>(1024, 0), 0.f},
        {"a twentieth of full scale", std::vector<short>(1024, 1638), 0.6f},
        {"a tenth, capped", std::vector<short>(1024, -3277), 1.f},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_NEAR(PocketSphinxRecognizer::audioLevel(c.samples), c.level, 0.001);
    }
}
