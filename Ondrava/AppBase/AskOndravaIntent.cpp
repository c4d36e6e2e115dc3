#include "AskOndravaIntent.h"

#include "AppRouter.h"

void AskOndravaIntent::perform(const QString &text)
{
    const QString trimmed = text.trimmed();
    AppRouter::shared().setPending(trimmed.isEmpty() ? AppRouter::Pending::voice()
                                                     : AppRouter::Pending::prompt(trimmed));
}
