/*
 * Fills and saves the user's profile form and lists the user's own documents as cards. load()
 * copies the stored entries into m_values and the birthday into its draft model; the form edits
 * those copies, and save() writes them back together. The header name and the cards come from the
 * store instead, and are refreshed after each save of a profile entry or document. Cards are read
 * off the thread, with m_cardsLoad telling the newest reading from older ones.
 */
#include "ProfileScreenModel.h"

#include "AppLanguage.h"
#include "BirthdayDraftModel.h"
#include "DataStore.h"
#include "DocCard.h"
#include "DocLevel.h"
#include "Document.h"
#include "Navigator.h"
#include "PersonRef.h"
#include "ProfileEntry.h"
#include "ProfileFields.h"
#include "Region.h"
#include "SelfIdentity.h"
#include "TextCut.h"

#include <QPointer>

#include <QCoroFuture>
#include <QCoro/QCoroTask>

namespace {

const QString BirthdayKey = QStringLiteral("self_birthday");

QString storedValue(DataStore &store, const QString &key)
{
    const auto entry = store.first<ProfileEntry>(ProfileEntry::q(ProfileEntry::f_key) == key);
    return entry ? entry->value().trimmed() : QString();
}

// The text of a label, placeholder or title in the interface language; empty stays empty.
QString shown(const QString &text)
{
    return text.isEmpty() ? text : localizedText(text);
}

} // namespace

// deps.region must be set: it is dereferenced for the birthday draft, which is made with this
// model as its parent.
ProfileScreenModel::ProfileScreenModel(const SettingsDeps &deps, QObject *parent)
    : SettingsPageModel(deps, parent), m_birthday(new BirthdayDraftModel(*deps.region, this))
{
    if (m_deps.store) {
        connect(m_deps.store, &DataStore::didSave, this, [this](const QSet<QString> &models) {
            // load() is not called here: it would replace what the user has typed but not yet
            // saved.
            if (models.contains(ProfileEntry::staticSchema().typeName) || models.contains(Document::staticSchema().typeName)) {
                emit headerChanged();
                loadCards();
            }
        });
    }
    load();
    loadCards();
}

QVariantList ProfileScreenModel::groups() const
{
    QVariantList groups;
    for (const ProfileFields::Group &group : ProfileFields::groups(m_showFamily)) {
        QVariantList rows;
        for (const QString &key : group.keys) {
            QVariantMap row{{QStringLiteral("key"), key}};
            const auto field = ProfileFields::field(key);
            // A key without a field definition still gets its row, labelled with the key itself.
            row.insert(QStringLiteral("label"), field ? shown(field->label) : key);
            row.insert(QStringLiteral("placeholder"), field ? shown(field->hint) : QString());
            if (key == BirthdayKey) {
                row.insert(QStringLiteral("kind"), QStringLiteral("birthday"));
            } else if (key == QLatin1String("sex")) {
                row.insert(QStringLiteral("kind"), QStringLiteral("choice"));
                // The choices are the values themselves and go out untranslated, unlike the label
                // and placeholder.
                row.insert(QStringLiteral("values"), QStringList{QStringLiteral("男"), QStringLiteral("女")});
            } else if (key == QLatin1String("blood_type")) {
                row.insert(QStringLiteral("kind"), QStringLiteral("choice"));
                row.insert(QStringLiteral("values"), QStringList{"A", "B", "AB", "O"});
            } else {
                row.insert(QStringLiteral("kind"), QStringLiteral("text"));
                row.insert(QStringLiteral("keyboard"), key == QLatin1String("self_phone") ? QStringLiteral("phonePad")
                                                       : key == QLatin1String("height_cm") ? QStringLiteral("decimalPad")
                                                                                           : QStringLiteral("standard"));
            }
            rows << row;
        }
        groups << QVariantMap{{QStringLiteral("title"), shown(group.title)}, {QStringLiteral("rows"), rows}};
    }
    return groups;
}

// save() writes these keys and the birthday's fields. They follow m_showFamily as groups() does,
// so a family row that is not shown is not written either.
QStringList ProfileScreenModel::listedKeys() const
{
    QStringList keys;
    for (const ProfileFields::Group &group : ProfileFields::groups(m_showFamily))
        keys << group.keys;
    return keys;
}

// Read from the store, so names typed into the form show here only once saved.
QString ProfileScreenModel::headerName() const
{
    if (!m_deps.store)
        return {};
    return personLabel(storedValue(*m_deps.store, QStringLiteral("self_nickname")),
                       storedValue(*m_deps.store, QStringLiteral("self_real_name")), currentLanguage());
}

