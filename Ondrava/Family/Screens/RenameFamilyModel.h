#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class FamilyHomeScreens;

// The family name sheet: the name cut to 20 characters, saved trimmed into the family record
// and the family's local value.
class RenameFamilyModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyHomeScreens")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY nameChanged)

public:
    explicit RenameFamilyModel(FamilyHomeScreens *services, QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    bool canSave() const { return !m_name.trimmed().isEmpty(); }

    // Takes the current name when the sheet appears.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void save();

signals:
    void nameChanged();
    void dismissRequested();

private:
    QPointer<FamilyHomeScreens> m_services;
    QString m_name;
};
