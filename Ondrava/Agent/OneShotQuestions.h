#pragma once

#include "Clock.h"
#include "Day.h"
#include "JSON.h"
#include "LLMClient.h"
#include "Region.h"

#include <QCoro/QCoroTask>

#include <QList>
#include <QString>

#include <exception>
#include <memory>
#include <optional>

// One-shot model questions of the screens: a document in a photo, the calories of a meal,
// a goal broken into steps, and a JSON object for a prompt of the caller's own. Each sends one
// request without tools and reads the first JSON object of the reply.
class OneShotQuestions
{
public:
    struct Step
    {
        QString title;
        QString detail;
        std::optional<Day> due;
        bool operator==(const Step &) const = default;
    };

    struct Scan
    {
        std::optional<QString> type;
        std::optional<QString> name;
        std::optional<QString> number;
        std::optional<QString> holder;
        std::optional<QString> note;
        std::optional<Day> issuedAt;
        std::optional<Day> expiry;
        bool operator==(const Scan &) const = default;
    };

    struct MealEstimate
    {
        QString description;
        qint64 calories = 0; // kcal
        QString advice;
        bool operator==(const MealEstimate &) const = default;
    };

    // `vision` serves requests that carry a photo; `region` picks the document types a scan knows.
    // The clients read the current service settings when used; today is taken from `clock` when
    // asked.
    OneShotQuestions(std::shared_ptr<LLMClient> llm, std::shared_ptr<LLMClient> vision,
                     const RegionSource &region = RegionSource::system(), const Clock &clock = Clock::system());

    // Asks `client`, which the caller picks among the image-capable services.
    QCoro::Task<Scan> scan(QString image, std::shared_ptr<LLMClient> client) const;
    QCoro::Task<MealEstimate> estimateMeal(QString text, std::optional<QString> image) const;
    QCoro::Task<QList<Step>> planSteps(QString title, QString why, std::optional<Day> target, QString background) const;
    // Nothing, and no error, when the reply holds no object.
    QCoro::Task<std::optional<JSONObject>> askJSON(QString system, QString user) const;

private:
    std::shared_ptr<LLMClient> m_llm;
    std::shared_ptr<LLMClient> m_vision;
    const RegionSource *m_region;
    const Clock *m_clock;
};

size_t qHash(const OneShotQuestions::Step &step, size_t seed = 0) noexcept;

QString scanPrompt(Region region);
QString goalPrompt(const Day &today);
