#include "Voice.h"

#include "Eventually.h"
#include "TestEnvironment.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

class SpeakerTest : public OndravaTest
{
};

// On a desktop without a speech service the user reads what to install, not the engine's own
// words ("Connection to speech-dispatcher failed").
TEST_F(SpeakerTest, WithoutASpeechServiceReadingSaysHowToGetOne)
{
    Speaker speaker;
    QSignalSpy failed(&speaker, &Speaker::failed);
    speaker.speak(QStringLiteral("你好，我在。"));
    if (failed.isEmpty() && speaker.speaking())
        GTEST_SKIP() << "this machine has a working speech service";
    ASSERT_EVENTUALLY(!failed.isEmpty());
    const QString message = failed.first().first().toString();
    EXPECT_TRUE(message.contains(QStringLiteral("apt install speech-dispatcher espeak-ng"))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("failed"), Qt::CaseInsensitive)) << message.toStdString();
    EXPECT_FALSE(speaker.speaking());
}

} // namespace
