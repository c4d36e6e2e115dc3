/*
 * Turns microphone audio into English text. start opens an input, bundles it with the caller's
 * handlers in a Session and launches a thread that runs recognise, which reads blocks, feeds the
 * decoder and reports through those handlers on that same thread. The owner steers a running
 * worker just through the session's two atomic flags. The Decoder outlives sessions so that a
 * loaded model is reused, which is why the previous worker is joined before another one starts.
 */
#include "PocketSphinxRecognizer.h"

#include <QCoreApplication>
#include <QFileInfo>

#include <pocketsphinx.h>
#include <pulse/error.h>
#include <pulse/simple.h>

#include <atomic>
#include <cmath>
#include <mutex>

#ifndef ONDRAVA_POCKETSPHINX_MODELDIR
// Must stay a string literal, since defaultModelFolder joins "/en-us" to it at compile time.
#define ONDRAVA_POCKETSPHINX_MODELDIR "/usr/share/pocketsphinx/model"
#endif

namespace {

QString text(const char *source)
{
    return QCoreApplication::translate("SpeechRecognizer", source);
}

class PulseMicrophone : public AudioInput
{
public:
    explicit PulseMicrophone(pa_simple *stream) : m_stream(stream) {}
    ~PulseMicrophone() override { pa_simple_free(m_stream); }

    bool read(std::vector<short> &samples, QString *error) override
    {
        // The size set here decides how much is read: 1024 frames, 2048 bytes, which is 64 ms at
        // 16 kHz.
        samples.resize(PocketSphinxRecognizer::BlockFrames);
        int code = 0;
        if (pa_simple_read(m_stream, samples.data(), samples.size() * sizeof(short), &code) < 0) {
            *error = QString::fromUtf8(pa_strerror(code));
            return false;
        }
        return true;
    }

private:
    pa_simple *m_stream;
};

} // namespace

// The loaded model; only the one running recognition uses it at a time.
struct PocketSphinxRecognizer::Decoder
{
    cmd_ln_t *config = nullptr;
    ps_decoder_t *decoder = nullptr;

    ~Decoder()
    {
        // The decoder goes before the configuration it was made from; either may be null when
        // loading failed or never ran.
        if (decoder)
            ps_free(decoder);
        if (config)
            cmd_ln_free_r(config);
    }

    bool load(const QString &folder)
    {
        const QByteArray hmm = QFileInfo(folder + QStringLiteral("/en-us")).filePath().toLocal8Bit();
        const QByteArray lm = (folder + QStringLiteral("/en-us.lm.bin")).toLocal8Bit();
        const QByteArray dict = (folder + QStringLiteral("/cmudict-en-us.dict")).toLocal8Bit();
        config = cmd_ln_init(nullptr, ps_args(), TRUE, "-hmm", hmm.constData(), "-lm", lm.constData(), "-dict",
                             dict.constData(), "-logfn", "/dev/null", nullptr);
        if (!config)
            return false;
        decoder = ps_init(config);
        return decoder != nullptr;
    }
};

struct PocketSphinxRecognizer::Session
{
    Handlers handlers;
    std::unique_ptr<AudioInput> input;
    // stopping ends the reading but still lets the final result out; cancelled ends it and skips
    // the final report.
    std::atomic<bool> stopping{false};
    std::atomic<bool> cancelled{false};
};

namespace {

QString hypothesis(ps_decoder_t *decoder)
{
    // No hypothesis yet gives a null pointer, turned into an empty string.
    int32 score = 0;
    const char *hyp = ps_get_hyp(decoder, &score);
    return hyp ? QString::fromUtf8(hyp) : QString();
}

void recognise(std::shared_ptr<PocketSphinxRecognizer::Session> session,
               std::shared_ptr<PocketSphinxRecognizer::Decoder> decoder, QString modelFolder)
{
    auto &h = session->handlers;
    // Loading happens here, on the worker, so start does not wait for the model.
    if (!decoder->decoder && !decoder->load(modelFolder)) {
        if (!session->cancelled)
            h.failed(text("无法加载英语语音模型"));
        return;
    }
    ps_decoder_t *ps = decoder->decoder;
    ps_start_utt(ps);
    std::vector<short> block;
    QString heard;
    QString failure;
    // The flags are looked at between blocks, so a stop takes effect once the current read and its
    // decoding are done.
    while (!session->stopping && !session->cancelled) {
        if (!session->input->read(block, &failure))
            break;
        if (h.level)
            h.level(PocketSphinxRecognizer::audioLevel(block));
        ps_process_raw(ps, block.data(), block.size(), FALSE, FALSE);
        const QString now = hypothesis(ps);
        // Text goes out when it changes: a hypothesis that stays the same over five blocks is
        // reported once.
        if (now != heard) {
            heard = now;
            h.result(heard, false);
        }
    }
    session->input.reset(); // the microphone is free as soon as nothing more is read
    // Runs on the cancelled and failed paths too, because the next session calls ps_start_utt on
    // this same decoder.
    ps_end_utt(ps);
    if (session->cancelled)
        return;
    // A read error that arrives after a stop is dropped, and the final result is delivered
    // instead.
    if (!failure.isEmpty() && !session->stopping) {
        // What was heard before the failure has already gone out as the running text.
        h.failed(failure);
        return;
    }
    // Asked for again after the utterance has ended, since the closing pass may change the text;
    // sent even when empty or unchanged.
    h.result(hypothesis(ps), true);
}

} // namespace

