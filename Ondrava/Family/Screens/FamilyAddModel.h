/*
 * Declares the model of the add sheet, whose flag picks the page and whose set of ids holds the
 * ticks. Rows, button text and the permission to confirm all hang on candidatesChanged, so
 * whatever alters one of them has to emit it.
 */
#pragma once

#include "Person.h"

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class FamilyHomeScreens;
class FamilyScreenEngine;

// The two-page add sheet: pick private people to put into the family, or make a new person
// there.
class FamilyAddModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyHomeScreens")
    Q_PROPERTY(bool picking READ picking NOTIFY pickingChanged)
    // {id, title, subtitle, tile, checked}
    Q_PROPERTY(QVariantList candidates READ candidates NOTIFY candidatesChanged)
    Q_PROPERTY(QVariantList oldDevices READ oldDevices NOTIFY oldDevicesChanged)
    Q_PROPERTY(QString confirmText READ confirmText NOTIFY candidatesChanged)
    Q_PROPERTY(bool canConfirm READ canConfirm NOTIFY candidatesChanged)

public:
    explicit FamilyAddModel(FamilyHomeScreens *services, QObject *parent = nullptr);

    bool picking() const { return m_picking; }
    QVariantList candidates() const { return m_candidates; }
    QVariantList oldDevices() const { return m_oldDevices; }
    QString confirmText() const;
    // Takes at least one tick and no old device: two ticks with one old device still give false.
    bool canConfirm() const { return !m_picked.isEmpty() && m_oldDevices.isEmpty(); }

    Q_INVOKABLE void pick();
    Q_INVOKABLE void newPerson();
    Q_INVOKABLE void toggle(qint64 id);
    Q_INVOKABLE void confirm();
    // Safe to call repeatedly: it replaces people and rows but keeps the ticks.
    Q_INVOKABLE void reload();

signals:
    void pickingChanged();
    void candidatesChanged();
    void oldDevicesChanged();
    // Only a request; the view has to close the sheet itself.
    void dismissRequested();

private:
    void refreshOldDevices();

    QPointer<FamilyHomeScreens> m_services;
    QPointer<FamilyScreenEngine> m_engine;
    bool m_picking = false;
    // Everyone from the last load, including family people, who get no row.
    QList<std::shared_ptr<Person>> m_people;
    QVariantList m_candidates;
    QVariantList m_oldDevices;
    // Outlives each rebuild of the rows, whose checked values are copied from it.
    QSet<qint64> m_picked;
};
