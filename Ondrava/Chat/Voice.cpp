/*
 * Turns speech into text for SpeechInput and text into speech for Speaker. A recognition runs from
 * start() through queued handlers to finish(), which emits the heard text or sets an error; a
 * generation number ties each handler to its own start. Speaker strips Markdown marks, picks a
 * language from the letters in the text and follows the engine's state to know when reading is
 * over.
 */
#include "Voice.h"

#include "TextCut.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QRegularExpression>
#include <QTextToSpeech>
#include <QVoice>

namespace {

Q_LOGGING_CATEGORY(lcSpeech, "ondrava.speech")

QString text(const char *source)
{
    return QCoreApplication::translate("SpeechInput", source);
}

// Keeps the territory of an English locale, so en_GB gives en-GB; a locale of another language,
// such as de_DE, gives en-US.
QString englishVariant(const QLocale &locale)
{
    if (locale.language() != QLocale::English)
        return QStringLiteral("en-US");
    const QString name = locale.name(); // e.g. en_GB
    const qsizetype sep = name.indexOf(u'_');
    return sep > 0 ? QStringLiteral("en-") + name.mid(sep + 1) : QStringLiteral("en-US");
}

} // namespace

QString recognitionLocale(const QString &language, const QLocale &system)
{
    if (language == u"zh")
        return QStringLiteral("zh-CN");
    return englishVariant(system);
}

SpeechInput::SpeechInput(QObject *parent)
    : QObject(parent)
{
}

SpeechInput::~SpeechInput()
{
    // The recogniser outlives this screen; left running it would keep the microphone open.
    if (m_listening && m_running)
        m_running->cancel();
}

// A null value clears the error, and the getter hands an empty error back as null.
void SpeechInput::setError(const QVariant &error)
{
    const QString next = error.isNull() ? QString() : error.toString();
    if (next == m_error)
        return;
    m_error = next;
    emit errorChanged();
}

void SpeechInput::setRecognizer(std::shared_ptr<SpeechRecognizer> recognizer)
{
    if (recognizer == m_recognizer)
        return;
    m_recognizer = std::move(recognizer);
    emit recognizerChanged();
}

void SpeechInput::setLanguage(const QString &language)
{
    if (language == m_language)
        return;
    m_language = language;
    emit languageChanged();
}

// Does nothing while a recognition is under way. Listening is set only once the recogniser has
// started without a failure text.
void SpeechInput::start()
{
    if (m_listening)
        return;
    setError(QVariant());
    const std::shared_ptr<SpeechRecognizer> recognizer = m_recognizer;
    QString locale = recognitionLocale(m_language, QLocale::system());
    // Another English variant falls back to US English; Chinese never does, since an English
    // engine would only send a poor transcript of Chinese speech.
    if (recognizer && !recognizer->supports(locale) && locale.startsWith(QLatin1String("en-")))
        locale = QStringLiteral("en-US");
    if (!recognizer || !recognizer->supports(locale)) {
        setError(text("语音识别暂不可用"));
        return;
    }
    // Handlers carry the number of their start. If this start is 4 and cancel() raises it to 5, a
    // result of 4 still in the queue is dropped.
    const int generation = ++m_generation;
    QPointer<SpeechInput> self(this);
    SpeechRecognizer::Handlers handlers;
    handlers.result = [self, generation](QString t, bool final) {
        // The call is queued on the application object, not on this one, so it may run after this
        // object is gone; self is therefore tested inside the queued call.
        QMetaObject::invokeMethod(qApp, [self, generation, t, final] {
            if (!self || generation != self->m_generation)
                return;
            self->setPartial(t);
            if (final)
                self->finish();
        }, Qt::QueuedConnection);
    };
    handlers.failed = [self, generation](QString) {
        QMetaObject::invokeMethod(qApp, [self, generation] {
            if (self && generation == self->m_generation)
                self->finish();
        }, Qt::QueuedConnection);
    };
    handlers.level = [self, generation](float level) {
        QMetaObject::invokeMethod(qApp, [self, generation, level] {
            if (self && generation == self->m_generation)
                self->setLevel(level);
        }, Qt::QueuedConnection);
    };
    // Kept apart from m_recognizer, so stop() and cancel() reach the recogniser that was started
    // even if another is set meanwhile.
    m_running = recognizer;
    const QString failure = recognizer->start(locale, std::move(handlers));
    if (!failure.isEmpty()) {
        setError(text("无法启动录音：%1").arg(failure));
        teardown();
        return;
    }
    m_listening = true;
    emit listeningChanged();
    setPartial(QString());
}

// Only asks the recogniser to end. Listening stays true until a final result or a failure comes
// back and finish() runs.
void SpeechInput::stop()
{
    if (m_listening && m_running)
        m_running->stop();
}

void SpeechInput::cancel()
{
    if (m_listening && m_running)
        m_running->cancel();
    // Raised before the state is cleared, so results already queued can no longer fill the
    // transcript or be sent.
    ++m_generation;
    teardown();
    setPartial(QString());
}

// Runs for a final result and for a failure alike, so words heard before a failure are still sent.
// The listening test keeps a second call from emitting another result.
void SpeechInput::finish()
{
    if (!m_listening)
        return;
    // Read before setPartial() below empties the transcript.
    const QString heard = trimSpacesTabs(m_partial);
    teardown();
    setPartial(QString());
    if (!heard.isEmpty())
        emit result(heard);
    else
        setError(text("没有听清，再说一次？"));
}

