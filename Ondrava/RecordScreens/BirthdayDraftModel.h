#pragma once

#include "BirthdayDraft.h"
#include "Region.h"

#include <QObject>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

// A birthday draft as the birthday editor binds it: the solar date as a DayValue or
// null, the lunar month and day, the lunar year as typed.
class BirthdayDraftModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the screen that edits a birthday")
    Q_PROPERTY(bool lunar READ lunar WRITE setLunar NOTIFY changed)
    Q_PROPERTY(QVariant birthDate READ birthDate WRITE setBirthDate NOTIFY changed)
    Q_PROPERTY(bool knowYear READ knowYear WRITE setKnowYear NOTIFY changed)
    Q_PROPERTY(QVariant lunarMonth READ lunarMonth WRITE setLunarMonth NOTIFY changed)
    Q_PROPERTY(QVariant lunarDay READ lunarDay WRITE setLunarDay NOTIFY changed)
    Q_PROPERTY(QString lunarYear READ lunarYear WRITE setLunarYear NOTIFY changed)
    // The lunar year typed as a number, or null.
    Q_PROPERTY(QVariant lunarBirthYear READ lunarBirthYear NOTIFY changed)
    Q_PROPERTY(QVariant yearOnly READ yearOnly NOTIFY changed)
    Q_PROPERTY(bool showLunarSwitch READ showLunarSwitch NOTIFY changed)
public:
    // `region`: the lunar switch shows in China, and wherever a birthday is lunar already.
    explicit BirthdayDraftModel(const RegionSource &region, QObject *parent = nullptr)
        : QObject(parent), m_region(region)
    {
    }

    const BirthdayDraft &draft() const { return m_draft; }
    void setDraft(const BirthdayDraft &draft);

    bool lunar() const { return m_draft.lunar; }
    void setLunar(bool lunar);
    QVariant birthDate() const;
    void setBirthDate(const QVariant &date);
    bool knowYear() const { return m_draft.knowYear; }
    void setKnowYear(bool know);
    QVariant lunarMonth() const;
    void setLunarMonth(const QVariant &month);
    QVariant lunarDay() const;
    void setLunarDay(const QVariant &day);
    QString lunarYear() const { return m_draft.lunarYear; }
    void setLunarYear(const QString &year);
    QVariant lunarBirthYear() const;
    QVariant yearOnly() const;
    // The lunar switch shows in the Chinese region, or while the birthday is lunar.
    bool showLunarSwitch() const;

signals:
    void changed();

private:
    const RegionSource &m_region;
    BirthdayDraft m_draft;
};
