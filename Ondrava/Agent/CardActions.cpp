/*
 * Supplies the localized notice for a missing record, built once.
 */
#include "CardActions.h"

#include "AppLanguage.h"

QString recordGoneText()
{
    static const QString text = localizedText(QStringLiteral("这条记录已经不在了"));
    return text;
}
