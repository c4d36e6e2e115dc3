/*
 * Converts service records to and from the variant maps that views hold, and makes the short texts
 * the screens share. The two conversions must agree on their key names, since the pickers and the
 * vision sheet turn the maps back into records. The text helpers read the language or the settings
 * at each call, so text already built keeps its old wording until it is built again.
 */
#include "ProviderRows.h"

#include "AppLanguage.h"
#include "ServiceSettings.h"

QVariantMap providerToVariant(const Provider &row)
{
    QVariantList models;
    for (const ProviderModel &m : row.models) {
        // Unset optionals become invalid variants, which keeps "unknown" apart from an empty label
        // or a false flag.
        models.append(QVariantMap{{u"id"_qs, m.id},
                                  {u"label"_qs, m.label},
                                  {u"labelEn"_qs, m.labelEn ? QVariant(*m.labelEn) : QVariant()},
                                  {u"vision"_qs, m.vision ? QVariant(*m.vision) : QVariant()}});
    }
    // The display name is an extra for the views, already in the current language;
    // providerFromVariant() does not read it back.
    return {{u"id"_qs, row.id},
            {u"name"_qs, row.name},
            {u"nameEn"_qs, row.nameEn},
            {u"displayName"_qs, providerDisplayName(row)},
            {u"baseURL"_qs, row.baseURL},
            {u"defaultModel"_qs, row.defaultModel},
            {u"models"_qs, models},
            {u"listModels"_qs, row.listModels},
            {u"search"_qs, searchKindText(row.search)},
            {u"keyURL"_qs, row.keyURL},
            {u"region"_qs, row.region},
            {u"aliases"_qs, row.aliases}};
}

// Missing keys do not fail: they give empty text, false or empty lists. A new field has to be
// added here as well as in providerToVariant(), or it is lost on the way back.
Provider providerFromVariant(const QVariant &value)
{
    const QVariantMap map = value.toMap();
    Provider row;
    row.id = map.value(u"id"_qs).toString();
    row.name = map.value(u"name"_qs).toString();
    row.nameEn = map.value(u"nameEn"_qs).toString();
    row.baseURL = map.value(u"baseURL"_qs).toString();
    row.defaultModel = map.value(u"defaultModel"_qs).toString();
    for (const QVariant &item : map.value(u"models"_qs).toList()) {
        const QVariantMap m = item.toMap();
        ProviderModel model;
        model.id = m.value(u"id"_qs).toString();
        model.label = m.value(u"label"_qs).toString();
        // Invalid and null are both taken as unset. Converting them directly would turn an unknown
        // vision flag into a definite false.
        if (m.value(u"labelEn"_qs).isValid() && !m.value(u"labelEn"_qs).isNull())
            model.labelEn = m.value(u"labelEn"_qs).toString();
        if (m.value(u"vision"_qs).isValid() && !m.value(u"vision"_qs).isNull())
            model.vision = m.value(u"vision"_qs).toBool();
        row.models.append(model);
    }
    row.listModels = map.value(u"listModels"_qs).toBool();
    // Text that names no known kind counts as no search.
    row.search = searchKindFromText(map.value(u"search"_qs).toString()).value_or(SearchKind::none);
    row.keyURL = map.value(u"keyURL"_qs).toString();
    row.region = map.value(u"region"_qs).toString();
    row.aliases = map.value(u"aliases"_qs).toStringList();
    return row;
}

QVariantList providersToVariant(const QList<Provider> &rows)
{
    QVariantList list;
    for (const Provider &row : rows)
        list.append(providerToVariant(row));
    return list;
}

QString providerDisplayName(const Provider &row)
{
    return row.displayName(currentLanguage());
}

// Describes the service's selected model: what was recorded for it comes first, then what the
// service's model list says, else "not checked".
QString capabilityLine(const ServiceSettings &settings, const Provider &row)
{
    const ProviderState state = settings.llmConfigFor(row.id);
    const auto entry = state.caps.constFind(state.model);
    const bool hasEntry = entry != state.caps.constEnd();

    std::optional<bool> vision;
    // A recorded answer wins even when it is false: recorded false with a listed true gives
    // "cannot read images". The entry may be read just when it was found.
    if (hasEntry && entry->vision) {
        vision = entry->vision;
    } else {
        for (const ProviderModel &m : row.models) {
            if (m.id == state.model) {
                // The listed flag can itself be unset, which also ends as "not checked".
                vision = m.vision;
                break;
            }
        }
    }
    const QString visionText = !vision ? screenText(QT_TRANSLATE_NOOP("Ondrava", "看图未检测"))
                               : *vision ? screenText(QT_TRANSLATE_NOOP("Ondrava", "看图 ✓"))
                                         : screenText(QT_TRANSLATE_NOOP("Ondrava", "不能看图"));

    const QString searchYes = screenText(QT_TRANSLATE_NOOP("Ondrava", "联网 ✓"));
    const QString searchNo = screenText(QT_TRANSLATE_NOOP("Ondrava", "不能联网"));
    QString searchText;
    // Only the probed kind depends on a recorded answer; the others are settled by the service
    // itself.
    switch (row.search) {
    case SearchKind::probe:
        if (hasEntry && entry->search)
            searchText = *entry->search ? searchYes : searchNo;
        else
            searchText = screenText(QT_TRANSLATE_NOOP("Ondrava", "联网未检测"));
        break;
    case SearchKind::none:
        searchText = searchNo;
        break;
    case SearchKind::arkResponses:
    case SearchKind::kimiTools:
    case SearchKind::zhipuSearch:
        searchText = searchYes;
        break;
    }
    return visionText + u" · "_qs + searchText;
}

QString hostHint(const QString &baseURL)
{
    const qsizetype scheme = baseURL.indexOf(u"://"_qs);
    QString rest = scheme < 0 ? baseURL : baseURL.mid(scheme + 3);
    qsizetype end = rest.size();
    // The earlier of the two stops wins, whatever the order here: in "host?a/b" the slash is at 6
    // and the question mark at 4, so 4 characters remain. With neither, all of it is kept.
    for (const QChar stop : {u'/', u'?'}) {
        const qsizetype at = rest.indexOf(stop);
        if (at >= 0 && at < end)
            end = at;
    }
    return rest.left(end);
}

// Both sides of a comparison must be folded. White space goes everywhere, not just at the ends, so
// "Model A 1" becomes "modela1" and a blank query becomes empty.
QString foldedQuery(const QString &text)
{
    QString folded;
    folded.reserve(text.size());
    for (const QChar c : text) {
        if (!c.isSpace())
            folded.append(c);
    }
    return folded.toLower();
}

QString screenText(const char *key)
{
    // The key is the source text itself, so it must be read as UTF-8 for the Chinese literals to
    // be matched.
    return localizedText(QString::fromUtf8(key));
}
