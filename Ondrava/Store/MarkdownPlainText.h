#pragma once

#include <QString>

// A Markdown reply as plain text, for previews, titles and terminal output: heading, quote
// and fence marks dropped, list bullets as "•", task boxes as "☐"/"☑", table cells
// separated by tabs, inline marks removed. Code keeps its lines verbatim.
QString markdownPlainText(const QString &markdown);
