/*
 * Parses the arguments of a plan call into the fields its card shows, and keeps the labels of fill
 * references apart from them. Both setters end in the one signal that all properties share, and
 * fillLines joins the two inputs when read.
 */
#include "CUPlanCardModel.h"

#include "CUPlan.h"
#include "LocalizedPair.h"

#include <QUrl>

void CUPlanCardModel::setArguments(const QString &arguments)
{
    // Arguments that failed to parse are tried again even when unchanged.
    if (arguments == m_arguments && m_valid)
        return;
    m_arguments = arguments;
    // Clearing first keeps a failed parse from showing parts of the previous plan.
    m_valid = false;
    m_goal.clear();
    m_steps.clear();
    m_targetLine.clear();
    m_fill.clear();
    try {
        const CUPlan plan = CUPlan::parse(JSON::parseArguments(arguments));
        m_valid = true;
        m_goal = plan.goal;
        m_steps = plan.steps;
        m_fill = plan.fill;
        const QUrl url = plan.url ? QUrl(*plan.url) : QUrl();
        if (url.isValid() && !url.host().isEmpty()) {
            m_targetLine = localizedFormat(QStringLiteral("打开 %@"), {url.host(QUrl::FullyEncoded)});
            if (plan.app)
                m_targetLine += localizedFormat(QStringLiteral("（%@）"), {*plan.app});
        } else if (plan.app) {
            m_targetLine = localizedFormat(QStringLiteral("在「%@」里"), {*plan.app});
        }
    } catch (const ToolError &) {
    }
    emit changed();
}

void CUPlanCardModel::setLabels(const QVariantMap &labels)
{
    if (labels == m_labels)
        return;
    m_labels = labels;
    emit changed();
}

QStringList CUPlanCardModel::fillLines() const
{
    QStringList lines;
    // A reference without a label shows as itself.
    for (const QString &ref : m_fill)
        lines << m_labels.value(ref, ref).toString();
    return lines;
}
