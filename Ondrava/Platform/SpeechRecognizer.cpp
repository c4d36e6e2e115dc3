#include "SpeechRecognizer.h"

#include "PocketSphinxRecognizer.h"

#include <mutex>

namespace {
std::mutex g_sharedLock;
std::shared_ptr<SpeechRecognizer> &sharedSlot()
{
    static std::shared_ptr<SpeechRecognizer> slot = std::make_shared<NullSpeechRecognizer>();
    return slot;
}
} // namespace

std::shared_ptr<SpeechRecognizer> SpeechRecognizer::shared()
{
    std::lock_guard guard(g_sharedLock);
    return sharedSlot();
}

void SpeechRecognizer::setShared(std::shared_ptr<SpeechRecognizer> recognizer)
{
    std::lock_guard guard(g_sharedLock);
    sharedSlot() = recognizer ? std::move(recognizer) : std::make_shared<NullSpeechRecognizer>();
}

std::shared_ptr<SpeechRecognizer> createSystemSpeechRecognizer()
{
    const QString model = PocketSphinxRecognizer::defaultModelFolder();
    if (!PocketSphinxRecognizer::modelInstalled(model))
        return std::make_shared<NullSpeechRecognizer>();
    return std::make_shared<PocketSphinxRecognizer>(model, PocketSphinxRecognizer::openMicrophone);
}
