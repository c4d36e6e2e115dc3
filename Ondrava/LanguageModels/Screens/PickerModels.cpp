/*
 * Computes what the service picker and the model picker show. Both fill their rows from the inputs
 * held in the base class and their own fields; a setter that changes an input calls rebuild() and
 * then signals the view. Each run replaces the rows, the first id and the text for an empty result
 * together, so they describe the same query.
 */
#include "PickerModels.h"

#include "ProviderRows.h"
#include "TextCut.h"

#include <QSet>

ProviderPickerModel::ProviderPickerModel(QObject *parent) : PickerModelBase(parent)
{
    // Called here because the base constructor cannot reach an override; the outputs then match
    // the default inputs.
    rebuild();
}

void ProviderPickerModel::rebuild()
{
    QList<Provider> rows;
    for (const QVariant &item : m_providers)
        rows.append(providerFromVariant(item));
    const QSet<QString> configured(m_configured.cbegin(), m_configured.cend());
    const std::optional<QString> current = m_current.isEmpty() ? std::nullopt : std::optional(m_current);
    const QList<PickerSection> groups = pickerSections(rows, configured, current, m_query, m_chinaFirst);

    m_sections.clear();
    for (const auto &[group, members] : groups) {
        QVariantList items;
        for (const Provider &row : members) {
            // The test for an empty selection keeps a row with an empty id from being marked when
            // nothing is selected.
            items.append(QVariantMap{{u"id"_qs, row.id},
                                     {u"title"_qs, providerDisplayName(row)},
                                     {u"hint"_qs, hostHint(row.baseURL)},
                                     {u"selected"_qs, !m_selected.isEmpty() && row.id == m_selected}});
        }
        m_sections.append(QVariantMap{{u"title"_qs, pickerGroupTitle(group)}, {u"rows"_qs, items}});
    }
    // The first row in display order, after grouping and filtering; empty when there is none.
    m_firstId = groups.isEmpty() || groups.first().second.isEmpty() ? QString() : groups.first().second.first().id;
    // The "none" row is hidden during a search; a query of just spaces does not count as one.
    m_showNone = m_hasNoneRow && trimSpacesTabs(m_query).isEmpty();
    m_emptyText = groups.isEmpty()
                      ? screenText(QT_TRANSLATE_NOOP("Ondrava",
                                                     "没有找到「%1」。换个关键词试试，或在模型设置里添加为自定义服务（OpenAI 兼容）。"))
                            .arg(trimSpacesTabs(m_query))
                      : QString();
}

ModelPickerModel::ModelPickerModel(QObject *parent) : PickerModelBase(parent)
{
    rebuild();
}

QString ModelPickerModel::label(const QString &id) const
{
    // A missing entry and an empty label both fall back to the id.
    const QString text = m_labels.value(id).toString();
    return text.isEmpty() ? id : text;
}

void ModelPickerModel::rebuild()
{
    const QString q = foldedQuery(m_query);
    m_rows.clear();
    // Has to be cleared first, as the loop below fills it just while it is empty.
    m_firstId.clear();
    for (const QString &id : m_ids) {
        const QString title = label(id);
        // Matches on either the id or the label, ignoring case and spaces: "Mod 1" folds to "mod1"
        // and finds "my-MOD1".
        if (!q.isEmpty() && !foldedQuery(id).contains(q) && !foldedQuery(title).contains(q))
            continue;
        if (m_firstId.isEmpty())
            m_firstId = id;
        // The id is given as a hint when the title hides it, so it is not shown twice.
        m_rows.append(QVariantMap{{u"id"_qs, id},
                                  {u"title"_qs, title},
                                  {u"hint"_qs, title == id ? QString() : id},
                                  {u"selected"_qs, id == m_selected}});
    }
    m_emptyText = m_rows.isEmpty()
                      ? screenText(QT_TRANSLATE_NOOP("Ondrava", "没有找到「%1」。可以直接在「模型名称」里填写。"))
                            .arg(trimSpacesTabs(m_query))
                      : QString();
}
