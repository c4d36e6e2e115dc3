#pragma once

#include <QSGGeometryNode>

namespace PaintedTexture {

// The scene graph draws a painted item's texture with one of two shader programs: one for the
// item at full opacity and one that applies its opacity. An item that fades in needs both, and
// every program a window draws with is compiled at its first use and kept (about 1 MB each under
// a software OpenGL). Without the first, the node always takes the second, which at full opacity
// draws the same pixels. Returns `node`, the base class's node of updatePaintNode().
inline QSGNode *withOneProgram(QSGNode *node)
{
    if (auto *geometry = dynamic_cast<QSGGeometryNode *>(node); geometry && geometry->opaqueMaterial())
        geometry->setOpaqueMaterial(nullptr);
    return node;
}

} // namespace PaintedTexture
