/*
 * Compares the calories eaten today with a daily target and lists today's meals and those of the
 * seven days before. loadRecords() recomputes the totals, targets and rows from the store and then
 * emits changed; the text and fraction getters only format those results. The two sheets are
 * members that reach the store through callbacks set in the constructor. Each callback changes the
 * store, calls save(), and closes its sheet only on success, so a failure keeps what was typed.
 */
#include "DietScreenModel.h"

#include "AppLanguage.h"
#include "ServiceSettings.h"
#include "DataStore.h"
#include "DataToolsSupport.h"
#include "HealthRecord.h"
#include "LocalImage.h"
#include "Meal.h"
#include "Navigator.h"
#include "ProfileEntry.h"
#include "RecordLabels.h"

#include <QRegularExpression>
#include <QVariantMap>

#include <cmath>
#include <limits>
#include <map>

namespace {

qint64 saturatingAdd(qint64 a, qint64 b)
{
    qint64 out = 0;
    // An addition overflows only when both numbers have the same sign, so the sign of b tells
    // which limit was passed.
    if (__builtin_add_overflow(a, b, &out))
        return b > 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

qint64 saturatingSub(qint64 a, qint64 b)
{
    qint64 out = 0;
    // Subtracting a negative number can only overflow upwards, hence the test is the reverse of
    // the one for addition.
    if (__builtin_sub_overflow(a, b, &out))
        return b < 0 ? std::numeric_limits<qint64>::max() : std::numeric_limits<qint64>::min();
    return out;
}

QString kcal(qint64 value)
{
    return QString::number(value) + QStringLiteral(" kcal");
}

} // namespace

DietScreenModel::DietScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent)
{
    // These are the record types that loadRecords() reads: meals, the profile and the weights.
    watch({Meal::staticSchema().typeName, ProfileEntry::staticSchema().typeName,
           HealthRecord::staticSchema().typeName});
    m_add.questions = m_deps.questions;
    m_add.hasApiKey = m_deps.hasApiKey;
    m_add.aiConsent = m_deps.aiConsent;
    ServiceSettings *settings = m_deps.settings;
    // Without settings both functions stay empty, and the sheet then treats image support as
    // unknown and still sends the photo.
    if (settings) {
        m_add.visionSupported = [settings] { return settings->visionSupported(); };
        m_add.setVisionSupported = [settings](bool value) { settings->setVisionSupported(value); };
    }
    m_add.toasts = m_deps.toasts;
    m_add.clock = m_deps.clock;
    m_add.onSave = [this](std::shared_ptr<Meal> meal) {
        if (!m_deps.store)
            return;
        m_deps.store->context().insert(meal);
        if (!save()) {
            // The sheet stays open with what was typed; the record is taken back.
            m_deps.store->context().remove(meal);
            return;
        }
        setAdding(false);
    };
    m_targetSheet.onStore = [this](const QString &value) { storeTarget(value); };
    reload();
}

