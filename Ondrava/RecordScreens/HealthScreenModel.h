#pragma once

#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

#include <QSet>
#include <QVariantList>

// BMI and latest weight, the profile's health lines, one section per kind of measurement with
// its trend and newest records, and the sheet that adds a measurement.
class HealthScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(QString bmiValue READ bmiValue NOTIFY changed)
    Q_PROPERTY(QString bmiLabel READ bmiLabel NOTIFY changed)
    Q_PROPERTY(QString weightValue READ weightValue NOTIFY changed)
    // "过敏：花粉", … for the profile keys that are set.
    Q_PROPERTY(QStringList profileLines READ profileLines NOTIFY changed)
    Q_PROPERTY(bool empty READ empty NOTIFY changed)
    // {key, label, unit, value, day, chart: [numbers], rows: [{id, day, text}]}
    Q_PROPERTY(KeyedRowsModel *sectionModel READ sectionModel CONSTANT)
    Q_PROPERTY(bool canOpenProfile READ canOpenProfile CONSTANT)
    Q_PROPERTY(bool adding READ adding WRITE setAdding NOTIFY formChanged)
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY formChanged)
    Q_PROPERTY(QString v1 READ v1 WRITE setV1 NOTIFY formChanged)
    Q_PROPERTY(QString v2 READ v2 WRITE setV2 NOTIFY formChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY formChanged)
    Q_PROPERTY(QString valueLabel READ valueLabel NOTIFY formChanged)
    Q_PROPERTY(bool canSave READ canSave NOTIFY formChanged)
    // {value, label} per catalogue kind.
    Q_PROPERTY(QVariantList kinds READ kinds CONSTANT)

public:
    static constexpr int chartLimit = 20;
    static constexpr int rowLimit = 5;
    // The sections a window shows at first; more come as it scrolls.
    static constexpr int sectionsPerPage = 2;
    // Typed values are refused at or beyond this size.
    static constexpr double valueLimit = 1e7;

    explicit HealthScreenModel(RecordDeps deps, QObject *parent = nullptr);

    QString bmiValue() const { return m_bmiValue; }
    QString bmiLabel() const { return m_bmiLabel; }
    QString weightValue() const { return m_weightValue; }
    QStringList profileLines() const { return m_profileLines; }
    bool empty() const { return m_empty; }
    QVariantList sections() const { return m_sections.rows(); }
    KeyedRowsModel *sectionModel() { return &m_sections; }
    bool canOpenProfile() const;
    bool adding() const { return m_adding; }
    void setAdding(bool adding);
    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString v1() const { return m_v1; }
    void setV1(const QString &text);
    QString v2() const { return m_v2; }
    void setV2(const QString &text);
    QString note() const { return m_note; }
    void setNote(const QString &note);
    QString valueLabel() const;
    bool canSave() const;
    QVariantList kinds() const;

    static std::optional<double> bmi(std::optional<double> weight, const QString &heightText);
    static QString bmiCategory(double bmi);

    Q_INVOKABLE void save();
    Q_INVOKABLE void remove(qint64 id);
    Q_INVOKABLE void openProfile();
    Q_INVOKABLE void askForReview();

signals:
    void changed();
    void formChanged();

protected:
    void loadRecords() override;

private:
    // The kinds of the newest records, over the time index.
    QSet<QString> recentKinds();
    // Looks on a worker for kinds beyond `known` (measured only long ago): finding one reads
    // the whole table. What it finds is kept and shown.
    void lookForOlderKinds(const QSet<QString> &known);
    void build();

    QSet<QString> m_recentKinds;
    // Kinds found behind the newest records; kept for the model's life, so a reload shows them at once.
    QSet<QString> m_olderKinds;
    QString m_bmiValue;
    QString m_bmiLabel;
    QString m_weightValue;
    QStringList m_profileLines;
    bool m_empty = true;
    KeyedRowsModel m_sections{QStringLiteral("key")};
    bool m_adding = false;
    QString m_kind = QStringLiteral("weight");
    QString m_v1;
    QString m_v2;
    QString m_note;
};
