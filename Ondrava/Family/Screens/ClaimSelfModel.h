#pragma once

#include "FamilyScreenEngine.h"

#include <QObject>
#include <QPointer>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class FamilyScreens;

// The screen on which the user says which family person is themselves: the unclaimed
// family people, read once, and "我不在列表里"; nothing is claimed while a device of the
// user's own circle is too old for the family.
class ClaimSelfModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyScreens")
    // False until the people were read.
    Q_PROPERTY(bool loaded READ loaded NOTIFY changed)
    // {uid, title, subtitle (a string or undefined), tile}.
    Q_PROPERTY(QVariantList people READ people NOTIFY changed)
    Q_PROPERTY(int mine READ mine NOTIFY changed)
    Q_PROPERTY(QString mineText READ mineText NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    // {id, warning}: the devices that block a claim, with their warning.
    Q_PROPERTY(QVariantList outdated READ outdated NOTIFY changed)

public:
    explicit ClaimSelfModel(FamilyScreens *services, QObject *parent = nullptr);

    bool loaded() const { return m_people.has_value(); }
    QVariantList people() const;
    int mine() const { return m_mine; }
    QString mineText() const;
    bool busy() const { return m_busy; }
    QVariantList outdated() const;

    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared() { m_shown = false; }
    // A person's uid, or undefined for "我不在列表里".
    Q_INVOKABLE void claim(const QVariant &personUid);

signals:
    void changed();
    void closeRequested();

private:
    QCoro::Task<void> run(std::optional<QString> personUid);

    QPointer<FamilyScreens> m_services;
    std::optional<QList<FamilyClaimPerson>> m_people;
    int m_mine = 0;
    bool m_busy = false;
    bool m_shown = false;
};
