#pragma once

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
inline ToolOutcome runTool(const FnTool &tool, const JSONObject &args)
{
    auto sink = std::make_shared<CardSink>();
    auto wrapped = [&]() -> QCoro::Task<ToolOutcome> {
        ToolOutcome outcome;
        try {
            outcome.text = co_await tool.run(args, ToolContext{1, sink});
        } catch (const ToolError &error) {
            outcome.text = error.message();
            outcome.failed = true;
        }
        co_return outcome;
    };
    ToolOutcome outcome = QCoro::waitFor(wrapped());
    outcome.card = sink->card;
    return outcome;
}

inline const FnTool &findTool(const ToolList &tools, const QString &name)
{
    for (const auto &tool : tools) {
        if (tool.name == name)
            return tool;
    }
    throw std::runtime_error("no tool " + name.toStdString());
}
