#pragma once

#include "MarkdownBlocks.h"

#include <QString>

namespace MarkdownCache {

// The inline step: rich text (a small, safe HTML subset) for one block text.
QString inlineHtml(const QString &text);

} // namespace MarkdownCache
