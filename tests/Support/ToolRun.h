#pragma once

#include "Tool.h"

#include <QCoro/QCoroTask>

// Runs a tool as the agent does and gives its answer, or its error's message: QCoro's waitFor
// never returns when the task throws, so the error is caught inside.
inline QCoro::Task<QString> runCaught(const Tool *tool, JSONObject args)
{
    QString text;
    ToolContext context;
    try {
        auto task = tool->run(args, context);
        text = co_await task;
    } catch (const ToolError &error) {
        text = error.message();
    }
    co_return text;
}
