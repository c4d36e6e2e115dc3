#pragma once

#include <QObject>
#include <QPointer>
#include <QtQml/qqmlregistration.h>

class FamilyHomeScreens;

// A family member who has no person record in the family yet: who, how many devices, since when.
class FamilyMemberModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyHomeScreens")
    Q_PROPERTY(QString title READ title NOTIFY changed)
    Q_PROPERTY(bool found READ found NOTIFY changed)
    Q_PROPERTY(QString subtitle READ subtitle NOTIFY changed)

public:
    FamilyMemberModel(FamilyHomeScreens *services, QString uid, QObject *parent = nullptr);

    QString title() const { return m_title; }
    bool found() const { return m_found; }
    QString subtitle() const { return m_subtitle; }

    Q_INVOKABLE void reload();

signals:
    void changed();

private:
    QPointer<FamilyHomeScreens> m_services;
    QString m_uid;
    QString m_title;
    QString m_subtitle;
    bool m_found = false;
};
