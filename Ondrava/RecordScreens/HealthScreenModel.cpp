/*
 * Builds the health screen from measurements and profile entries, and saves or removes single
 * measurements. A load first finds out which kinds of measurement exist: those among the newest
 * records at once, rarer ones by a search that may finish later on a worker. build then turns the
 * known kinds into sections, and runs again if the worker brings something new. Its two inputs are
 * m_recentKinds, refilled by loadRecords, and m_olderKinds, which grows across loads. The fields
 * of the add form are separate from this and have their own signal.
 */
#include "HealthScreenModel.h"

#include "AppLanguage.h"
#include "DataStore.h"
#include "HealthKinds.h"
#include "HealthRecord.h"
#include "HealthTexts.h"
#include "Navigator.h"
#include "NumberReading.h"
#include "ProfileEntry.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <QFuture>
#include <QPointer>
#include <QSet>
#include <QVariantMap>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>

#include <algorithm>

namespace {

// Kinds with two values are joined by a slash, so 120 and 80 read "120/80".
QString valueText(const HealthRecord &record)
{
    QString text = healthNumberText(record.value());
    if (const auto second = record.value2())
        text += QLatin1Char('/') + healthNumberText(*second);
    return text;
}

QString unitText(const QString &key)
{
    const QString unit = HealthKinds::unit(key);
    return unit.isEmpty() ? unit : localizedText(unit);
}

} // namespace

HealthScreenModel::HealthScreenModel(RecordDeps deps, QObject *parent)
    : RecordScreenModel(std::move(deps), parent)
{
    watch({HealthRecord::staticSchema().typeName, ProfileEntry::staticSchema().typeName});
    setPageRows(sectionsPerPage);
    reload();
}

std::optional<double> HealthScreenModel::bmi(std::optional<double> weight, const QString &heightText)
{
    // The height is typed text in centimetres, so it may be absent or unreadable; then there is no
    // BMI.
    const auto height = readNumber(heightText, 1e4);
    if (!weight || !height || *weight <= 0 || *height <= 0)
        return std::nullopt;
    const double metres = *height / 100;
    // With 70 kg and 175 cm this is 70 / (1.75 * 1.75) = 22.86. A tiny height can push the result
    // to infinity, which the last line turns into no value.
    const double value = *weight / (metres * metres);
    return std::isfinite(value) ? std::optional<double>(value) : std::nullopt;
}

QString HealthScreenModel::bmiCategory(double bmi)
{
    // The upper bounds are exclusive: 18.5 is already in the second class and 24 in the third.
    if (bmi < 18.5)
        return recordText("偏瘦");
    if (bmi < 24)
        return recordText("正常");
    if (bmi < 28)
        return recordText("超重");
    return recordText("肥胖");
}

namespace {

// The kinds of records beyond `known`, one look at a time, so that the table is read through
// only by the last look, which finds none.
QSet<QString> kindsBeyond(ModelContext &context, QSet<QString> known)
{
    // Each look reads at most one record whose kind is not known yet, then adds that kind to the
    // exclusions. With one kind known and two others stored, it takes three looks: two that find a
    // kind and a last one that finds none.
    QSet<QString> found;
    for (;;) {
        const QVariantList listed(known.cbegin(), known.cend());
        std::optional<QString> other;
        std::optional<Predicate> unknown;
        // With nothing known yet there is nothing to exclude, and the query runs without a
        // condition.
        if (!listed.isEmpty())
            unknown = !HealthRecord::q(HealthRecord::f_kind).in(listed);
        context.visit<HealthRecord>({HealthRecord::f_kind}, FetchDescriptor{unknown, {}, 1, 0},
                                    [&other](const QVariantList &row) { other = row.at(0).toString(); });
        // A kind changed and not saved yet reads as its new value: seen already, it ends the look.
        if (!other || known.contains(*other))
            return found;
        known.insert(*other);
        found.insert(*other);
    }
}

} // namespace

// Expects a store: loadRecords checks for one before it calls this. A kind whose records all lie
// behind the newest 200 is left to lookForOlderKinds.
QSet<QString> HealthScreenModel::recentKinds()
{
    QSet<QString> recent;
    m_deps.store->context().visit<HealthRecord>(
        {HealthRecord::f_kind}, FetchDescriptor{std::nullopt, {HealthRecord::q(HealthRecord::f_at).descending()}, 200, 0},
        [&recent](const QVariantList &row) { recent.insert(row.at(0).toString()); });
    return recent;
}

