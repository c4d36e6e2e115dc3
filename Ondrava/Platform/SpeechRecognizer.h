#pragma once

#include <QString>

#include <functional>
#include <memory>

// The recogniser layer behind voice input. Debian ships a recogniser for English only; a
// backend says which locales it serves, and the null one serves none, so a language
// without an engine reads as unavailable instead of getting a poor transcript.
class SpeechRecognizer
{
public:
    // Called from the recogniser's own thread; receivers post to theirs.
    struct Handlers
    {
        std::function<void(QString text, bool final)> result; // whole utterance so far
        std::function<void(QString message)> failed;          // ends the recognition
        std::function<void(float level)> level;               // 0 to 1, one per audio block
    };

    virtual ~SpeechRecognizer() = default;
    // Whether this backend recognises the locale ("en-US", "zh-CN").
    virtual bool supports(const QString &locale) const = 0;
    // Starts listening; returns an error text for the user, empty on success.
    virtual QString start(const QString &locale, Handlers handlers) = 0;
    virtual void stop() = 0;   // end the audio; a final result (or a failure) follows
    virtual void cancel() = 0; // abandon; nothing follows
};

// Recognises nothing: every locale is unavailable.
class NullSpeechRecognizer : public SpeechRecognizer
{
public:
    bool supports(const QString &) const override { return false; }
    QString start(const QString &, Handlers) override { return QString(); }
    void stop() override {}
    void cancel() override {}
};

// The recogniser installed on this machine: PocketSphinx with its US English model over
// the default microphone when both are there, else the null one.
std::shared_ptr<SpeechRecognizer> createSystemSpeechRecognizer();
