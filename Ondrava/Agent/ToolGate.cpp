/*
 * Answers two separate questions about a tool: whether it is offered and how it may run. policy()
 * does not consult enabled(). The three services are held by reference and must outlive the gate.
 */
#include "ToolGate.h"

#include "ConfigResolver.h"
#include "Connectors.h"
#include "Tool.h"
#include "ToolPolicy.h"
#include "UserPreferences.h"

ToolGate::ToolGate(const ConfigResolver &configs, const Connectors &connectors, const UserPreferences &preferences,
                   QSet<QString> alwaysAsk)
    : m_configs(configs), m_connectors(connectors), m_preferences(preferences), m_alwaysAsk(std::move(alwaysAsk))
{
}

bool ToolGate::enabled(const QString &name) const
{
    if (name == QLatin1String("web_search"))
        return m_configs.searchProvider().has_value();
    return m_connectors.isToolEnabled(name);
}

Policy ToolGate::policy(const ToolRegistry &registry, const QString &name) const
{
    const Tool *tool = registry.byName(name);
    if (!tool)
        return Policy::Deny;
    const Policy policy = m_preferences.policy(name, tool->risk);
    // Membership tightens the user's choice but never loosens it: Deny stays Deny, anything else
    // becomes Ask.
    if (m_alwaysAsk.contains(name) && policy != Policy::Deny)
        return Policy::Ask;
    return policy;
}