// Shared by finish(), cancel() and a failed start. In the last case listening was never set, so no
// listeningChanged is emitted.
void SpeechInput::teardown()
{
    if (m_listening) {
        m_listening = false;
        emit listeningChanged();
    }
    setLevel(0);
}

void SpeechInput::setPartial(const QString &text)
{
    if (text == m_partial)
        return;
    m_partial = text;
    emit partialChanged();
}

void SpeechInput::setLevel(double level)
{
    if (level == m_level)
        return;
    m_level = level;
    emit levelChanged();
}

// Takes out the single characters, not whole Markdown constructs: "**Hi** `x`" becomes "Hi x".
QString speakableText(const QString &text)
{
    static const QRegularExpression marks(QStringLiteral("[*#`>_~|]"));
    QString s = text;
    return s.remove(marks);
}

// Digits, punctuation and scripts outside the tested ranges count for neither side. With 3
// ideographs and 6 Latin letters the bar is 0.3 * 9 = 2.7, so the text is Chinese; with 8 Latin
// letters it is 3.3, so it is English.
QString speechLanguage(const QString &text, const QLocale &locale)
{
    int chinese = 0;
    int latin = 0;
    for (char32_t c : text.toUcs4()) {
        if ((c >= 0x4E00 && c <= 0x9FFF) || (c >= 0x3400 && c <= 0x4DBF))
            ++chinese;
        else if (c <= 0x024F && QChar::isLetter(c))
            ++latin;
    }
    // Without the first test a text with no letters at all would pass as Chinese, since 0 >= 0.
    if (chinese > 0 && chinese >= 0.3 * (chinese + latin))
        return QStringLiteral("zh-CN");
    return englishVariant(locale);
}

Speaker::Speaker(QObject *parent)
    : QObject(parent)
{
}

Speaker::~Speaker() = default;

QTextToSpeech *Speaker::engine()
{
    // Made on first use: connecting to the speech service costs time nobody should pay
    // before the first reading.
    if (!m_engine) {
        m_engine = new QTextToSpeech(this);
        connect(m_engine, &QTextToSpeech::stateChanged, this, [this](QTextToSpeech::State state) {
            // Ready means the reading has ended and Error that it broke off; either way nothing is
            // being spoken.
            if (state == QTextToSpeech::Ready || state == QTextToSpeech::Error)
                setSpeaking(false);
        });
        connect(m_engine, &QTextToSpeech::errorOccurred, this,
                [this](QTextToSpeech::ErrorReason reason, const QString &detail) { reportFailure(reason, detail); });
    }
    return m_engine;
}

void Speaker::speak(const QString &text)
{
    const QString cleaned = speakableText(text);
    const QString code = speechLanguage(cleaned, QLocale::system());
    QTextToSpeech *tts = engine();
    // Without a speech service (speech-dispatcher with a voice) nothing can be read; the chat
    // goes on and says why once per attempt.
    if (tts->state() == QTextToSpeech::Error) {
        reportFailure(tts->errorReason(), tts->errorString());
        return;
    }
    tts->stop();
    // Puts the code in the form of QLocale names, zh-CN as zh_CN.
    const QLocale wanted(QString(code).replace(u'-', u'_'));
    QLocale chosen;
    bool found = false;
    // An exact name ends the search; until then the first locale of the same language is held. For
    // en_GB among en_US and en_GB, en_US is held first and then replaced.
    for (const QLocale &available : tts->availableLocales()) {
        if (available.name() == wanted.name()) {
            chosen = available;
            found = true;
            break;
        }
        if (!found && available.language() == wanted.language()) {
            chosen = available;
            found = true;
        }
    }
    // With no match the engine keeps the locale it has.
    if (found)
        tts->setLocale(chosen);
    tts->say(cleaned);
    setSpeaking(true);
}

void Speaker::stop()
{
    // Tests the member instead of calling engine(), so that a stop before any reading does not
    // create the speech engine.
    if (m_engine)
        m_engine->stop();
    setSpeaking(false);
}

void Speaker::reportFailure(QTextToSpeech::ErrorReason reason, const QString &detail)
{
    setSpeaking(false);
    // The engine's own words ("Connection to speech-dispatcher failed") go to the log: the user
    // gets what to do about it.
    qCInfo(lcSpeech) << "speech failed:" << int(reason) << detail;
    // These two reasons mean the speech service is not usable, which the user must set up; any
    // other is worth another try.
    const bool unavailable = reason == QTextToSpeech::ErrorReason::Initialization
                             || reason == QTextToSpeech::ErrorReason::Configuration;
    emit failed(unavailable ? QCoreApplication::translate(
                                  "Speaker", "这台电脑还不能朗读：没有语音合成服务。在终端运行 sudo apt install "
                                             "speech-dispatcher espeak-ng，装好后重新打开岚朵即可。")
                            : QCoreApplication::translate("Speaker", "朗读中断了，请再试一次"));
}

void Speaker::setSpeaking(bool speaking)
{
    if (speaking == m_speaking)
        return;
    m_speaking = speaking;
    emit speakingChanged();
}
