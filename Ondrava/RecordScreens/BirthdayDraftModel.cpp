/*
 * Exposes a BirthdayDraft to QML as single properties. Each setter edits a copy of the draft and
 * passes it to setDraft(), which stores it and emits the one changed signal that all the
 * properties share.
 */
#include "BirthdayDraftModel.h"

#include "DayValue.h"
#include "Region.h"

#include <QVariantMap>

namespace {

QVariant optionalInt(const std::optional<int> &value)
{
    return value ? QVariant(*value) : QVariant();
}

std::optional<int> intFrom(const QVariant &value)
{
    // A missing value and one that does not convert to int both give none, so the setters below
    // clear the field in either case.
    if (!value.isValid() || value.isNull())
        return std::nullopt;
    bool ok = false;
    const int number = value.toInt(&ok);
    return ok ? std::optional<int>(number) : std::nullopt;
}

} // namespace

void BirthdayDraftModel::setDraft(const BirthdayDraft &draft)
{
    // An equal draft emits nothing, so a binding that writes back what it has just read stops
    // here.
    if (m_draft == draft)
        return;
    m_draft = draft;
    emit changed();
}

void BirthdayDraftModel::setLunar(bool lunar)
{
    BirthdayDraft draft = m_draft;
    // The switch may rewrite the date, the lunar fields and knowYear together; working on a copy
    // announces them all with one signal.
    draft.setLunar(lunar);
    setDraft(draft);
}

QVariant BirthdayDraftModel::birthDate() const
{
    return DayValue::of(m_draft.date);
}

void BirthdayDraftModel::setBirthDate(const QVariant &date)
{
    BirthdayDraft draft = m_draft;
    // Null clears the date, but a value that cannot be read as a day leaves the draft untouched.
    if (!date.isValid() || date.isNull()) {
        draft.date.reset();
    } else {
        const auto day = DayValue::from(date);
        if (!day)
            return;
        draft.date = day;
    }
    setDraft(draft);
}

void BirthdayDraftModel::setKnowYear(bool know)
{
    BirthdayDraft draft = m_draft;
    // Only the flag changes: the solar date keeps its year, and parts() decides by the flag
    // whether to give it out. For a lunar birthday parts() goes by the typed year instead.
    draft.knowYear = know;
    setDraft(draft);
}

QVariant BirthdayDraftModel::lunarMonth() const
{
    return optionalInt(m_draft.lunarMonth);
}

void BirthdayDraftModel::setLunarMonth(const QVariant &month)
{
    BirthdayDraft draft = m_draft;
    draft.lunarMonth = intFrom(month);
    setDraft(draft);
}

QVariant BirthdayDraftModel::lunarDay() const
{
    return optionalInt(m_draft.lunarDay);
}

void BirthdayDraftModel::setLunarDay(const QVariant &day)
{
    BirthdayDraft draft = m_draft;
    draft.lunarDay = intFrom(day);
    setDraft(draft);
}

void BirthdayDraftModel::setLunarYear(const QString &year)
{
    BirthdayDraft draft = m_draft;
    draft.lunarYear = year;
    setDraft(draft);
}

QVariant BirthdayDraftModel::lunarBirthYear() const
{
    // Derived from the text on each read: " 1990" gives 1990, "19a" gives none.
    return optionalInt(m_draft.lunarBirthYear());
}

QVariant BirthdayDraftModel::yearOnly() const
{
    return optionalInt(m_draft.yearOnly);
}

bool BirthdayDraftModel::showLunarSwitch() const
{
    // Outside China the switch therefore disappears once a lunar birthday is turned solar.
    return m_region.current() == Region::cn || m_draft.lunar;
}
