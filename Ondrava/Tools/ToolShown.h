#pragma once

#include "Tool.h"

#include <functional>

// The stored title of a tool call rendered again in `language` when it is recognised as
// the Chinese call line, title or relative-deletion prompt; otherwise as stored.
QString shownToolTitle(const Tool *tool, const std::optional<QString> &storedName,
                       const std::optional<QString> &storedArgs, const std::optional<QString> &storedTitle,
                       const QString &language);

QString deletePersonPrompt(const QString &name, const QString &language);
