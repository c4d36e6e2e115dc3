/*
 * Holds one person's form apart from the stored record: load() copies the record into the draft
 * fields once, the setters change only the draft, and save() writes it back. loadRecords()
 * refreshes the document cards and the record kept for questions such as who claims it, and leaves
 * the draft alone. An id of 0 means a person not stored yet. Marking the person as the user takes
 * a longer way: saveTapped() opens a confirmation, confirmBind() saves, and runBinding() waits for
 * the bind hook, which may end after the screen is gone.
 */
#include "PersonScreenModel.h"

#include "AppLanguage.h"
#include "BriefingSignals.h"
#include "DataStore.h"
#include "DataToolsSupport.h"
#include "DocLevel.h"
#include "DocCard.h"
#include "Document.h"
#include "LocalImage.h"
#include "Navigator.h"
#include "Person.h"
#include "PersonRef.h"
#include "RecordNumbers.h"
#include "Uid.h"

#include <QVariantMap>

#include <QCoroTask>

#include <cmath>

namespace {

// The height as typed: a positive finite number of the whole text, C locale; none otherwise.
std::optional<double> heightFrom(const QString &typed)
{
    // Text that gives no height, such as "abc", "0" or "-170", does not stop a save: save() then
    // stores the person without one.
    bool ok = false;
    const double value = typed.trimmed().toDouble(&ok);
    if (!ok || !std::isfinite(value) || value <= 0)
        return std::nullopt;
    return value;
}

} // namespace

PersonScreenModel::PersonScreenModel(RecordDeps deps, qint64 id, bool family, QObject *parent)
    : RecordScreenModel(std::move(deps), parent), m_id(id), m_family(family)
{
    // The region is dereferenced unchecked, so the deps must carry one. The birthday model is a
    // child of this object and is deleted with it.
    m_birthday = new BirthdayDraftModel(*m_deps.region, this);
    BirthdayDraft draft;
    draft.knowYear = true;
    m_birthday->setDraft(draft);
    // Documents are watched as well as people, because the cards and the count in the delete
    // question come from them.
    watch({Person::staticSchema().typeName, Document::staticSchema().typeName});
    reload();
}

// Lowers the flag that runBinding() shares, so a coroutine resumed after this point leaves before
// it touches a member.
PersonScreenModel::~PersonScreenModel()
{
    *m_alive = false;
}

std::shared_ptr<Person> PersonScreenModel::stored() const
{
    if (m_id == 0 || !m_deps.store)
        return nullptr;
    return m_deps.store->person(m_id);
}

void PersonScreenModel::loadRecords()
{
    // The draft fields are not refilled here, so a record changed elsewhere does not overwrite
    // what is being typed.
    m_person = stored();
    m_docCards.clear();
    m_docCount = 0;
    if (m_deps.store && m_id != 0) {
        const auto documents = m_deps.store->all<Document>();
        // The count goes by the record's own id, the same one remove() deletes documents by; the
        // cards below are asked for by docOwner() instead.
        for (const auto &document : documents)
            if (document->personId() == m_id)
                ++m_docCount;
        const QString language = currentLanguage();
        for (const DocCard &card : DocCard::cards(docOwner(), documents, selfPersonId(), today())) {
            m_docCards.append(QVariantMap{
                {QStringLiteral("id"), card.id},
                {QStringLiteral("title"), card.title.left(200)},
                {QStringLiteral("tail"), card.tail.value_or(QString())},
                {QStringLiteral("status"), card.status},
                {QStringLiteral("level"), docLevelName(card.level)},
                {QStringLiteral("type"), card.type},
            });
        }
    }
    emit recordChanged();
    emit edited();
}

void PersonScreenModel::load()
{
    // Runs once: a second call would replace the user's typing with the stored values.
    if (m_loaded)
        return;
    m_loaded = true;
    const auto person = stored();
    if (!person) {
        // A numbered person that is no longer stored closes the screen, while id 0 simply leaves
        // the form as the constructor made it.
        if (m_id != 0) {
            toast(recordText("这条记录已经不在了"));
            close();
        }
        return;
    }
    m_name = person->name();
    m_realName = person->realName();
    m_relation = person->relation();
    m_phone = person->phone();
    m_note = person->note();
    m_gender = person->gender();
    m_bloodType = person->bloodType();
    m_allergies = person->allergies();
    m_address = person->address();
    m_city = person->city();
    m_occupation = person->occupation();
    m_medications = person->medications();
    m_conditions = person->conditions();
    m_eyesight = person->eyesight();
    // Height stays text while it is edited, and heightFrom() reads it only when the form is saved.
    m_height = person->heightCm() ? plainNumberText(*person->heightCm()) : QString();
    m_birthday->setDraft(BirthdayDraft::from(person->birthMonth(), person->birthDay(),
                                             person->birthYear(), person->lunarBirthday()));
    emit edited();
}

