#pragma once

#include <QObject>
#include <QPointer>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

class FamilyHomeScreens;
class FamilyScreenEngine;

// The person screen's family menu: move a private person into the family (after the move-in
// sheet) or a family person back into the private records.
class PersonFamilyMenuModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyHomeScreens")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    Q_PROPERTY(bool inFamily READ inFamily NOTIFY changed)
    Q_PROPERTY(QString itemText READ itemText NOTIFY changed)
    Q_PROPERTY(QString moveOutTitle READ moveOutTitle NOTIFY changed)
    Q_PROPERTY(QString moveOutMessage READ moveOutMessage NOTIFY changed)
    Q_PROPERTY(QString moveInTitle READ moveInTitle NOTIFY changed)
    Q_PROPERTY(QVariantList oldDevices READ oldDevices NOTIFY oldDevicesChanged)
    Q_PROPERTY(bool canMoveIn READ canMoveIn NOTIFY oldDevicesChanged)

public:
    PersonFamilyMenuModel(FamilyHomeScreens *services, qint64 personId, QObject *parent = nullptr);

    bool shown() const { return m_shown; }
    bool inFamily() const { return m_inFamily; }
    QString itemText() const;
    QString moveOutTitle() const;
    QString moveOutMessage() const;
    QString moveInTitle() const;
    QVariantList oldDevices() const { return m_oldDevices; }
    bool canMoveIn() const { return m_oldDevices.isEmpty(); }

    Q_INVOKABLE void moveOut();
    Q_INVOKABLE void moveIn();
    Q_INVOKABLE void reload();

signals:
    void changed();
    void oldDevicesChanged();
    // The move-in sheet closes.
    void moveInDone();

private:
    void refreshOldDevices();

    QPointer<FamilyHomeScreens> m_services;
    QPointer<FamilyScreenEngine> m_engine;
    qint64 m_personId;
    QString m_name;
    qsizetype m_docCount = 0;
    bool m_shown = false;
    bool m_inFamily = false;
    QVariantList m_oldDevices;
};