PocketSphinxRecognizer::PocketSphinxRecognizer(QString modelFolder, InputOpener openInput)
    : m_modelFolder(std::move(modelFolder))
    , m_openInput(std::move(openInput))
    , m_decoder(std::make_shared<Decoder>())
{
}

PocketSphinxRecognizer::~PocketSphinxRecognizer()
{
    // Without the flag the join below would wait for a worker that is still listening.
    cancel();
    finishWorker();
}

bool PocketSphinxRecognizer::supports(const QString &locale) const
{
    // Accepts "en" and "en-GB", but not "en_GB" or "eng".
    return locale == QLatin1String("en") || locale.startsWith(QLatin1String("en-"));
}

QString PocketSphinxRecognizer::start(const QString &locale, Handlers handlers)
{
    if (!supports(locale))
        return text("不支持这种语言");
    // A cancelled recognition may still be winding down; the decoder serves one at a time.
    cancel();
    finishWorker();
    QString error;
    // Opened on the calling thread, so a missing microphone is the return value of start, not a
    // call to failed. An empty return means that recognition has started.
    auto input = m_openInput ? m_openInput(&error) : nullptr;
    if (!input)
        return error.isEmpty() ? text("没有可用的麦克风") : error;
    m_session = std::make_shared<Session>();
    m_session->handlers = std::move(handlers);
    m_session->input = std::move(input);
    // The session is filled in before the thread exists, because the worker uses its handlers and
    // input without a lock.
    m_worker = std::thread(recognise, m_session, m_decoder, m_modelFolder);
    return QString();
}

void PocketSphinxRecognizer::stop()
{
    // Returns at once; the final text comes later from the worker.
    if (m_session)
        m_session->stopping = true;
}

void PocketSphinxRecognizer::cancel()
{
    if (m_session)
        m_session->cancelled = true;
}

void PocketSphinxRecognizer::finishWorker()
{
    // Blocks until recognise has returned, so a flag should be set first.
    if (m_worker.joinable())
        m_worker.join();
    m_session.reset();
}

QString PocketSphinxRecognizer::defaultModelFolder()
{
    return QStringLiteral(ONDRAVA_POCKETSPHINX_MODELDIR "/en-us");
}

bool PocketSphinxRecognizer::modelInstalled(const QString &folder)
{
    // The same three paths that Decoder::load hands to PocketSphinx.
    return QFileInfo(folder + QStringLiteral("/en-us")).isDir()
        && QFileInfo::exists(folder + QStringLiteral("/en-us.lm.bin"))
        && QFileInfo::exists(folder + QStringLiteral("/cmudict-en-us.dict"));
}

std::unique_ptr<AudioInput> PocketSphinxRecognizer::openMicrophone(QString *error)
{
    pa_sample_spec spec;
    spec.format = PA_SAMPLE_S16NE;
    spec.rate = SampleRate;
    spec.channels = 1;
    pa_buffer_attr attr;
    attr.maxlength = uint32_t(-1);
    attr.tlength = uint32_t(-1);
    attr.prebuf = uint32_t(-1);
    attr.minreq = uint32_t(-1);
    // Counted in bytes: asks the server for fragments of one block, so each read is served about
    // every 64 ms. The fields set to -1 leave the choice to the server.
    attr.fragsize = BlockFrames * sizeof(short);
    int code = 0;
    pa_simple *stream = pa_simple_new(nullptr, "Ondrava", PA_STREAM_RECORD, nullptr, "voice input", &spec, nullptr,
                                      &attr, &code);
    if (!stream) {
        *error = QString::fromUtf8(pa_strerror(code));
        return nullptr;
    }
    return std::make_unique<PulseMicrophone>(stream);
}

float PocketSphinxRecognizer::audioLevel(const std::vector<short> &samples)
{
    if (samples.empty())
        return 0;
    // A steady amplitude of 2048 gives 2048 / 32768 = 0.0625, times 12 = 0.75; from about 2731
    // upwards the level stays at 1.
    double sum = 0;
    for (short s : samples) {
        const double v = s / 32768.0;
        sum += v * v;
    }
    return float(std::min(1.0, std::sqrt(sum / double(samples.size())) * 12.0));
}