void HealthScreenModel::lookForOlderKinds(const QSet<QString> &known)
{
    // Changes held back from saving are read here, as they stand: a worker's reader would
    // need them saved first.
    if (m_deps.store->context().hasChanges()) {
        m_olderKinds.unite(kindsBeyond(m_deps.store->context(), known));
        return;
    }
    // The set is captured by value because the worker runs on its own, and it reads through the
    // store handed to it, not through m_deps.store.
    QFuture<QSet<QString>> looking =
        m_deps.store->readOffThread([known](DataStore &reader) { return kindsBeyond(reader.context(), known); });
    // A result that is already there is merged at once; the caller's own build() then shows it, so
    // no extra build is needed.
    if (looking.isFinished()) {
        m_olderKinds.unite(looking.result());
        return;
    }
    // The lambda captures nothing and takes its state as parameters. Parameters are copied into
    // the coroutine's frame and outlive the suspension, whereas the lambda object itself is gone
    // once this statement ends.
    [](QPointer<HealthScreenModel> self, QFuture<QSet<QString>> looking) -> QCoro::Task<void> {
        co_await looking;
        // The model may have been destroyed while the worker was reading; the QPointer is null
        // then.
        if (!self)
            co_return;
        const QSet<QString> found = looking.result();
        // A rebuild repeats the queries for the sections, so it is skipped when the search brought
        // no new kind.
        if (found.isEmpty() || self->m_olderKinds.contains(found))
            co_return;
        self->m_olderKinds.unite(found);
        self->build();
    }(this, looking);
}

void HealthScreenModel::loadRecords()
{
    m_recentKinds.clear();
    if (m_deps.store) {
        m_recentKinds = recentKinds();
        // Nothing among the newest records: the table is empty.
        if (!m_recentKinds.isEmpty())
            lookForOlderKinds(m_recentKinds + m_olderKinds);
    }
    // Shows what is known now without waiting for the worker.
    build();
}

void HealthScreenModel::build()
{
    QVariantList sections;
    m_profileLines.clear();
    std::optional<double> weight;
    // Records of kinds outside the catalogue are listed nowhere but still count as records.
    m_empty = m_recentKinds.isEmpty();
    QHash<QString, QString> profile;
    if (m_deps.store) {
        profile = m_deps.store->profileValues();
        // The catalogue gives the order of the sections; this set only decides which of its kinds
        // have one.
        const QSet<QString> present = m_recentKinds + m_olderKinds;
        const QString language = currentLanguage();
        bool more = false;
        for (const auto &kind : HealthKinds::all()) {
            if (!present.contains(kind.key))
                continue;
            // The weight, whose value heads the screen, is the catalogue's first kind: always
            // in the first page.
            if (sections.size() >= shownRows()) {
                more = true;
                break;
            }
            // Per kind: the newest records for the trend; the first of them is the latest value.
            const auto records = m_deps.store->fetch<HealthRecord>(FetchDescriptor{
                HealthRecord::q(HealthRecord::f_kind) == kind.key, {HealthRecord::q(HealthRecord::f_at).descending()},
                chartLimit, 0});
            // Only m_olderKinds needs correcting, since m_recentKinds is collected anew by the
            // next load.
            if (records.isEmpty()) {
                // Gone since it was found: not asked for again.
                m_olderKinds.remove(kind.key);
                continue;
            }
            if (kind.key == QLatin1String("weight"))
                weight = records.first()->value();
            QVariantList chart;
            // The records come newest first and the chart runs from old to new, hence the reverse
            // walk. A single value makes no trend, so the chart stays empty then.
            if (records.size() >= 2) {
                for (auto it = records.crbegin(); it != records.crend(); ++it)
                    chart << ((*it)->value());
            }
            QVariantList rows;
            // Up to 20 records feed the chart, but only the newest 5 of them are listed.
            for (const auto &record : records.mid(0, rowLimit)) {
                QString text = valueText(*record);
                if (!record->note().isEmpty())
                    text += QStringLiteral(" · ") + healthSourceLabel(record->note()).left(200);
                rows << QVariantMap{{QStringLiteral("id"), record->id()},
                                    {QStringLiteral("day"), Day::fromLocal(record->at()).compactText(language)},
                                    {QStringLiteral("text"), text}};
            }
            const Day newest = Day::fromLocal(records.first()->at());
            sections << QVariantMap{{QStringLiteral("key"), kind.key},
                                      {QStringLiteral("label"), localizedText(kind.label)},
                                      {QStringLiteral("unit"), unitText(kind.key)},
                                      {QStringLiteral("value"), valueText(*records.first())},
                                      {QStringLiteral("day"), monthDayText(newest.month, newest.day, language)},
                                      {QStringLiteral("chart"), chart},
                                      {QStringLiteral("rows"), rows}};
        }
        setHasMore(more);
    }
    m_sections.setRows(sections);
    // The weight was picked up while the sections were built, so without a weight record both it
    // and the BMI read "—".
    const auto value = bmi(weight, profile.value(QStringLiteral("height_cm")));
    m_bmiValue = value ? QString::number(*value, 'f', 1) : QStringLiteral("—");
    m_bmiLabel = value ? QStringLiteral("BMI · ") + bmiCategory(*value) : recordText("BMI（需身高与体重）");
    m_weightValue = weight ? healthNumberText(*weight) : QStringLiteral("—");
    const std::pair<const char *, const char *> lines[] = {
        {"allergies", "过敏"}, {"medications", "用药"}, {"conditions", "既往史"}, {"blood_type", "血型"}};
    // A key missing from the profile gives no line at all, rather than a label with nothing after
    // it.
    for (const auto &[key, label] : lines) {
        const auto found = profile.constFind(QString::fromLatin1(key));
        if (found != profile.constEnd())
            m_profileLines << recordText(label) + QStringLiteral("：") + found->left(500);
    }
    emit changed();
}

