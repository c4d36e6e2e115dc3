#include "PickerModels.h"

#include "ProviderRows.h"
#include "Region.h"

#include <QSet>

ProviderPickerModel::ProviderPickerModel(QObject *parent) : QObject(parent)
{
    rebuild();
}

template<typename T>
void ProviderPickerModel::assign(T &field, const T &value)
{
    if (field == value)
        return;
    field = value;
    emit inputsChanged();
    rebuild();
}

void ProviderPickerModel::setProviders(const QVariantList &value) { assign(m_providers, value); }
void ProviderPickerModel::setSelected(const QString &value) { assign(m_selected, value); }
void ProviderPickerModel::setConfigured(const QStringList &value) { assign(m_configured, value); }
void ProviderPickerModel::setCurrent(const QString &value) { assign(m_current, value); }
void ProviderPickerModel::setHasNoneRow(bool value) { assign(m_hasNoneRow, value); }
void ProviderPickerModel::setQuery(const QString &value) { assign(m_query, value); }

void ProviderPickerModel::rebuild()
{
    QList<Provider> rows;
    for (const QVariant &item : m_providers)
        rows.append(providerFromVariant(item));
    const QSet<QString> configured(m_configured.cbegin(), m_configured.cend());
    const std::optional<QString> current = m_current.isEmpty() ? std::nullopt : std::optional(m_current);
    const QList<PickerSection> groups = pickerSections(rows, configured, current, m_query, Region::current() == Region::cn);

    m_sections.clear();
    for (const auto &[group, members] : groups) {
        QVariantList items;
        for (const Provider &row : members) {
            items.append(QVariantMap{{u"id"_qs, row.id},
                                     {u"title"_qs, providerDisplayName(row)},
                                     {u"hint"_qs, hostHint(row.baseURL)},
                                     {u"selected"_qs, !m_selected.isEmpty() && row.id == m_selected}});
        }
        m_sections.append(QVariantMap{{u"title"_qs, pickerGroupTitle(group)}, {u"rows"_qs, items}});
    }
    m_firstId = groups.isEmpty() || groups.first().second.isEmpty() ? QString() : groups.first().second.first().id;
    m_showNone = m_hasNoneRow && trimmedSpacesAndTabs(m_query).isEmpty();
    m_emptyText = groups.isEmpty()
                      ? screenText(QT_TRANSLATE_NOOP("Ondrava",
                                                     "没有找到「%1」。换个关键词试试，或在模型设置里添加为自定义服务（OpenAI 兼容）。"))
                            .arg(trimmedSpacesAndTabs(m_query))
                      : QString();
    emit changed();
}

ModelPickerModel::ModelPickerModel(QObject *parent) : QObject(parent)
{
    rebuild();
}

void ModelPickerModel::setIds(const QStringList &value)
{
    if (m_ids == value)
        return;
    m_ids = value;
    emit inputsChanged();
    rebuild();
}

void ModelPickerModel::setLabels(const QVariantMap &value)
{
    if (m_labels == value)
        return;
    m_labels = value;
    emit inputsChanged();
    rebuild();
}

void ModelPickerModel::setSelected(const QString &value)
{
    if (m_selected == value)
        return;
    m_selected = value;
    emit inputsChanged();
    rebuild();
}

void ModelPickerModel::setQuery(const QString &value)
{
    if (m_query == value)
        return;
    m_query = value;
    emit inputsChanged();
    rebuild();
}

QString ModelPickerModel::label(const QString &id) const
{
    const QString text = m_labels.value(id).toString();
    return text.isEmpty() ? id : text;
}

void ModelPickerModel::rebuild()
{
    const QString q = foldedQuery(m_query);
    m_rows.clear();
    m_firstId.clear();
    for (const QString &id : m_ids) {
        const QString title = label(id);
        if (!q.isEmpty() && !foldedQuery(id).contains(q) && !foldedQuery(title).contains(q))
            continue;
        if (m_firstId.isEmpty())
            m_firstId = id;
        m_rows.append(QVariantMap{{u"id"_qs, id},
                                  {u"title"_qs, title},
                                  {u"hint"_qs, title == id ? QString() : id},
                                  {u"selected"_qs, id == m_selected}});
    }
    m_emptyText = m_rows.isEmpty()
                      ? screenText(QT_TRANSLATE_NOOP("Ondrava", "没有找到「%1」。可以直接在「模型名称」里填写。"))
                            .arg(trimmedSpacesAndTabs(m_query))
                      : QString();
    emit changed();
}