void PersonScreenModel::setName(const QString &name)
{
    if (name == m_name)
        return;
    m_name = name;
    emit edited();
}

void PersonScreenModel::setRelation(const QString &relation)
{
    if (relation == m_relation)
        return;
    m_relation = relation;
    emit edited();
}

QString PersonScreenModel::title() const
{
    if (m_id == 0)
        return recordText("添加亲友");
    return personLabel(m_name, m_realName, currentLanguage());
}

QString PersonScreenModel::headerTitle() const
{
    const QString label = personLabel(m_name, m_realName, currentLanguage());
    return label.isEmpty() ? recordText("新的亲友") : label;
}

QString PersonScreenModel::headerSubtitle() const
{
    // A person named by the relation itself, say both "妈妈", would otherwise show the same word in
    // the title and below it.
    if (m_relation == m_name)
        return QString();
    return localizedRelation(m_relation, currentLanguage());
}

bool PersonScreenModel::ownRecord() const
{
    const auto self = selfPersonId();
    return m_id != 0 && self && *self == m_id;
}

QVariantList PersonScreenModel::relationOptions() const
{
    const QString language = currentLanguage();
    QVariantList out;
    // The empty value comes first and stands for no relation. Its key is "none"; the categories
    // after it take their index, "0", "1" and so on.
    out.append(QVariantMap{{QStringLiteral("value"), QString()},
                           {QStringLiteral("label"), relationChoiceLabel(QString(), language)},
                           {QStringLiteral("key"), QStringLiteral("none")}});
    const QStringList &categories = relationCategories();
    for (int i = 0; i < categories.size(); ++i)
        out.append(QVariantMap{{QStringLiteral("value"), categories.at(i)},
                               {QStringLiteral("label"), relationChoiceLabel(categories.at(i), language)},
                               {QStringLiteral("key"), QString::number(i)}});
    return out;
}

QVariant PersonScreenModel::relationCategoryNow() const
{
    // While "this is me" is picked no relation shows as chosen. The invalid QVariant differs from
    // the empty string, which is the value of the no-relation option.
    if (selfOffered() && m_bindSelf)
        return QVariant();
    return relationCategory(m_relation);
}

void PersonScreenModel::chooseRelation(const QString &option)
{
    // Categories are compared, not texts, so choosing the category a relation already falls in
    // keeps its exact wording.
    if (relationCategory(m_relation) != option)
        setRelation(option);
    // A relation and "this is me" exclude each other, so picking the one drops the other, even
    // when the relation itself did not change.
    if (selfOffered())
        setBindSelf(false);
}

bool PersonScreenModel::selfOffered() const
{
    return bool(m_deps.selfBinding.bind) && bool(m_deps.selfBinding.state);
}

void PersonScreenModel::setBindSelf(bool picked)
{
    if (picked == m_bindSelf)
        return;
    m_bindSelf = picked;
    emit edited();
}

void PersonScreenModel::toggleSelf()
{
    // The pick cannot be switched on a record that is already the user's own or that another
    // member has claimed.
    if (!selfOffered() || ownRecord() || !claimant().isEmpty())
        return;
    setBindSelf(!m_bindSelf);
}

QString PersonScreenModel::claimant() const
{
    // An empty result means that no other member is known to claim the person; toggleSelf() and
    // showDelete() both rely on that.
    if (m_id == 0 || !m_person || !m_deps.selfBinding.state)
        return QString();
    const auto state = m_deps.selfBinding.state(*m_person);
    if (state.kind != SelfBindHooks::Kind::claimedByOther)
        return QString();
    return selfLabel(state.memberName, currentLanguage());
}

SelfBindHooks::State PersonScreenModel::bindState() const
{
    // The record is looked up afresh instead of taken from m_person, and a stored person's own
    // state goes before the answer for a new family person.
    if (const auto person = stored(); person && m_deps.selfBinding.state)
        return m_deps.selfBinding.state(*person);
    // A person not stored yet touches the family only when it is made for it.
    if (m_family && m_deps.selfBinding.newFamilyPerson && !stored())
        return m_deps.selfBinding.newFamilyPerson();
    return {SelfBindHooks::Kind::plain, {}};
}

QString PersonScreenModel::familyHint() const
{
    if (m_id != 0 || !m_family || !m_deps.familyName)
        return QString();
    return recordText("保存后放进家庭『%1』，家里每个人都能看到和修改。").arg(m_deps.familyName());
}

void PersonScreenModel::setConfirmSelf(bool open)
{
    if (open == m_confirmSelf)
        return;
    m_confirmSelf = open;
    emit bindingChanged();
}

