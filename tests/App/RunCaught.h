#pragma once

#include "Tool.h"
#include "JSON.h"

#include <QCoro/QCoroTask>

// Runs a tool to its text. QCoro's waitFor never returns when the task throws, so the error is
// caught inside and its message is the text.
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
