#include "ChooserFolder.h"

#include "ChosenFiles.h"
#include "DialogFolder.h"

QUrl ChooserFolder::start(const QUrl &preset)
{
    return QUrl::fromLocalFile(DialogFolder::start(preset.isLocalFile() ? preset.toLocalFile() : QString()));
}

void ChooserFolder::remember(const QUrl &chosen)
{
    if (chosen.isLocalFile())
        DialogFolder::remember(chosen.toLocalFile());
}

QString ChooserFolder::refusal(const QList<QUrl> &files)
{
    return ChosenFiles::readRefusal(files);
}
