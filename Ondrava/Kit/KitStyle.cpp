#include "KitStyle.h"

#include <QFileSelector>
#include <QQmlEngine>
#include <QQmlFileSelector>

void useFusionDialogs(QQmlEngine &engine)
{
    // An application engine comes with a selector of its own; a plain engine gets one.
    auto *selector = engine.findChild<QQmlFileSelector *>(QString(), Qt::FindDirectChildrenOnly);
    if (!selector)
        selector = new QQmlFileSelector(&engine, &engine);
    QStringList extra = selector->selector()->extraSelectors();
    if (extra.contains(QStringLiteral("Fusion")))
        return;
    extra << QStringLiteral("Fusion");
    selector->setExtraSelectors(extra);
}
