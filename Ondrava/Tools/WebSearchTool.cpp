/*
 * Defines the web search tool, whose run fetches the current searcher, checks the query and awaits
 * the answer. Failures reach the caller as ToolError.
 */
#include "WebSearchTool.h"

#include "ToolText.h"

Tool webSearchTool(std::function<std::optional<WebSearcher>()> currentSearcher)
{
    Tool tool;
    tool.name = QStringLiteral("web_search");
    tool.titleFn = [] { return toolText(QStringLiteral("联网搜索")); };
    tool.risk = Risk::Read;
    tool.description = QStringLiteral("联网搜索实时或你不确定的信息（天气、新闻、价格、政策法规、办事指南、营业时间、餐厅与景点等），返回整理后的答案或搜索结果与来源。");
    tool.parameters = objectSchema(stringParam(QStringLiteral("query"),
                                               QStringLiteral("搜索问题，写成完整的一句话，带上城市/时间等限定；用用户最近一条消息的语言写"), true));
    tool.describeFn = [](const JSONObject &args) { return textCallLine(args, QStringLiteral("联网搜索："), QStringLiteral("query")); };
    // The capture lives in the closure inside runFn, not in the coroutine frame, so it is read
    // before the co_await; the frame keeps its own `searcher` and `args` while suspended.
    tool.runFn = [currentSearcher](JSONObject args, ToolContext) -> QCoro::Task<QString> {
        const auto searcher = currentSearcher ? currentSearcher() : std::nullopt;
        // Covers both no searcher and an empty function, which would throw when called.
        if (!searcher || !*searcher)
            throw ToolError(QStringLiteral("当前模型服务不能联网搜索"));
        const QString query = requireArg(args, QStringLiteral("query"));
        // A named task: GCC 12 destroys temporaries of a throwing co_await expression twice.
        auto search = (*searcher)(query);
        QString answer = co_await search;
        co_return answer;
    };
    return tool;
}
