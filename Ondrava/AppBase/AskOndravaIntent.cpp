/*
 * Trims the text and leaves it as the router's pending prompt, or a voice request when blank.
 */
#include "AskOndravaIntent.h"

#include "AppRouter.h"

void AskOndravaIntent::perform(AppRouter &router, const QString &text)
{
    const QString trimmed = text.trimmed();
    router.setPending(trimmed.isEmpty() ? AppRouter::Pending::voice()
                                                     : AppRouter::Pending::prompt(trimmed));
}
