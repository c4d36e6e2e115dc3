#pragma once

#include "Tool.h"

#include <functional>
#include <optional>

// Runs one web search through the configured model service and answers with its text.
using WebSearcher = std::function<QCoro::Task<QString>(const QString &query)>;

// `currentSearcher` gives the search of the service the settings name for web search, or
// nothing when none is configured; it is asked afresh at every call.
Tool webSearchTool(std::function<std::optional<WebSearcher>()> currentSearcher);
