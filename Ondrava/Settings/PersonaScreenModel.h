#pragma once

#include "SettingsPageModel.h"

#include <QObject>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

// The assistant's name, how it addresses the user, its personality and avatar colour. Built-in
// names and personality presets show in the interface language and are written back unchanged
// while the user leaves them alone. Nothing is written before "保存".
class PersonaScreenModel : public SettingsPageModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SettingsScreens")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY changed)
    Q_PROPERTY(QString user READ user WRITE setUser NOTIFY changed)
    Q_PROPERTY(QString personality READ personality WRITE setPersonality NOTIFY changed)
    Q_PROPERTY(int avatar READ avatar WRITE setAvatar NOTIFY changed)
    Q_PROPERTY(QString defaultName READ defaultName CONSTANT)
    // {value: text, label} per preset, in the interface language.
    Q_PROPERTY(QVariantList presets READ presets CONSTANT)
public:
    explicit PersonaScreenModel(const SettingsDeps &deps, QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &value);
    QString user() const { return m_user; }
    void setUser(const QString &value);
    QString personality() const { return m_personality; }
    void setPersonality(const QString &value);
    int avatar() const { return m_avatar; }
    void setAvatar(int value);
    QString defaultName() const;
    QVariantList presets() const;

    // Reads the stored values again; unsaved edits are dropped.
    Q_INVOKABLE void load();
    Q_INVOKABLE void save();

signals:
    void changed();

private:
    QString m_name;
    QString m_user;
    QString m_personality;
    int m_avatar = 0;
    QString m_shownName;
    QString m_shownPersonality;
};
