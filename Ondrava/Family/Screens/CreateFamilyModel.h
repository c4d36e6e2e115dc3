/*
 * Declares the model behind the create-family form. The ticked ids, the loaded people and the rows
 * for QML are separate state: the rows are derived from the other two and can be rebuilt at any
 * time. Several properties share picksChanged, so one signal refreshes the whole list of people
 * along with the user's own entry.
 */
#pragma once

#include "Person.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <QCoro/QCoroTask>

class FamilyHomeScreens;
class FamilyScreenEngine;

// Creating a family: its name, whether the user's own entry goes in, and the private people
// picked to go in with their documents.
class CreateFamilyModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyHomeScreens")
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(bool includeSelf READ includeSelf NOTIFY picksChanged)
    Q_PROPERTY(QString selfTitle READ selfTitle NOTIFY picksChanged)
    Q_PROPERTY(bool selfTagged READ selfTagged NOTIFY picksChanged)
    // {id, title, subtitle, tile, checked}
    Q_PROPERTY(QVariantList picks READ picks NOTIFY picksChanged)
    Q_PROPERTY(QVariantList oldDevices READ oldDevices NOTIFY oldDevicesChanged)
    Q_PROPERTY(bool busy READ busy NOTIFY busyChanged)
    Q_PROPERTY(bool canCreate READ canCreate NOTIFY canCreateChanged)

public:
    explicit CreateFamilyModel(FamilyHomeScreens *services, QObject *parent = nullptr);

    QString name() const { return m_name; }
    void setName(const QString &name);
    bool includeSelf() const { return m_includeSelf; }
    QString selfTitle() const;
    bool selfTagged() const;
    QVariantList picks() const { return m_picks; }
    QVariantList oldDevices() const { return m_oldDevices; }
    bool busy() const { return m_busy; }
    // Needs a name that is not blank, no old device and no run under way; a change to any of these
    // must also check whether canCreateChanged is due.
    bool canCreate() const;
    QSet<qint64> picked() const { return m_picked; }

    // The default name, once per screen.
    Q_INVOKABLE void appear();
    Q_INVOKABLE void toggleSelf();
    Q_INVOKABLE void toggle(qint64 id);
    Q_INVOKABLE void create();
    // Also runs after each save of the store, so it must leave the ticks and the name alone.
    Q_INVOKABLE void reload();

signals:
    void nameChanged();
    void picksChanged();
    void oldDevicesChanged();
    void busyChanged();
    void canCreateChanged();

private:
    void refreshOldDevices();
    void setBusy(bool busy);
    // Static, with a guarded pointer in place of this, because the model may be deleted while the
    // engine works.
    static QCoro::Task<void> run(QPointer<CreateFamilyModel> self, QString name, bool includeSelf,
                                 QList<std::shared_ptr<Person>> people);

    QPointer<FamilyHomeScreens> m_services;
    QPointer<FamilyScreenEngine> m_engine;
    // All people from the last load, in name order; create() picks its objects from here by id.
    QList<std::shared_ptr<Person>> m_people;
    QVariantList m_picks;
    QVariantList m_oldDevices;
    QString m_name;
    // Set by the first appear(); later ones leave the name as it is.
    bool m_named = false;
    bool m_includeSelf = true;
    // The source of truth for ticks; the checked value in each row is a copy that toggle() and
    // reload() keep in step.
    QSet<qint64> m_picked;
    bool m_busy = false;
};
