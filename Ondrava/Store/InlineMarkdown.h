#pragma once

#include <QString>

// The inline marks of one Markdown block (emphasis, strikethrough, code spans, links,
// autolinks), read in time linear in the text: delimiters are matched against a bounded
// stack, never by rescanning the line, since replies are outside input.
namespace InlineMarkdown {

// Rich text of a small, flat HTML subset: <b>, <i>, <s>, <code>, <a href> (http, https and
// mailto only) and <br/>. Everything else, raw HTML and images included, is escaped text or
// left out, so the result never loads a resource and never nests a tag in itself.
QString html(const QString &text);

// The same text without its marks: links as their text, images as their description.
QString plain(const QString &text);

} // namespace InlineMarkdown
