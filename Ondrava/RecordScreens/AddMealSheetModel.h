#pragma once

#include "Clock.h"
#include "OneShotQuestions.h"
#include "FormSheet.h"
#include "Toasts.h"

#include <QDateTime>
#include <QString>
#include <QVariantList>
#include <QtQml/qqmlregistration.h>

#include <functional>
#include <optional>

class Meal;

// The "记一餐" sheet: what was eaten, the meal type, a photo and the calories, typed or
// estimated by the assistant. It makes the record; the diet screen stores it.
class AddMealSheetModel : public FormSheet
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the diet screen")
    Q_PROPERTY(QString desc READ desc WRITE setDesc NOTIFY changed)
    Q_PROPERTY(QString cal READ cal WRITE setCal NOTIFY changed)
    Q_PROPERTY(QString type READ type WRITE setType NOTIFY changed)
    Q_PROPERTY(QString image READ imageName NOTIFY changed)
    Q_PROPERTY(QString advice READ advice NOTIFY changed)
    Q_PROPERTY(bool busy READ busy NOTIFY changed)
    Q_PROPERTY(bool pick MEMBER m_pick NOTIFY changed)
    Q_PROPERTY(bool offersEstimate READ offersEstimate NOTIFY changed)
    Q_PROPERTY(bool canEstimate READ canEstimate NOTIFY changed)
    Q_PROPERTY(QVariantList typeOptions READ typeOptions CONSTANT)

public:
    explicit AddMealSheetModel(QObject *parent = nullptr);

    static QString defaultMealType(const QDateTime &now);
    // The calories as typed: a whole number of the whole text, within 32 bits.
    static std::optional<int> readCalories(const QString &text);

    // A fresh sheet for the moment `now`.
    void reset(const QDateTime &now);

    QString desc() const { return m_desc; }
    void setDesc(const QString &desc) { assign(m_desc, desc); }
    QString cal() const { return m_cal; }
    void setCal(const QString &cal) { assign(m_cal, cal); }
    QString type() const { return m_type; }
    void setType(const QString &type);
    QString imageName() const { return m_image.value_or(QString()); }
    QString advice() const { return m_advice; }
    bool busy() const { return m_busy; }
    bool canSave() const override { return readCalories(m_cal).has_value() && !m_busy; }
    bool offersEstimate() const;
    bool canEstimate() const { return !m_busy && (!m_desc.isEmpty() || m_image); }
    QVariantList typeOptions() const;

    Q_INVOKABLE void startEstimate();
    // The name the image chooser stored, or empty when it stored nothing.
    Q_INVOKABLE void photoPicked(const QString &name);
    Q_INVOKABLE void save();

    // The record the sheet describes, not yet inserted.
    std::shared_ptr<Meal> makeRecord(const QDateTime &now) const;

    // Set by the diet screen.
    OneShotQuestions *questions = nullptr;
    std::function<bool()> hasApiKey;
    std::function<bool()> aiConsent;
    std::function<std::optional<bool>()> visionSupported;
    std::function<void(bool)> setVisionSupported;
    Toasts *toasts = &Toasts::none();
    std::function<void(std::shared_ptr<Meal>)> onSave;
    const Clock *clock = &Clock::system();

private:
    QCoro::Task<void> estimate();

    QString m_desc;
    QString m_cal;
    QString m_type;
    std::optional<QString> m_image;
    QString m_advice;
    bool m_busy = false;
    bool m_pick = false;
};