QString PersonScreenModel::bindTitle() const
{
    QString label = personLabel(m_name, m_realName, currentLanguage());
    if (label.isEmpty())
        label = m_name;
    if (bindState().kind == SelfBindHooks::Kind::claim)
        return recordText("把「%1」认领为你本人？").arg(label);
    return recordText("把『%1』设为你本人？").arg(label);
}

QString PersonScreenModel::bindExplanation() const
{
    switch (bindState().kind) {
    // A claim only tells the family who this is, while the other texts announce that records are
    // merged. Kinds without a case of their own get the last text.
    case SelfBindHooks::Kind::claim:
        return recordText("家人会看到这是你。");
    case SelfBindHooks::Kind::merge:
        return recordText("他的证件会归到「我」名下，资料补进你的档案和个人信息。家里每个人的设备上都会把这两条合成一条。");
    default:
        return recordText("他的证件会归到「我」名下，资料补进个人信息，这条亲友记录会合并掉。");
    }
}

QStringList PersonScreenModel::oldDevices() const
{
    const auto state = bindState();
    if (!m_deps.selfBinding.needsOldDeviceCheck || !m_deps.selfBinding.needsOldDeviceCheck(state)
        || !m_deps.selfBinding.outdatedDevices)
        return {};
    return m_deps.selfBinding.outdatedDevices();
}

bool PersonScreenModel::showDelete() const
{
    return m_id != 0 && claimant().isEmpty();
}

QString PersonScreenModel::deleteTitle() const
{
    if (m_person && m_person->inFamily()) {
        if (m_deps.familyDeleteWarning)
            return recordText("删除 %1？").arg(m_name) + m_deps.familyDeleteWarning(m_name);
        // One arg() call fills both places, since it replaces every occurrence of the
        // lowest-numbered marker.
        return recordText("删除 %1？删除后，家里每个人的设备上都会删除%1和他的证件。").arg(m_name);
    }
    // The count goes in first and the name last, so a name that happens to contain "%n" stays as
    // typed.
    if (m_docCount > 0)
        return localizedCount(QStringLiteral("删除 %1？TA 名下的 %n 份证件和照片也会一并删除。"), m_docCount).arg(m_name);
    return recordText("删除 %1？").arg(m_name);
}

void PersonScreenModel::saveTapped()
{
    if (!canSave())
        return;
    // Nothing is written yet on this path: the save happens in confirmBind(), once the user has
    // agreed.
    if (m_bindSelf && selfOffered()) {
        setConfirmSelf(true);
        return;
    }
    if (!save(false))
        return;
    toast(recordText("已保存"));
    close();
}

// Gives the uid of the stored record, which confirmBind() hands on to the binding, or nothing when
// it could not be stored.
std::optional<QString> PersonScreenModel::save(bool bindSelf)
{
    if (!m_deps.store)
        return std::nullopt;
    auto person = stored();
    const bool created = !person;
    if (created) {
        const QDateTime at = now();
        person = std::make_shared<Person>(nextRecordNumber<Person>(), m_name, QString(), std::nullopt, std::nullopt,
                                          std::nullopt, QString(), QString(), at, QString(), QString(), QString(),
                                          QString(), false, QString());
        person->setUid(newUid(quint64(at.toMSecsSinceEpoch())));
        person->setScope(m_family ? Person::familyScope : Person::personalScope);
        m_deps.store->context().insert(person);
    }
    person->setName(m_name);
    person->setRealName(m_realName.trimmed());
    // With a binding to follow, the relation in the form is not written and the record keeps the
    // one it has.
    if (!bindSelf)
        person->setRelation(m_relation);
    person->setPhone(m_phone);
    person->setNote(m_note);
    person->setGender(m_gender);
    person->setBloodType(m_bloodType);
    person->setAllergies(m_allergies);
    person->setAddress(m_address);
    person->setCity(m_city.trimmed());
    person->setOccupation(m_occupation.trimmed());
    person->setMedications(m_medications.trimmed());
    person->setConditions(m_conditions.trimmed());
    person->setEyesight(m_eyesight.trimmed());
    person->setHeightCm(heightFrom(m_height));
    const BirthdayDraft::Parts parts = m_birthday->draft().parts();
    // Without a month there is no birthday to read by a calendar, so the lunar mark is cleared
    // even if the form has it on.
    person->setLunarBirthday(parts.month ? m_birthday->lunar() : false);
    person->setBirthMonth(parts.month);
    person->setBirthDay(parts.day);
    person->setBirthYear(parts.year);
    if (!RecordScreenModel::save()) {
        // The form stays; the new record is taken back so a second try does not store it twice.
        if (created)
            m_deps.store->context().remove(person);
        return std::nullopt;
    }
    // Only a newly made family record is reported here, not an edit; its uid is marked as seen
    // before the change is announced.
    if (created && m_family) {
        if (m_deps.markPeopleSeen)
            m_deps.markPeopleSeen({person->uid()});
        if (m_deps.familyChanged)
            m_deps.familyChanged();
    }
    return person->uid();
}