std::optional<qint64> DietScreenModel::wholeNumber(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    // A 64-bit number needs at most 20 characters with its sign, so 25 leaves room for a few
    // leading zeros; a value too large is caught by ok.
    if (text.size() > 25 || !pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    return ok ? std::optional<qint64>(value) : std::nullopt;
}

std::optional<qint64> DietScreenModel::autoTarget(const QHash<QString, QString> &profile,
                                                  const QList<std::shared_ptr<HealthRecord>> &newestFirst,
                                                  const Day &today)
{
    constexpr qint64 fallback = 2000;
    if (profile.isEmpty())
        return fallback;
    bool ok = false;
    const QString heightText = profile.value(QStringLiteral("height_cm"));
    const double height = heightText.toDouble(&ok);
    if (!profile.contains(QStringLiteral("height_cm")) || !ok || heightText.trimmed() != heightText)
        return fallback;
    std::optional<double> weight;
    // The list must come newest first: the first weight found is used, and records of other kinds
    // are passed over.
    for (const auto &record : newestFirst) {
        if (record->kind() == QLatin1String("weight")) {
            weight = record->value();
            break;
        }
    }
    if (!weight)
        return fallback;
    const auto birthYear = wholeNumber(profile.value(QStringLiteral("birth_year")));
    if (!birthYear || !profile.contains(QStringLiteral("sex")))
        return fallback;
    const bool male = profile.value(QStringLiteral("sex")).contains(QStringLiteral("男"));
    // The age is a plain difference of years, so it can be one too high before this year's
    // birthday.
    const double age = double(today.year) - double(*birthYear);
    // The Mifflin-St Jeor formula for resting energy, in kg, cm and years. A man of 70 kg, 175 cm
    // and 30 years gives 700 + 1093.75 - 150 + 5 = 1648.75, and times 1.375 the target is 2267.
    // Any sex text without 男 takes -161, which gives 2039 for the same numbers.
    const double resting = 10 * *weight + 6.25 * height - 5 * age + (male ? 5 : -161);
    const double target = std::round(resting * 1.375);
    // One checked conversion: no whole number for what is not finite or beyond 64 bits.
    if (!std::isfinite(target) || target <= -9.2e18 || target >= 9.2e18)
        return std::nullopt;
    return qint64(target);
}

void DietScreenModel::loadRecords()
{
    // Cleared first, so that without a store the screen shows zero and no target instead of old
    // values.
    m_total = 0;
    m_target.reset();
    m_auto.reset();
    m_storedTarget.clear();
    if (!m_deps.store) {
        m_todayMeals.setRows({});
        m_recentDays.setRows({});
        emit changed();
        return;
    }
    const Day day = today();
    const qint64 todayNumber = day.dayNumber();
    const QHash<QString, QString> profile = m_deps.store->profileValues();
    const auto weights = m_deps.store->fetch<HealthRecord>(
        FetchDescriptor{HealthRecord::q(HealthRecord::f_kind) == QStringLiteral("weight"),
                        {HealthRecord::q(HealthRecord::f_at).descending()}, 1, 0});
    m_auto = autoTarget(profile, weights, day);
    m_storedTarget = profile.value(QStringLiteral("calorie_target"));
    // The user's own target wins when it reads as a whole number; an empty or unreadable one falls
    // back to the estimate. m_auto is kept apart because the target sheet shows it as placeholder
    // even when a stored target is in use.
    if (const auto stored = wholeNumber(m_storedTarget))
        m_target = stored;
    else
        m_target = m_auto;

    // Today and the seven days before, newest first; later days appear nowhere.
    const auto meals = m_deps.store->fetch<Meal>(FetchDescriptor{
        Meal::q(Meal::f_date) >= todayNumber - 7 && Meal::q(Meal::f_date) <= todayNumber,
        {Meal::q(Meal::f_at).descending()}, std::nullopt, 0});
    struct DaySum
    {
        QStringList descs;
        qint64 sum = 0;
    };
    // std::greater sorts the day numbers downwards, so the loop that builds the rows meets the
    // newest day first.
    std::map<qint64, DaySum, std::greater<>> recent;
    QVariantList todayMeals;
    for (const auto &meal : meals) {
        // Today is decided by the meal's stored day number, not by its time.
        if (meal->date() == todayNumber) {
            m_total = saturatingAdd(m_total, meal->calories());
            todayMeals.append(QVariantMap{
                {QStringLiteral("id"), meal->id()},
                {QStringLiteral("title"), meal->desc().left(200)},
                {QStringLiteral("subtitle"), localizedText(mealTypeLabel(meal->mealType()))},
                {QStringLiteral("trailing"), kcal(meal->calories())},
            });
        } else {
            // The first meal of a day creates its entry with a sum of 0. Descriptions keep the
            // order of the fetch, latest meal first.
            DaySum &entry = recent[meal->date()];
            entry.descs << meal->desc().left(100);
            entry.sum = saturatingAdd(entry.sum, meal->calories());
        }
    }
    const QString language = currentLanguage();
    QVariantList recentDays;
    for (const auto &[number, entry] : recent) {
        const Day mealDay = Day::fromDayNumber(number);
        // The title is also the row key. It is made from month and day without a year, which is
        // enough because seven days in a row never repeat a date.
        recentDays.append(QVariantMap{
            {QStringLiteral("title"), monthDayText(mealDay.month, mealDay.day, language)},
            {QStringLiteral("subtitle"), entry.descs.join(QStringLiteral("、")).left(300)},
            {QStringLiteral("trailing"), kcal(entry.sum)},
        });
    }
    m_todayMeals.setRows(todayMeals);
    m_recentDays.setRows(recentDays);
    emit changed();
}

QString DietScreenModel::totalText() const
{
    return QString::number(m_total);
}

QString DietScreenModel::remainingText() const
{
    if (!m_target)
        return QStringLiteral("—");
    // Never negative: a target of 2000 with 2300 eaten shows 0, and over() reports the excess.
    return QString::number(std::max<qint64>(saturatingSub(*m_target, m_total), 0));
}

QString DietScreenModel::remainingLabel() const
{
    return recordText("还可摄入 · 目标 %1").arg(m_target ? QString::number(*m_target) : QStringLiteral("—"));
}

double DietScreenModel::fraction() const
{
    // A target of zero or less cannot be divided by: the share is full as soon as anything is
    // eaten, otherwise empty. With no target at all the same rule applies.
    if (!m_target || *m_target <= 0)
        return m_total > 0 ? 1.0 : 0.0;
    // 1500 of 2000 gives 0.75; 2300 of 2000 is held at 1.
    return std::clamp(double(m_total) / double(*m_target), 0.0, 1.0);
}

QString DietScreenModel::emptyText() const
{
    return recordText("%1，我来估算热量。").arg(recordText("选一张照片"));
}

void DietScreenModel::setAdding(bool adding)
{
    // Setting the same value again does nothing, so a repeated true does not wipe what was typed.
    if (adding == m_adding)
        return;
    // The sheet is cleared on opening, not on closing, and its meal type follows the time at that
    // moment.
    if (adding)
        m_add.reset(now());
    m_adding = adding;
    emit presentationChanged();
}

void DietScreenModel::setEditingTarget(bool editing)
{
    if (editing == m_editingTarget)
        return;
    // The field starts with the stored text, even one that is not a number, and the estimate or a
    // dash stands behind it as placeholder.
    if (editing)
        m_targetSheet.reset(m_storedTarget, m_auto ? QString::number(*m_auto) : QStringLiteral("—"));
    m_editingTarget = editing;
    emit presentationChanged();
}

void DietScreenModel::storeTarget(const QString &value)
{
    if (!m_deps.store)
        return;
    // Both buttons of the target sheet lead here: saving passes the digits, restoring the estimate
    // passes an empty text.
    const auto entry = m_deps.store->setProfile(QStringLiteral("calorie_target"), value);
    if (!save()) {
        // The sheet stays with what was typed; the entry is as stored, so no later save of
        // anything else writes the target the user was told did not save.
        m_deps.store->context().rollback(entry);
        return;
    }
    setEditingTarget(false);
}

void DietScreenModel::deleteMeal(qint64 id)
{
    if (!m_deps.store)
        return;
    const auto meal = m_deps.store->first<Meal>(Meal::q(Meal::f_id) == id);
    // An id that no longer matches a meal is ignored.
    if (!meal)
        return;
    // Read before the removal, because the photo is dealt with only after the record is gone.
    const auto image = meal->imagePath();
    m_deps.store->context().remove(meal);
    // When the save fails, the photo file is left alone.
    if (!save())
        return;
    // After the deletion is stored, and only when no other record names the photo.
    if (image)
        DataToolsSupport::removeUnusedImages(*m_deps.store, LocalImage::directory(), {*image});
}

void DietScreenModel::askAdvice()
{
    // Without a navigator the request does nothing.
    if (m_deps.navigator)
        m_deps.navigator->openChat(
            recordText("看看我今天和最近几天的饮食，结合我的健康档案给点建议，顺便推荐一下下一餐吃什么。"));
}
