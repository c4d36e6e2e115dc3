/*
 * Works out scroll positions from a view's properties, read by name; a null view has its end at 0
 * and is not near it.
 */
#include "ListEnd.h"

#include <QVariant>

namespace {
qreal real(const QObject *view, const char *name)
{
    return view->property(name).toReal();
}
} // namespace

qreal ListEnd::endY(const QObject *view)
{
    if (!view)
        return 0;
    return real(view, "originY") + real(view, "contentHeight") + real(view, "bottomMargin") - real(view, "height");
}

bool ListEnd::nearEnd(const QObject *view, qreal slack)
{
    return view && real(view, "contentY") >= endY(view) - slack;
}
