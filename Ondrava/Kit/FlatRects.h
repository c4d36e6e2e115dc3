#pragma once

#include <QColor>
#include <QList>
#include <QRectF>

class QQuickItem;
class QSGNode;

// Plain rectangles of one colour each, drawn in order as the scene graph part of one item.
// On the CPU scene graph they are painted in one pass with the item's whole rectangle as the
// changed area, and tall ones in bands of rows: Qt's raster engine hands a fill of more than
// about a hundred rows to its thread pool in slices, and waking those threads at every frame
// of a scroll costs the interface thread more than the fill itself. Other back ends get one
// rectangle node per part, which they batch.
namespace FlatRects {

struct Part
{
    // Painted without antialiasing: edges round to whole device pixels as a rectangle item's do.
    QRectF rect;
    QColor color;
};

// The item's paint node for `parts` (in item coordinates), reusing `old`.
QSGNode *update(QQuickItem *item, QSGNode *old, const QList<Part> &parts);

} // namespace FlatRects