void PersonScreenModel::remove()
{
    if (!m_deps.store || m_id == 0)
        return;
    const auto person = stored();
    // The image names are gathered while the documents still exist, because the files can be
    // removed only after the records are gone.
    QStringList images;
    for (const auto &document : m_deps.store->all<Document>(Document::q(Document::f_personId) == m_id)) {
        images << document->imageNames();
        m_deps.store->context().remove(document);
    }
    if (person)
        m_deps.store->context().remove(person);
    if (!RecordScreenModel::save())
        return;
    // Only after the deletion is stored, and only the files no other record still names.
    DataToolsSupport::removeUnusedImages(*m_deps.store, LocalImage::directory(), images);
    close();
}

QString PersonScreenModel::giftPrompt(const QString &name, const QString &relation, const QString &note)
{
    const QString info = note.isEmpty() ? recordText("暂无") : note;
    // The three-argument arg() fills all markers in one pass, so a "%3" typed in a name is not
    // taken for a place to fill.
    if (!relation.isEmpty())
        return recordText("帮我给%1（我的%2）想想生日祝福和礼物。已知信息：%3").arg(name, relation, info);
    return recordText("帮我给%1想想生日祝福和礼物。已知信息：%2").arg(name, info);
}

void PersonScreenModel::giftIdeas()
{
    if (m_deps.navigator)
        m_deps.navigator->openChat(giftPrompt(m_name, m_relation, m_note));
}

void PersonScreenModel::confirmBind()
{
    // The question closes first, whatever follows, and a second confirmation during a running
    // binding ends at the next check.
    setConfirmSelf(false);
    if (m_binding || !selfOffered())
        return;
    const auto state = bindState();
    if (m_deps.selfBinding.needsOldDeviceCheck && m_deps.selfBinding.needsOldDeviceCheck(state)
        && m_deps.selfBinding.oldDeviceWarning) {
        // A warning about old devices stops here, before save(true), so the record stays as it
        // was.
        if (const auto warning = m_deps.selfBinding.oldDeviceWarning()) {
            toast(*warning);
            return;
        }
    }
    // Set before saving so that no second binding can start; a failed save below lowers it again,
    // and otherwise runBinding() does.
    m_binding = true;
    emit bindingChanged();
    emit edited();
    const auto uid = save(true);
    if (!uid) {
        m_binding = false;
        emit bindingChanged();
        emit edited();
        return;
    }
    // The task is not awaited: QCoro starts it at once, and it goes on after this method has
    // returned.
    runBinding(*uid);
}

QCoro::Task<void> PersonScreenModel::runBinding(QString uid)
{
    // This copy of the flag and the copy of the hook live in the coroutine's frame, so both last
    // through the wait even if the screen does not. The uid is taken by value for the same reason.
    const std::shared_ptr<bool> alive = m_alive;
    const auto bind = m_deps.selfBinding.bind;
    std::optional<QString> failure;
    try {
        failure = co_await bind(uid);
    } catch (const std::exception &error) {
        // An exception becomes a failure text like one the hook returns, so the steps below still
        // lower m_binding. No text means success.
        failure = recordText("没有成功：%1").arg(QString::fromUtf8(error.what()));
    }
    if (!*alive)
        co_return;
    m_binding = false;
    emit bindingChanged();
    emit edited();
    // The form stays open after a failure, but what save(true) stored is not taken back.
    if (failure) {
        toast(*failure);
        co_return;
    }
    if (m_deps.familyChanged)
        m_deps.familyChanged();
    toast(recordText("已设为本人"));
    close();
}

void PersonScreenModel::openDocument(qint64 id)
{
    if (m_deps.navigator)
        m_deps.navigator->go(Route::numbered(Route::Case::doc, id));
}

void PersonScreenModel::addDocument()
{
    if (!m_deps.navigator)
        return;
    const qint64 owner = docOwner();
    // An owner of 0 opens the plain form of a new document; any other owner is passed along in the
    // route.
    m_deps.navigator->go(owner == 0 ? Route::numbered(Route::Case::doc, 0) : Route::numbered(Route::Case::docFor, owner));
}

void PersonScreenModel::close()
{
    // The signal goes out even without a navigator. Callers make this their last step and do not
    // use the model afterwards.
    emit closeRequested();
    if (m_deps.navigator)
        m_deps.navigator->back();
}
