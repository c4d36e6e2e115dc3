#pragma once

#include "KeyedRowsModel.h"
#include "RecordScreenModel.h"

#include <QVariantList>

// Today's mood check-in, the trend of the daily average over 7, 14 or 30 days and the diary.
class MoodScreenModel : public RecordScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by the window")
    Q_PROPERTY(int score READ score WRITE setScore NOTIFY formChanged)
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY formChanged)
    Q_PROPERTY(QString scoreCaption READ scoreCaption NOTIFY formChanged)
    Q_PROPERTY(int range READ range WRITE setRange NOTIFY rangeChanged)
    // One average per day of the window, oldest first; null for days without an entry.
    Q_PROPERTY(QVariantList series READ series NOTIFY recordsChanged)
    Q_PROPERTY(QString summary READ summary NOTIFY recordsChanged)
    // Role "row": {id, title, subtitle, trailing} of the newest entries, keyed by id: a page at
    // first, more as the view nears the end, up to the newest 60.
    Q_PROPERTY(KeyedRowsModel *diaryModel READ diaryModel CONSTANT)
    Q_PROPERTY(bool confirming READ confirming NOTIFY selectionChanged)
    Q_PROPERTY(QString selectedTitle READ selectedTitle NOTIFY selectionChanged)

public:
    static constexpr int diaryLimit = 60;
    // The diary starts below the check-in and the trend: a few rows are in sight at first.
    static constexpr int diaryPage = 12;

    explicit MoodScreenModel(RecordDeps deps, QObject *parent = nullptr);

    int score() const { return m_score; }
    void setScore(int score);
    QString note() const { return m_note; }
    void setNote(const QString &note);
    QString scoreCaption() const;
    int range() const { return m_range; }
    void setRange(int range);
    QVariantList series() const { return m_series; }
    QString summary() const { return m_summary; }
    QVariantList diary() const { return m_diary.rows(); }
    KeyedRowsModel *diaryModel() { return &m_diary; }
    bool confirming() const { return m_selected != 0; }
    QString selectedTitle() const { return m_selectedTitle; }

    // "记下"
    Q_INVOKABLE void save();
    // "和岚朵聊聊"
    Q_INVOKABLE void talk();
    // "帮我看看最近的情绪"
    Q_INVOKABLE void askForReading();
    Q_INVOKABLE void select(qint64 id);
    Q_INVOKABLE void cancelDelete();
    Q_INVOKABLE void deleteSelected();

signals:
    void formChanged();
    void rangeChanged();
    void recordsChanged();
    void selectionChanged();

protected:
    void loadRecords() override;

private:
    void handToChat(const QString &text);

    int m_score = 0;
    QString m_note;
    int m_range = 14;
    QVariantList m_series;
    QString m_summary;
    KeyedRowsModel m_diary{QStringLiteral("id")};
    qint64 m_selected = 0;
    QString m_selectedTitle;
};