bool HealthScreenModel::canOpenProfile() const
{
    return m_deps.navigator && m_deps.navigator->canShow(Route::Case::profile);
}

void HealthScreenModel::setAdding(bool adding)
{
    // The form's setters signal only on a real change, so a view that writes back the value it has
    // just read does not set off another round.
    if (m_adding != adding) {
        m_adding = adding;
        emit formChanged();
    }
}

void HealthScreenModel::setKind(const QString &kind)
{
    if (m_kind != kind) {
        m_kind = kind;
        emit formChanged();
    }
}

void HealthScreenModel::setV1(const QString &text)
{
    if (m_v1 != text) {
        m_v1 = text;
        emit formChanged();
    }
}

void HealthScreenModel::setV2(const QString &text)
{
    if (m_v2 != text) {
        m_v2 = text;
        emit formChanged();
    }
}

void HealthScreenModel::setNote(const QString &note)
{
    if (m_note != note) {
        m_note = note;
        emit formChanged();
    }
}

QString HealthScreenModel::valueLabel() const
{
    return recordText("数值（%1）").arg(unitText(m_kind));
}

bool HealthScreenModel::canSave() const
{
    // Only the first value decides; save() applies the same check again, so a direct call with
    // unreadable text does nothing.
    return readNumber(m_v1, valueLimit).has_value();
}

QVariantList HealthScreenModel::kinds() const
{
    QVariantList out;
    for (const auto &kind : HealthKinds::all())
        out << QVariantMap{{QStringLiteral("value"), kind.key}, {QStringLiteral("label"), localizedText(kind.label)}};
    return out;
}

// Hides the base class's save(), which is why the base version is called by its full name here and
// in remove(); a bare save() would end up in this method.
void HealthScreenModel::save()
{
    const auto value = readNumber(m_v1, valueLimit);
    if (!value || !m_deps.store)
        return;
    std::optional<double> second;
    // The second field is read for blood pressure only, so text left in it from there is not
    // stored with another kind.
    if (m_kind == QLatin1String("blood_pressure"))
        second = readNumber(m_v2, valueLimit);
    // Taken once, so that the record's time and its uid rest on the same moment.
    const QDateTime time = now();
    auto record = std::make_shared<HealthRecord>(nextRecordNumber<HealthRecord>(), m_kind, *value, second,
                                                 HealthKinds::unit(m_kind), m_note, time);
    record->setUid(newUid(quint64(time.toMSecsSinceEpoch())));
    m_deps.store->context().insert(record);
    if (!RecordScreenModel::save()) {
        // A failed save takes the new record out again and returns before the form is cleared, so
        // the typed values remain for another try.
        m_deps.store->context().remove(record);
        return;
    }
    // The fields are set directly instead of through the setters, so the view gets one signal for
    // the whole reset. The kind is kept for the next entry.
    m_adding = false;
    m_v1.clear();
    m_v2.clear();
    m_note.clear();
    emit formChanged();
}

void HealthScreenModel::remove(qint64 id)
{
    if (!m_deps.store)
        return;
    if (const auto record = m_deps.store->first<HealthRecord>(HealthRecord::q(HealthRecord::f_id) == id)) {
        m_deps.store->context().remove(record);
        RecordScreenModel::save();
    }
}

void HealthScreenModel::openProfile()
{
    // Checks again what the property told the view, since canOpenProfile() also covers a missing
    // navigator.
    if (canOpenProfile())
        m_deps.navigator->go(Route::make(Route::Case::profile));
}

void HealthScreenModel::askForReview()
{
    if (m_deps.navigator)
        m_deps.navigator->openChat(recordText("结合我的健康档案和最近的指标，帮我评估一下现在的健康状况，给出需要注意的地方。"));
}
