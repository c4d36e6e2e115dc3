#pragma once

#include "SpeechRecognizer.h"

#include <QString>

#include <functional>
#include <memory>
#include <thread>
#include <vector>

// A source of 16 kHz mono 16-bit audio, read block by block on the recogniser's thread.
class AudioInput
{
public:
    virtual ~AudioInput() = default;
    // Blocks until `samples` holds the next block; false with a message when the audio
    // cannot be read any more.
    virtual bool read(std::vector<short> &samples, QString *error) = 0;
};

// English speech recognition with PocketSphinx and Debian's US English model. Decoding runs
// on a thread of its own; the decoder is loaded once, on the first recognition.
class PocketSphinxRecognizer : public SpeechRecognizer
{
public:
    static constexpr int SampleRate = 16000;
    static constexpr int BlockFrames = 1024;

    using InputOpener = std::function<std::unique_ptr<AudioInput>(QString *error)>;

    PocketSphinxRecognizer(QString modelFolder, InputOpener openInput);
    ~PocketSphinxRecognizer() override;

    // Every English variant: the one model serves them all.
    bool supports(const QString &locale) const override;
    QString start(const QString &locale, Handlers handlers) override;
    void stop() override;
    void cancel() override;

    // The folder of the US English model as the Debian package installs it.
    static QString defaultModelFolder();
    static bool modelInstalled(const QString &folder);
    // The default microphone through PulseAudio (or PipeWire's PulseAudio service).
    static std::unique_ptr<AudioInput> openMicrophone(QString *error);
    // Loudness of a block: root mean square times 12, capped at 1.
    static float audioLevel(const std::vector<short> &samples);

    struct Decoder;
    struct Session;

private:
    void finishWorker();

    QString m_modelFolder;
    InputOpener m_openInput;
    std::shared_ptr<Decoder> m_decoder;
    std::shared_ptr<Session> m_session;
    std::thread m_worker;
};
