#pragma once

#include "ChatCard.h"
#include "JSON.h"
#include "ToolPolicy.h"

#if __has_include("LLMTypes.h")
#include "LLMTypes.h"
#endif

#include <QCoro/QCoroTask>

#include <functional>
#include <memory>
#include <optional>
#include <vector>


// What a run tells the chat beside its answer to the model.
struct ToolReport
{
    // The run answered, but what it was asked to do did not get done (a plan on another
    // application that stopped or failed): its line is not shown as done.
    bool unfinished = false;
};

struct ToolContext
{
    qint64 conversationId = 0;
    std::shared_ptr<CardSink> sink = std::make_shared<CardSink>();
    std::shared_ptr<ToolReport> report = std::make_shared<ToolReport>();
};

// A run answers the model with a text; a failure the model should read is thrown as
// ToolError and travels through the coroutine to the caller's co_await.
using ToolRun = std::function<QCoro::Task<QString>(JSONObject args, ToolContext context)>;

// A tool the model may call. Everything is read and run on the GUI thread.
class Tool
{
public:
    QString name;
    std::function<QString()> titleFn;
    Risk risk = Risk::Read;
    QString description;
    JSON parameters;
    std::function<QString(const JSONObject &)> describeFn;
    ToolRun runFn;

    // Title in the interface language in force now.
    QString title() const { return titleFn ? titleFn() : name; }
    // The call line, or empty when the title stands for the call.
    QString describe(const JSONObject &args) const { return describeFn ? describeFn(args) : QString(); }
    // Arguments are taken by value: the coroutine keeps them for as long as it runs.
    QCoro::Task<QString> run(JSONObject args, ToolContext context) const { return runFn(std::move(args), std::move(context)); }
};
using ToolList = std::vector<Tool>;

// A tool from its parts; `title` is the Chinese key of toolText, looked up when shown.
Tool makeTool(const char *name, const char *title, Risk risk, const char *description, JSON parameters,
                std::function<QString(const JSONObject &)> describe, ToolRun run);

// The schema of a tool's arguments while it is being built.
struct ParamSchema
{
    JSONObject properties;
    QStringList required;
};

ParamSchema scalarParam(const QString &name, const QString &type, const QString &description, bool required, ParamSchema schema = {});
ParamSchema integerParam(const QString &name, const QString &description, bool required, ParamSchema schema = {});
ParamSchema stringParam(const QString &name, const QString &description, bool required, ParamSchema schema = {});
ParamSchema booleanParam(const QString &name, const QString &description, bool required, ParamSchema schema = {});
ParamSchema numberParam(const QString &name, const QString &description, bool required, ParamSchema schema = {});
ParamSchema enumParam(const QString &name, const QString &description, const QStringList &values, bool required, ParamSchema schema = {});
ParamSchema arrayParam(const QString &name, const QString &description, bool required, ParamSchema schema = {});
JSON objectSchema(const ParamSchema &schema = {});

// The tool offered to the model: {"type": "function", "function": {name, description, parameters}}.
struct ToolSpecEntry
{
    QString name;
    QString description;
    JSON parameters;
};

class ToolRegistry
{
public:
    ToolRegistry(ToolList tools, std::function<bool(const QString &)> enabled);

    const ToolList &all() const { return m_all; }
    // The first tool registered under the name.
    const Tool *byName(const QString &name) const;
    // The enabled tools in registration order, the predicate asked afresh at each call.
    std::vector<const Tool *> enabledTools() const;
    std::vector<ToolSpecEntry> specEntries() const;
#if __has_include("LLMTypes.h")
    // The tools offered to the model in the next request.
    QList<ToolSpec> specs() const;
#endif

private:
    ToolList m_all;
    std::map<QString, size_t> m_byName;
    std::function<bool(const QString &)> m_enabled;
};
