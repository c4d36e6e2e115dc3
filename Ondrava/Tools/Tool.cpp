/*
 * Builds the JSON schemas that describe tool arguments and keeps the list of tools offered to the
 * model. The parameter helpers take a ParamSchema by value and return it with one more property,
 * so calls nest and objectSchema turns the result into JSON. makeTool packs such a schema with its
 * callbacks into a Tool. ToolRegistry then owns the finished list and serves it by name, or
 * filtered by the enabled predicate.
 */
#include "Tool.h"

#include "ToolText.h"

ParamSchema scalarParam(const QString &name, const QString &type, const QString &description, bool required, ParamSchema schema)
{
    // Names are expected to differ within one schema: a repeated name replaces the property here
    // but is appended to `required` again.
    schema.properties.insert_or_assign(name, JSON::object({{"type", type}, {"description", description}}));
    if (required)
        schema.required << name;
    return schema;
}

ParamSchema integerParam(const QString &name, const QString &description, bool required, ParamSchema schema)
{
    return scalarParam(name, QStringLiteral("integer"), description, required, std::move(schema));
}

ParamSchema stringParam(const QString &name, const QString &description, bool required, ParamSchema schema)
{
    return scalarParam(name, QStringLiteral("string"), description, required, std::move(schema));
}

ParamSchema booleanParam(const QString &name, const QString &description, bool required, ParamSchema schema)
{
    return scalarParam(name, QStringLiteral("boolean"), description, required, std::move(schema));
}

ParamSchema numberParam(const QString &name, const QString &description, bool required, ParamSchema schema)
{
    return scalarParam(name, QStringLiteral("number"), description, required, std::move(schema));
}

ParamSchema enumParam(const QString &name, const QString &description, const QStringList &values, bool required, ParamSchema schema)
{
    JSONArray items;
    for (const auto &value : values)
        items.emplace_back(value);
    schema.properties.insert_or_assign(name, JSON::object({{"type", "string"}, {"enum", JSON(items)}, {"description", description}}));
    if (required)
        schema.required << name;
    return schema;
}

ParamSchema arrayParam(const QString &name, const QString &description, bool required, ParamSchema schema)
{
    // Elements are declared as strings, so a tool taking a list of numbers needs another schema.
    schema.properties.insert_or_assign(name, JSON::object({{"type", "array"}, {"items", JSON::object({{"type", "string"}})}, {"description", description}}));
    if (required)
        schema.required << name;
    return schema;
}

JSON objectSchema(const ParamSchema &schema)
{
    // An empty list is still written: a tool without arguments gets "required": [].
    JSONArray required;
    for (const auto &name : schema.required)
        required.emplace_back(name);
    return JSON::object({{"type", "object"}, {"properties", JSON(schema.properties)}, {"required", JSON(required)}});
}

ToolRegistry::ToolRegistry(ToolList tools, std::function<bool(const QString &)> enabled)
    : m_all(std::move(tools))
    , m_enabled(std::move(enabled))
{
    // Positions rather than pointers are stored, so the index still fits when the registry, and
    // with it m_all, is copied or moved.
    for (size_t i = 0; i < m_all.size(); ++i)
        m_byName.try_emplace(m_all[i].name, i); // the first tool of a name wins
}

// Ignores the enabled predicate, so a switched-off tool is found too; a caller that cares must ask
// separately. The pointer lives as long as the registry.
const Tool *ToolRegistry::byName(const QString &name) const
{
    auto it = m_byName.find(name);
    return it == m_byName.end() ? nullptr : &m_all[it->second];
}

std::vector<const Tool *> ToolRegistry::enabledTools() const
{
    std::vector<const Tool *> out;
    for (const auto &tool : m_all) {
        // Without a predicate every tool counts as enabled.
        if (!m_enabled || m_enabled(tool.name))
            out.push_back(&tool);
    }
    return out;
}

// Copies the fields, so the entries stay usable after the registry is gone.
std::vector<ToolSpecEntry> ToolRegistry::specEntries() const
{
    std::vector<ToolSpecEntry> out;
    for (const Tool *tool : enabledTools())
        out.push_back({tool->name, tool->description, tool->parameters});
    return out;
}

#if __has_include("LLMTypes.h")
QList<ToolSpec> ToolRegistry::specs() const
{
    QList<ToolSpec> out;
    for (const auto &entry : specEntries()) {
        ToolSpec spec;
        spec.function = {entry.name, entry.description, entry.parameters};
        out << spec;
    }
    return out;
}
#endif

Tool makeTool(const char *name, const char *title, Risk risk, const char *description, JSON parameters,
                std::function<QString(const JSONObject &)> describe, ToolRun run)
{
    Tool tool;
    tool.name = QString::fromLatin1(name);
    // The lambda captures the key, not its translation, so a later change of interface language
    // shows in the title.
    const QString titleKey = QString::fromUtf8(title);
    tool.titleFn = [titleKey] { return toolText(titleKey); };
    tool.risk = risk;
    tool.description = QString::fromUtf8(description);
    tool.parameters = std::move(parameters);
    tool.describeFn = std::move(describe);
    tool.runFn = std::move(run);
    return tool;
}
