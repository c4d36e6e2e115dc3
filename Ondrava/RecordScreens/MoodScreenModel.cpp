/*
 * Keeps an unsaved mood form, turns stored entries into a daily trend with a summary, and lists
 * the newest ones as a diary. loadRecords rebuilds trend, summary and diary together, while the
 * form changes only through its setters and a successful save. A saved low score also opens the
 * chat with a prepared message. Deletion takes two steps that share m_selected: select marks an
 * entry, then deleteSelected or cancelDelete ends the choice; 0 means nothing is selected.
 */
#include "MoodScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "MoodRecord.h"
#include "Navigator.h"
#include "RecordLabels.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <algorithm>

namespace {

// The full stop between the mood and the note: in English it needs a space after it, which a
// sentence's last full stop elsewhere must not get.
const char *const kBeforeNoteContext = "MoodScreenModel";
const char *const kBeforeNote = QT_TRANSLATE_NOOP("MoodScreenModel", "。");

} // namespace

MoodScreenModel::MoodScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent)
{
    watch({MoodRecord::staticSchema().typeName});
    setPageRows(diaryPage);
    reload();
}

void MoodScreenModel::setScore(int score)
{
    if (m_score != score) {
        m_score = score;
        emit formChanged();
    }
}

void MoodScreenModel::setNote(const QString &note)
{
    if (m_note != note) {
        m_note = note;
        emit formChanged();
    }
}

QString MoodScreenModel::scoreCaption() const
{
    // Score 0 means nothing is chosen yet, so the ends of the scale are explained instead of a
    // label.
    return m_score == 0 ? recordText("1 很低落 · 5 很好") : localizedText(moodLabel(m_score));
}

void MoodScreenModel::setRange(int range)
{
    // Other values are ignored without a signal; loadRecords relies on a positive range for the
    // size of its lists.
    if (range != 7 && range != 14 && range != 30)
        return;
    if (m_range != range) {
        m_range = range;
        emit rangeChanged();
        reload();
    }
}

void MoodScreenModel::loadRecords()
{
    m_series.clear();
    QVariantList diary;
    if (!m_deps.store) {
        m_diary.setRows(diary);
        emit recordsChanged();
        return;
    }
    const Day day = today();
    const qint64 last = day.dayNumber();
    // Both ends count: with a range of 7 and today as day 100, first is 94 and days 94 to 100 take
    // indexes 0 to 6.
    const qint64 first = last - (m_range - 1);
    // The window is a range of day numbers; each day weighs the same whatever its entries.
    const auto window = m_deps.store->fetch<MoodRecord>(FetchDescriptor{
        MoodRecord::q(MoodRecord::f_date) >= first && MoodRecord::q(MoodRecord::f_date) <= last, {}, std::nullopt, 0});
    QList<double> sums(m_range, 0.0);
    QList<int> counts(m_range, 0);
    for (const auto &record : window) {
        // The bounds of the fetch keep this index inside both lists; widening the one means
        // resizing the other.
        const qint64 index = record->date() - first;
        sums[index] += record->score();
        ++counts[index];
    }
    int days = 0;
    double total = 0;
    for (int i = 0; i < m_range; ++i) {
        if (counts[i] == 0) {
            // A null holds the place of an empty day, so that a position in the series still tells
            // the day.
            m_series.append(QVariant::fromValue(nullptr));
            continue;
        }
        // A day with scores 1 and 3 averages 2; with another day holding a single 5 the summary
        // shows 3.5, not the 3.0 of all entries.
        const double average = sums[i] / counts[i];
        m_series.append(average);
        total += average;
        ++days;
    }
    m_summary = days == 0 ? recordText("还没有记录")
                          : localizedCount(QStringLiteral("记录 %n 天 · 平均 %1 / 5"), days).arg(QString::number(total / days, 'f', 1));

    const QString language = currentLanguage();
    // One row more than shown is fetched to learn whether others follow: for 12 rows, a 13th
    // result sets the flag and is dropped. At the limit of 60 no extra row is asked for, so the
    // diary ends there.
    const int shown = std::min(shownRows(), diaryLimit);
    const auto latest = m_deps.store->fetch<MoodRecord>(FetchDescriptor{
        std::nullopt, {MoodRecord::q(MoodRecord::f_date).descending(), MoodRecord::q(MoodRecord::f_id).descending()},
        shown < diaryLimit ? shown + 1 : shown, 0});
    setHasMore(latest.size() > shown);
    for (const auto &record : latest.first(std::min<qsizetype>(latest.size(), shown))) {
        const QString label = localizedText(moodLabel(record->score()));
        const Day recordDay = Day::fromDayNumber(record->date());
        diary.append(QVariantMap{
            {QStringLiteral("id"), record->id()},
            {QStringLiteral("title"), record->note().isEmpty() ? label : record->note().left(500)},
            {QStringLiteral("subtitle"), monthDayText(recordDay.month, recordDay.day, language)},
            {QStringLiteral("trailing"), QStringLiteral("%1 · %2").arg(record->score()).arg(label)},
        });
    }
    m_diary.setRows(diary);
    emit recordsChanged();
}