void ProfileScreenModel::loadCards()
{
    if (!m_deps.store)
        return;
    // Each call takes the next number. If a save starts reading 2 while reading 1 still runs,
    // reading 1 finds m_cardsLoad at 2 and its cards are dropped, so older cards can't replace
    // newer ones.
    const quint64 load = ++m_cardsLoad;
    const std::optional<qint64> self = m_deps.selfPerson->id();
    // The person and the language are fetched here and copied into the reading, which runs off
    // this thread and works through its own reader, not m_deps.store.
    QFuture<QList<DocCard>> reading = m_deps.store->readOffThread([self, language = currentLanguage()](DataStore &reader) {
        const LanguageOverride shown(language);
        // The user's own documents only: those of no person or of the user's own person.
        const QueryField person = Document::q(Document::f_personId);
        // With no own person known, only documents without a person are taken.
        return DocCard::cards(0, reader.all<Document>(self ? person.isNull() || person == *self : person.isNull()), self,
                              Day::fromLocal(QDateTime::currentDateTime()));
    });
    const auto show = [this](const QList<DocCard> &made) {
        QVariantList cards;
        cards.reserve(made.size());
        for (const DocCard &card : made) {
            cards << QVariantMap{{QStringLiteral("id"), card.id},
                                 {QStringLiteral("title"), card.title.left(200)},
                                 {QStringLiteral("tail"), card.tail.value_or(QString())},
                                 {QStringLiteral("status"), card.status},
                                 {QStringLiteral("level"), docLevelName(card.level)},
                                 {QStringLiteral("type"), card.type}};
        }
        m_docCards.setRows(cards);
        emit headerChanged();
    };
    if (reading.isFinished()) {
        show(reading.result());
        return;
    }
    // The coroutine takes all it needs as parameters because those are copied into its frame.
    // Captures would live in the lambda object, which is gone after this statement while the
    // coroutine may still wait.
    [](QPointer<ProfileScreenModel> self, QFuture<QList<DocCard>> reading, quint64 load,
       std::function<void(const QList<DocCard> &)> show) -> QCoro::Task<void> {
        co_await reading;
        // show holds a plain pointer to the model, so the model's being alive is checked before it
        // is called.
        if (self && load == self->m_cardsLoad)
            show(reading.result());
    }(this, reading, load, show);
}

void ProfileScreenModel::setValue(const QString &key, const QString &value)
{
    if (m_values.value(key).toString() == value)
        return;
    m_values.insert(key, value);
    emit valuesChanged();
}

void ProfileScreenModel::load()
{
    QHash<QString, QString> stored;
    if (m_deps.store)
        stored = m_deps.store->profileValues();
    m_values.clear();
    for (auto it = stored.cbegin(); it != stored.cend(); ++it)
        m_values.insert(it.key(), it.value());
    // Stands when no birthday is stored: an otherwise default draft with the year counted as
    // known.
    BirthdayDraft draft;
    draft.knowYear = true;
    if (const auto birthday = SelfIdentity::selfBirthday(stored)) {
        const std::optional<int> year = birthday->year ? std::optional<int>(int(*birthday->year)) : std::nullopt;
        draft = BirthdayDraft::from(birthday->month, birthday->day, year, birthday->lunar);
    }
    m_birthday->setDraft(draft);
    // The family row shows only where a family value is already stored.
    m_showFamily = !trimSpacesTabs(stored.value(QStringLiteral("family"))).isEmpty();
    // Sent last, once the values, the birthday and m_showFamily are all in place for whoever reads
    // them.
    emit valuesChanged();
    emit loaded();
    emit headerChanged();
}

void ProfileScreenModel::save()
{
    if (!m_deps.store)
        return;
    DataStore &store = *m_deps.store;
    // One transaction, told once: every screen that shows the profile reads it once, not once
    // per key (each lookup of a key saves the key before).
    const bool batched = store.context().beginBatch();
    // Every listed key is written, changed or not; an empty field removes its entry.
    for (const QString &key : listedKeys()) {
        // The birthday is written below from its draft, not from m_values, which may still hold
        // the text read by load().
        if (key == BirthdayKey)
            continue;
        store.setProfile(key, m_values.value(key).toString());
    }
    const BirthdayDraft::Parts parts = m_birthday->draft().parts();
    SelfBirthday birthday;
    if (parts.year)
        birthday.year = *parts.year;
    birthday.month = parts.month;
    birthday.day = parts.day;
    birthday.lunar = m_birthday->draft().lunar;
    const QHash<QString, QString> fields = SelfIdentity::profileBirthdayFields(birthday);
    for (auto it = fields.cbegin(); it != fields.cend(); ++it)
        store.setProfile(it.key(), it.value());
    store.save();
    // Ends just a batch begun here; when beginBatch returned false, none is ended.
    if (batched)
        store.context().endBatch(true);
    m_deps.toasts->show(localizedText(QStringLiteral("已保存")));
    back();
}

void ProfileScreenModel::openDocument(qint64 id)
{
    if (m_deps.navigator)
        m_deps.navigator->go(Route::numbered(Route::Case::doc, id));
}

void ProfileScreenModel::addDocument()
{
    // The same route as openDocument(), with 0 where a document's number would be.
    if (m_deps.navigator)
        m_deps.navigator->go(Route::numbered(Route::Case::doc, 0));
}
