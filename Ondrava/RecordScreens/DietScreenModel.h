#pragma once

#include "AddMealSheetModel.h"
#include "CalorieTargetSheetModel.h"
#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

#include <QHash>
#include <QVariantList>

#include <memory>

class HealthRecord;

// Today's kilocalories against the daily target, today's meals and the seven days before.
class DietScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString totalText READ totalText NOTIFY changed)
    Q_PROPERTY(QString remainingText READ remainingText NOTIFY changed)
    Q_PROPERTY(QString remainingLabel READ remainingLabel NOTIFY changed)
    Q_PROPERTY(double fraction READ fraction NOTIFY changed)
    Q_PROPERTY(bool over READ over NOTIFY changed)
    // Role "row": {id, title, subtitle, trailing} per meal of today, keyed by id, so a saved
    // meal changes its own row and the others keep theirs.
    Q_PROPERTY(KeyedRowsModel *todayMealModel READ todayMealModel CONSTANT)
    // Role "row": {title, subtitle, trailing} per day before, keyed by its day text.
    Q_PROPERTY(KeyedRowsModel *recentDayModel READ recentDayModel CONSTANT)
    Q_PROPERTY(QString emptyText READ emptyText CONSTANT)
    Q_PROPERTY(bool adding READ adding WRITE setAdding NOTIFY presentationChanged)
    Q_PROPERTY(bool editingTarget READ editingTarget WRITE setEditingTarget NOTIFY presentationChanged)
    Q_PROPERTY(AddMealSheetModel *addSheet READ addSheet CONSTANT)
    Q_PROPERTY(CalorieTargetSheetModel *targetSheet READ targetSheet CONSTANT)

public:
    explicit DietScreenModel(RecordDeps deps, QObject *parent = nullptr);

    // The estimate from height, latest weight, birth year and sex; 2000 when something is
    // missing; none when the numbers give no whole target (a height of 1e308).
    static std::optional<qint64> autoTarget(const QHash<QString, QString> &profile,
                                            const QList<std::shared_ptr<HealthRecord>> &newestFirst, const Day &today);
    // A whole number of the whole text (sign, ASCII digits, 64 bits); none otherwise.
    static std::optional<qint64> wholeNumber(const QString &text);

    qint64 total() const { return m_total; }
    std::optional<qint64> target() const { return m_target; }
    QString totalText() const;
    QString remainingText() const;
    QString remainingLabel() const;
    double fraction() const;
    bool over() const { return m_target && m_total > *m_target; }
    QVariantList todayMeals() const { return m_todayMeals.rows(); }
    QVariantList recentDays() const { return m_recentDays.rows(); }
    KeyedRowsModel *todayMealModel() { return &m_todayMeals; }
    KeyedRowsModel *recentDayModel() { return &m_recentDays; }
    QString emptyText() const;
    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    bool editingTarget() const { return m_editingTarget; }
    void setEditingTarget(bool editing);
    AddMealSheetModel *addSheet() { return &m_add; }
    CalorieTargetSheetModel *targetSheet() { return &m_targetSheet; }

    Q_INVOKABLE void deleteMeal(qint64 id);
    Q_INVOKABLE void askAdvice();

signals:
    void changed();
    void presentationChanged();

protected:
    void loadRecords() override;

private:
    void storeTarget(const QString &value);

    qint64 m_total = 0;
    std::optional<qint64> m_target;
    std::optional<qint64> m_auto;
    QString m_storedTarget;
    KeyedRowsModel m_todayMeals{QStringLiteral("id")};
    KeyedRowsModel m_recentDays{QStringLiteral("title")};
    bool m_adding = false;
    bool m_editingTarget = false;
    AddMealSheetModel m_add;
    CalorieTargetSheetModel m_targetSheet;
};
