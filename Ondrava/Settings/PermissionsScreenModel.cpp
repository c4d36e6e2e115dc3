/*
 * Lists the registered tools under their risk with the policy in force, and stores a changed
 * choice. groups() builds the whole list anew at each read; setPolicy() emits nothing itself,
 * since the preferences' policiesChanged is passed on as changed() and has the view read the
 * groups again.
 */
#include "PermissionsScreenModel.h"

#include "AppLanguage.h"
#include "UserPreferences.h"
#include "PlatformShims.h"
#include "Tool.h"
#include "ToolPolicy.h"

#include <QVariantMap>

PermissionsScreenModel::PermissionsScreenModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent)
{
    if (m_deps.preferences)
        connect(m_deps.preferences, &UserPreferences::policiesChanged, this, &PermissionsScreenModel::changed);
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
        if (m_deps.registry) {
            for (const auto &tool : m_deps.registry->all()) {
                if (tool.risk != risk)
                    continue;
                const Policy policy = m_deps.preferences ? m_deps.preferences->policy(tool.name, risk) : defaultPolicy(risk);
                rows << QVariantMap{{QStringLiteral("name"), tool.name},
                                    {QStringLiteral("title"), tool.title()},
                                    {QStringLiteral("policy"), policyRawValue(policy)}};
            }
        }
        // A risk with no tools still gets its group, with empty rows, so there are four groups at
        // every read.
        groups << QVariantMap{{QStringLiteral("heading"), heading}, {QStringLiteral("rows"), rows}};
    }
    return groups;
}

void PermissionsScreenModel::setPolicy(const QString &toolName, const QString &policy)
{
    // A value that policyFromRawValue does not know is dropped before it reaches the stored map.
    if (!m_deps.preferences || !policyFromRawValue(policy))
        return;
    // The whole map is copied, changed in one entry and set again, so choices for other tools are
    // kept.
    QMap<QString, QString> policies = m_deps.preferences->policies();
    policies.insert(toolName, policy);
    m_deps.preferences->setPolicies(policies);
}
