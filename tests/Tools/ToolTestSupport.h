#pragma once

#include "QStringPrinter.h"
#include "Tool.h"

#include <QCoro/QCoroTask>

// The outcome of one tool run: its answer, or the ToolError text it threw.
struct ToolOutcome
{
    QString text;
    bool failed = false;
    std::optional<ChatCard> card;
};

// QCoro 0.8's waitFor never returns when the task throws, so the error is caught inside.
inline QCoro::Task<ToolOutcome> awaitTool(const Tool *tool, JSONObject args, std::shared_ptr<CardSink> sink)
{
    ToolOutcome outcome;
    // GCC 12 destroys temporaries of a co_await expression twice when the awaited task
    // throws, so the context and the task are named locals.
    ToolContext context{1, sink};
    try {
        auto task = tool->run(args, context);
        outcome.text = co_await task;
    } catch (const ToolError &error) {
        outcome.text = error.message();
        outcome.failed = true;
    }
    co_return outcome;
}

inline ToolOutcome runTool(const Tool &tool, const JSONObject &args)
{
    auto sink = std::make_shared<CardSink>();
    ToolOutcome outcome = QCoro::waitFor(awaitTool(&tool, args, sink));
    outcome.card = sink->card;
    return outcome;
}

inline const Tool &findTool(const ToolList &tools, const QString &name)
{
    for (const auto &tool : tools) {
        if (tool.name == name)
            return tool;
    }
    throw std::runtime_error("no tool " + name.toStdString());
}
