/*
 * Keeps a draft of the persona settings and writes it out in one go. load() fills the draft from
 * the preferences and also remembers, in m_shownName and m_shownPersonality, the texts as first
 * shown; save() compares against these to tell a user's edit from a text that was merely
 * translated for display. The setters touch the draft alone.
 */
#include "PersonaScreenModel.h"

#include "AppLanguage.h"
#include "UserPreferences.h"
#include "DataStore.h"
#include "Navigator.h"
#include "SelfIdentity.h"
#include "TextCut.h"

#include <QVariantMap>

PersonaScreenModel::PersonaScreenModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent)
{
    load();
}

void PersonaScreenModel::setName(const QString &value)
{
    if (m_name == value)
        return;
    m_name = value;
    emit changed();
}

void PersonaScreenModel::setUser(const QString &value)
{
    if (m_user == value)
        return;
    m_user = value;
    emit changed();
}

void PersonaScreenModel::setPersonality(const QString &value)
{
    if (m_personality == value)
        return;
    m_personality = value;
    emit changed();
}

void PersonaScreenModel::setAvatar(int value)
{
    if (m_avatar == value)
        return;
    m_avatar = value;
    emit changed();
}

QString PersonaScreenModel::defaultName() const
{
    return localizedText(QStringLiteral("岚朵"));
}

QVariantList PersonaScreenModel::presets() const
{
    QVariantList list;
    // The value is the translated text itself, not a key, so picking a preset puts that text in
    // the personality.
    for (const PersonalityPreset &preset : UserPreferences::personalityPresets())
        list << QVariantMap{{QStringLiteral("value"), localizedText(QString::fromUtf8(preset.text))},
                            {QStringLiteral("label"), localizedText(QString::fromUtf8(preset.label))}};
    return list;
}

void PersonaScreenModel::load()
{
    if (!m_deps.preferences)
        return;
    const UserPreferences &settings = *m_deps.preferences;
    const QString stored = settings.assistantName();
    // Any of the built-in default names is shown as the one for the interface language.
    m_shownName = UserPreferences::defaultAssistantNames().contains(stored) ? defaultName() : stored;
    m_shownPersonality = UserPreferences::presetText(settings.personality(), currentLanguage());
    m_name = m_shownName;
    m_user = settings.userName();
    m_personality = m_shownPersonality;
    m_avatar = settings.avatar();
    emit changed();
}

void PersonaScreenModel::save()
{
    if (!m_deps.preferences || !m_deps.store)
        return;
    UserPreferences &settings = *m_deps.preferences;
    // The name is cut first, so the tests below and the store see the same text; a cleared field
    // takes the default name.
    const QString cut = leadingCharacters(m_name, 8);
    QString name;
    if (cut.isEmpty())
        name = defaultName();
    else if (cut == m_shownName)
        name = settings.assistantName(); // a built-in name shown translated stays as stored
    else
        name = cut;
    SelfIdentity::setAssistantName(*m_deps.store, settings, name);
    // Writing an untouched preset would replace the stored text by its translation.
    if (m_personality != m_shownPersonality)
        settings.setPersonality(m_personality);
    settings.setAvatar(m_avatar);
    SelfIdentity::setNickname(*m_deps.store, settings, leadingCharacters(m_user, 12));
    if (m_deps.toast)
        m_deps.toast(localizedText(QStringLiteral("已保存")));
    if (m_deps.navigator)
        m_deps.navigator->back();
}
