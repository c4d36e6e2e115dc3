#include "PermissionsScreenModel.h"

#include "AppLanguage.h"
#include "UserPreferences.h"
#include "PlatformShims.h"
#include "Tool.h"
#include "ToolPolicy.h"

#include <QVariantMap>

PermissionsScreenModel::PermissionsScreenModel(const SettingsEnvironment &environment, QObject *parent)
    : SettingsPageModel(environment, parent)
{
    if (m_env.preferences)
        connect(m_env.preferences, &UserPreferences::policiesChanged, this, &PermissionsScreenModel::changed);
}

QVariantList PermissionsScreenModel::groups() const
{
    const QList<std::pair<Risk, QString>> order{
        {Risk::External, localizedText(QStringLiteral("在%1上办事")).arg(PlatformText::device())},
        {Risk::Delete, localizedText(QStringLiteral("删除数据"))},
        {Risk::Write, localizedText(QStringLiteral("记录与修改"))},
        {Risk::Read, localizedText(QStringLiteral("读取你的数据"))}};
    QVariantList groups;
    for (const auto &[risk, heading] : order) {
        QVariantList rows;
        if (m_env.registry) {
            for (const auto &tool : m_env.registry->all()) {
                if (tool.risk != risk)
                    continue;
                const Policy policy = m_env.preferences ? m_env.preferences->policy(tool.name, risk) : defaultPolicy(risk);
                rows << QVariantMap{{QStringLiteral("name"), tool.name},
                                    {QStringLiteral("title"), tool.title()},
                                    {QStringLiteral("policy"), policyRawValue(policy)}};
            }
        }
        groups << QVariantMap{{QStringLiteral("heading"), heading}, {QStringLiteral("rows"), rows}};
    }
    return groups;
}

void PermissionsScreenModel::setPolicy(const QString &toolName, const QString &policy)
{
    if (!m_env.preferences || !policyFromRawValue(policy))
        return;
    QMap<QString, QString> policies = m_env.preferences->policies();
    policies.insert(toolName, policy);
    m_env.preferences->setPolicies(policies);
}
