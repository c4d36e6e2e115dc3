#pragma once

#include <QString>

// The interface language of the kit's own texts, "zh" or "en". The application sets it
// from its language setting; until then it follows the system's preferred languages.
QString kitLanguage();
void setKitLanguage(const QString &language);

// A kit text looked up in the installed translations (context "Ondrava"), the key itself
// when there is none.
QString kitText(const QString &key);
