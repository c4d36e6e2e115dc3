#pragma once

#include <QDateTime>
#include <QStringList>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include "Clock.h"
#include "Day.h"
#include "FormSheet.h"

#include <functional>

class ExpenseRecord;

// The state of the "记一笔" sheet: spending or income, amount, category, note and day. It
// makes the record; the finance screen stores it.
class AddExpenseSheetModel : public FormSheet
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the finance screen")
    Q_PROPERTY(bool income READ income WRITE setIncome NOTIFY changed)
    Q_PROPERTY(QString amount READ amount WRITE setAmount NOTIFY changed)
    Q_PROPERTY(QString category READ category WRITE setCategory NOTIFY changed)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    // The date field's DayValue.
    Q_PROPERTY(QVariant date READ date WRITE setDate NOTIFY changed)
    // {value, label} per offered category.
    Q_PROPERTY(QVariantList categories READ categoryOptions CONSTANT)

public:
    static const QStringList &categoryKeys();

    explicit AddExpenseSheetModel(QObject *parent = nullptr);

    // A fresh sheet: "支出", empty amount, "餐饮", empty note, the given day.
    void reset(const Day &today);

    bool income() const { return m_income; }
    void setIncome(bool income) { assign(m_income, income); }
    QString amount() const { return m_amount; }
    void setAmount(const QString &amount) { assign(m_amount, amount); }
    QString category() const { return m_category; }
    void setCategory(const QString &category) { assign(m_category, category); }
    QString note() const { return m_note; }
    void setNote(const QString &note) { assign(m_note, note); }
    QVariant date() const;
    void setDate(const QVariant &date);
    bool canSave() const override;
    QVariantList categoryOptions() const;

    // The record the sheet describes, not yet inserted; null when the amount does not read.
    std::shared_ptr<ExpenseRecord> makeRecord(const QDateTime &now) const;

    // Set by the finance screen: stores the record.
    std::function<void(std::shared_ptr<ExpenseRecord>)> onSave;
    const Clock *clock = &Clock::system();
    Q_INVOKABLE void save();

private:
    bool m_income = false;
    QString m_amount;
    QString m_category;
    QString m_note;
    std::optional<Day> m_date;
};
