#pragma once

#include <QSet>
#include <QString>

class ConfigResolver;
class Connectors;
class ToolRegistry;
class UserPreferences;
enum class Policy;

// Which registered tools the agent sees and how each may run: web search only while a search
// service is configured, a connector's tool only while its connector works; the user's policy
// for each tool, unknown tools denied, and the tools in `alwaysAsk` never run without asking.
class ToolGate
{
public:
    ToolGate(const ConfigResolver &configs, const Connectors &connectors, const UserPreferences &preferences,
             QSet<QString> alwaysAsk);

    bool enabled(const QString &name) const;
    Policy policy(const ToolRegistry &registry, const QString &name) const;

private:
    const ConfigResolver &m_configs;
    const Connectors &m_connectors;
    const UserPreferences &m_preferences;
    QSet<QString> m_alwaysAsk;
};
