/*
 * Holds one meal while it is being entered, can fill it in from an AI estimate, and hands the
 * finished Meal to onSave. An estimate runs as a coroutine: the starting method sets m_busy and
 * emits changed, estimate() sends the description and photo, and the reply replaces the
 * description, calories and advice, or a toast shows the failure. While m_busy is set, canSave()
 * and canEstimate() are both false. Closing the sheet after a save is left to onSave.
 */
#include "AddMealSheetModel.h"

#include "AppLanguage.h"
#include "ImageEncoding.h"
#include "LLMError.h"
#include "LocalImage.h"
#include "Meal.h"
#include "RecordLabels.h"
#include "RecordNumbers.h"
#include "RecordScreenModel.h"
#include "Uid.h"

#include <QFile>
#include <QPointer>
#include <QRegularExpression>
#include <QVariantMap>

#include <limits>

namespace {

const QStringList &mealTypes()
{
    static const QStringList types{QStringLiteral("breakfast"), QStringLiteral("lunch"), QStringLiteral("dinner"),
                                   QStringLiteral("snack")};
    return types;
}

} // namespace

AddMealSheetModel::AddMealSheetModel(QObject *parent)
    : FormSheet(parent), m_type(QStringLiteral("snack"))
{
}

QString AddMealSheetModel::defaultMealType(const QDateTime &now)
{
    // Only the hour counts, so 9:59 is still breakfast. 15:00 to 16:59 and 21:00 to 4:59 lie in no
    // range and become snacks.
    const int hour = now.time().hour();
    if (hour >= 5 && hour <= 9)
        return QStringLiteral("breakfast");
    if (hour >= 10 && hour <= 14)
        return QStringLiteral("lunch");
    if (hour >= 17 && hour <= 20)
        return QStringLiteral("dinner");
    return QStringLiteral("snack");
}

std::optional<int> AddMealSheetModel::readCalories(const QString &text)
{
    static const QRegularExpression pattern(QStringLiteral("^[+-]?[0-9]+$"));
    // The pattern is needed because toLongLong alone accepts spaces around the number.
    if (text.size() > 20 || !pattern.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const qint64 value = text.toLongLong(&ok);
    // "3000000000" fits in qint64 but exceeds the int maximum of 2147483647, so it gives none
    // rather than a wrapped value.
    if (!ok || value < std::numeric_limits<int>::min() || value > std::numeric_limits<int>::max())
        return std::nullopt;
    return int(value);
}

void AddMealSheetModel::reset(const QDateTime &now)
{
    m_desc.clear();
    m_cal.clear();
    m_advice.clear();
    m_image.reset();
    m_busy = false;
    m_pick = false;
    m_type = defaultMealType(now);
    emit changed();
}

void AddMealSheetModel::setType(const QString &type)
{
    // An unknown type is ignored and the former one stays, so m_type is one of the four in
    // mealTypes().
    if (mealTypes().contains(type))
        assign(m_type, type);
}

bool AddMealSheetModel::offersEstimate() const
{
    // The functions are tested before they are called because calling an empty std::function
    // throws. questions is tested because estimate() dereferences it.
    return questions && hasApiKey && hasApiKey() && aiConsent && aiConsent();
}

QVariantList AddMealSheetModel::typeOptions() const
{
    QVariantList out;
    for (const QString &type : mealTypes())
        out.append(QVariantMap{{QStringLiteral("value"), type}, {QStringLiteral("label"), localizedText(mealTypeLabel(type))}});
    return out;
}

void AddMealSheetModel::startEstimate()
{
    if (!offersEstimate() || !canEstimate())
        return;
    // Set here because estimate() only clears the flag; changed goes out first so that the view
    // shows the busy state before the request starts.
    m_busy = true;
    emit changed();
    estimate();
}

void AddMealSheetModel::photoPicked(const QString &name)
{
    // An empty or invalid name also clears a photo chosen earlier.
    m_image = name.isEmpty() || !LocalImage::isValidName(name) ? std::nullopt : std::optional<QString>(name);
    emit changed();
    // Without an estimate on offer the photo still stays attached to the meal.
    if (!m_image || !offersEstimate())
        return;
    m_busy = true;
    emit changed();
    estimate();
}

QCoro::Task<void> AddMealSheetModel::estimate()
{
    // Becomes null if the sheet is destroyed while the request is pending; the check after the
    // await then ends the coroutine before the reply is written to the fields.
    QPointer<AddMealSheetModel> self(this);
    std::optional<QString> image;
    const std::optional<bool> vision = visionSupported ? visionSupported() : std::nullopt;
    // An unknown answer (nullopt) differs from false, so the photo is still sent; only a definite
    // false leaves it out.
    if (vision != false && m_image) {
        QFile file(LocalImage::path(*m_image));
        // If the file cannot be opened or gives no thumbnail, image stays empty and the estimate
        // goes on from the description alone.
        if (file.open(QIODevice::ReadOnly)) {
            const QByteArray data = thumbnailJPEG(file.readAll());
            if (!data.isEmpty())
                image = QStringLiteral("data:") + imageMimeType(data) + QStringLiteral(";base64,")
                    + QString::fromLatin1(data.toBase64());
        }
    }
    std::optional<OneShotQuestions::MealEstimate> result;
    QString failure;
    try {
        auto request = questions->estimateMeal(m_desc, image);
        result = co_await request;
    } catch (const LLMError &error) {
        if (error.kind == LLMError::Kind::unsupportedImage && setVisionSupported)
            setVisionSupported(false);
        failure = error.errorDescription();
    } catch (const std::exception &error) {
        failure = recordText("估算失败：%1").arg(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    // A reply with impossible calories is no estimate: the form keeps what it had.
    if (result && (result->calories < 0 || result->calories > std::numeric_limits<int>::max())) {
        failure = recordText("估算失败：%1").arg(recordText("热量超出合理范围"));
        // Dropping the result leads into the else branch below, which shows the failure text.
        result.reset();
    }
    if (result) {
        m_desc = result->description.left(200);
        m_cal = QString::number(result->calories);
        m_advice = result->advice.left(500);
    } else {
        toasts->show(failure);
    }
    m_busy = false;
    emit changed();
}

std::shared_ptr<Meal> AddMealSheetModel::makeRecord(const QDateTime &now) const
{
    // The fallback of 0 calories serves direct callers; save() gets here only after canSave()
    // found the number readable.
    auto meal = std::make_shared<Meal>(nextRecordNumber<Meal>(), m_desc.isEmpty() ? QStringLiteral("一餐") : m_desc,
                                       readCalories(m_cal).value_or(0), m_type, m_image, Day::fromLocal(now), now);
    meal->setUid(newUid(quint64(now.toMSecsSinceEpoch())));
    return meal;
}

void AddMealSheetModel::save()
{
    if (!canSave() || !onSave)
        return;
    onSave(makeRecord(clock->now()));
}
