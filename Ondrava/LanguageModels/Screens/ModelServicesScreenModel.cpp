/*
 * Turns the stored service settings into ready-made text and rows for the model services screen.
 * setServices() subscribes to the settings and the consent, and each of those signals, like a new
 * search text, leads to rebuild(), which computes all shown values again and then emits one
 * changed(). User actions go the other way: open() passes a request on to the navigation, and
 * revoke() writes to the preferences and lets the resulting signal refresh the screen.
 */
#include "ModelServicesScreenModel.h"

#include "ServiceSettings.h"
#include "UserPreferences.h"
#include "ProviderRows.h"
#include "TextCut.h"

ModelServicesScreenModel::ModelServicesScreenModel(QObject *parent) : QObject(parent) {}

void ModelServicesScreenModel::setServices(ModelServices *services)
{
    if (m_services == services)
        return;
    // The connections are kept so that the previous services can be dropped; otherwise their
    // changes would go on triggering rebuilds here.
    for (const auto &c : m_watch)
        disconnect(c);
    m_watch.clear();
    m_services = services;
    if (m_services) {
        ServiceSettings *s = &m_services->settings();
        // A braced list like this needs one common type, so a signal with a different signature
        // has to be connected separately.
        for (auto signal : {&ServiceSettings::providerRevisionChanged, &ServiceSettings::activeProviderChanged,
                            &ServiceSettings::modelChanged, &ServiceSettings::visionFallbackChanged,
                            &ServiceSettings::visionFallbackModelChanged, &ServiceSettings::searchFallbackChanged,
                            &ServiceSettings::customsChanged})
            m_watch << connect(s, signal, this, &ModelServicesScreenModel::rebuild);
        m_watch << connect(&m_services->preferences(), &UserPreferences::aiConsentChanged, this,
                           &ModelServicesScreenModel::rebuild);
    }
    emit servicesChanged();
    rebuild();
}

void ModelServicesScreenModel::setQuery(const QString &query)
{
    if (m_query == query)
        return;
    m_query = query;
    emit queryChanged();
    rebuild();
}

void ModelServicesScreenModel::rebuild()
{
    // Without services the last computed values stay as they are and changed() is not emitted.
    if (!m_services)
        return;
    ServiceSettings &settings = m_services->settings();
    settings.configs().ensureMigrated();
    const QList<Provider> all = settings.allProviders();
    const QString active = settings.activeProvider();
    const QString noModel = screenText(QT_TRANSLATE_NOOP("Ondrava", "还没有选择模型"));

    QSet<QString> configured;
    for (const Provider &row : all) {
        if (settings.keys().hasKey(row.id))
            configured.insert(row.id);
    }
    // The active service counts as current just when it has a key. An active "a" without a key
    // gives no current service, so the "no service" state is on even though its name may still be
    // shown.
    const std::optional<QString> current = configured.contains(active) ? std::optional(active) : std::nullopt;

    const auto activeRow = settings.provider(active);
    // Depends on the active id resolving to a row, not on a key.
    m_hasCurrent = activeRow.has_value();
    m_noService = !current;
    m_currentName = activeRow ? providerDisplayName(*activeRow) : QString();
    m_currentModel = settings.model().isEmpty() ? noModel : settings.model();
    m_currentCapabilities = activeRow ? capabilityLine(settings, *activeRow) : QString();

    // Counts all services rather than the matches, so the search field does not vanish while
    // typing narrows the list: 9 services show it, 8 do not.
    m_showSearch = all.size() >= 9;
    const QList<PickerSection> groups =
        pickerSections(all, configured, current, m_query, m_services->chinaFirst());
    // No groups means nothing matched; the trimmed query takes the place of %1.
    m_emptyText = groups.isEmpty()
                      ? screenText(QT_TRANSLATE_NOOP("Ondrava",
                                                     "没有找到「%1」。换个关键词试试，或在模型设置里添加为自定义服务（OpenAI 兼容）。"))
                            .arg(trimSpacesTabs(m_query))
                      : QString();

    // The sections are built from nothing on every run, or the rows would pile up.
    m_sections.clear();
    for (const auto &[group, rows] : groups) {
        QVariantList items;
        for (const Provider &row : rows) {
            const ProviderState state = settings.llmConfigFor(row.id);
            // Left invalid for a service that is neither active nor has a key, which the view sees
            // as no trailing text. The active test comes first, so an active service with a key is
            // marked as current, not as configured.
            QVariant trailing;
            if (row.id == active)
                trailing = screenText(QT_TRANSLATE_NOOP("Ondrava", "当前"));
            else if (state.hasKey)
                trailing = screenText(QT_TRANSLATE_NOOP("Ondrava", "已配置"));
            // The subtitle has three cases: the chosen model, a notice that no model is chosen
            // when there is a key but no model, and "not configured" when there is no key.
            items.append(QVariantMap{
                {u"id"_qs, row.id},
                {u"title"_qs, providerDisplayName(row)},
                {u"subtitle"_qs, state.hasKey ? (state.model.isEmpty() ? noModel : state.model)
                                              : screenText(QT_TRANSLATE_NOOP("Ondrava", "未配置"))},
                {u"trailing"_qs, trailing},
                {u"trailingAccent"_qs, row.id == active}});
        }
        m_sections.append(QVariantMap{{u"title"_qs, pickerGroupTitle(group)}, {u"rows"_qs, items}});
    }

    const QString sameService = screenText(QT_TRANSLATE_NOOP("Ondrava", "用当前服务"));
    // A stored fallback id may no longer match a service; the bare id is then shown instead of a
    // name.
    auto nameOf = [&](const QString &id) {
        const auto row = settings.provider(id);
        return row ? providerDisplayName(*row) : id;
    };
    const auto vision = settings.visionFallback();
    // An unset fallback means that the active service does the work itself.
    m_visionSubtitle = vision ? nameOf(*vision) + u" · "_qs + settings.visionFallbackModel() : sameService;
    const auto search = settings.searchFallback();
    m_searchSubtitle = search ? nameOf(*search) : sameService;

    m_aiConsent = m_services->preferences().aiConsent();
    m_consentText = m_aiConsent ? screenText(QT_TRANSLATE_NOOP("Ondrava", "已同意：对话内容会发送给你选择的模型服务处理"))
                                : screenText(QT_TRANSLATE_NOOP("Ondrava", "未同意：开始第一次对话时会征求你的同意"));
    // Comes last, so that the view reads a complete, consistent set of values.
    emit changed();
}

void ModelServicesScreenModel::open(const QString &id)
{
    if (m_services)
        m_services->openProvider(id);
}

void ModelServicesScreenModel::revoke()
{
    if (!m_services)
        return;
    // The consent shown is not changed here; the subscription to aiConsentChanged rebuilds it.
    m_services->preferences().setAiConsent(false);
    ModelServices::toastsOf(m_services).show(screenText(QT_TRANSLATE_NOOP("Ondrava", "已撤回，AI 功能已停用")));
}
