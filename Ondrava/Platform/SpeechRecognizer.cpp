/*
 * Picks the speech backend when called: without an installed model the caller gets the null
 * recogniser, not a null pointer.
 */
#include "SpeechRecognizer.h"

#include "PocketSphinxRecognizer.h"

std::shared_ptr<SpeechRecognizer> createSystemSpeechRecognizer()
{
    const QString model = PocketSphinxRecognizer::defaultModelFolder();
    if (!PocketSphinxRecognizer::modelInstalled(model))
        return std::make_shared<NullSpeechRecognizer>();
    return std::make_shared<PocketSphinxRecognizer>(model, PocketSphinxRecognizer::openMicrophone);
}