void MoodScreenModel::save()
{
    if (m_score < 1 || m_score > 5 || !m_deps.store)
        return;
    // One reading of the clock gives the day, the timestamp and the uid, so they cannot disagree
    // around midnight.
    const QDateTime time = now();
    auto record = std::make_shared<MoodRecord>(nextRecordNumber<MoodRecord>(), m_score, m_note, Day::fromLocal(time), time);
    record->setUid(newUid(quint64(time.toMSecsSinceEpoch())));
    m_deps.store->context().insert(record);
    // The qualified name is needed: this class's own save() hides the inherited one, and a plain
    // call would recurse.
    if (!RecordScreenModel::save()) {
        // Keep the form so that nothing typed is lost; the record goes back out of the context.
        m_deps.store->context().remove(record);
        return;
    }
    toast(recordText("记下了"));
    // This must run before the form is cleared, since the message is built from the score and the
    // note.
    if (m_score <= 2)
        handToChat(recordText("我今天心情") + localizedText(moodLabel(m_score))
                   + localizedText(QString::fromUtf8(kBeforeNote), kBeforeNoteContext) + m_note
                   + recordText(" 想和你聊聊。"));
    m_score = 0;
    m_note.clear();
    emit formChanged();
}

void MoodScreenModel::talk()
{
    handToChat(recordText("我想聊聊最近的心情。") + m_note);
}

void MoodScreenModel::askForReading()
{
    handToChat(recordText("看看我最近 30 天的心情记录，帮我找找情绪起伏和生活事件的关系，给我一些温和的建议。"));
}

void MoodScreenModel::handToChat(const QString &text)
{
    if (m_deps.navigator)
        m_deps.navigator->openChat(text);
}

void MoodScreenModel::select(qint64 id)
{
    const auto record = m_deps.store ? m_deps.store->first<MoodRecord>(MoodRecord::q(MoodRecord::f_id) == id) : nullptr;
    // An id that finds no entry clears the selection, so no confirmation is shown for it.
    m_selected = record ? id : 0;
    m_selectedTitle = record ? record->note().left(200) : QString();
    emit selectionChanged();
}

void MoodScreenModel::cancelDelete()
{
    m_selected = 0;
    m_selectedTitle.clear();
    emit selectionChanged();
}

void MoodScreenModel::deleteSelected()
{
    if (m_selected != 0 && m_deps.store) {
        // The entry is looked up again, as it may have gone since it was selected.
        if (const auto record = m_deps.store->first<MoodRecord>(MoodRecord::q(MoodRecord::f_id) == m_selected)) {
            m_deps.store->context().remove(record);
            RecordScreenModel::save();
        }
    }
    cancelDelete();
}
