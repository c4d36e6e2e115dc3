/*
 * Backs the form for a single document record: it copies the stored record, or a draft handed over
 * by another flow, into plain members, lets setters change them, and writes them back in one go on
 * save. Each setter compares first and emits a signal, from which the derived texts, visibility
 * flags and chip lists are computed afresh. load() must run before the form means anything, and a
 * second call leaves the edits alone. Added photos go through recognize() to runScan(), a
 * coroutine that asks the model services in turn, and applyScan() merges the reply into the form.
 * An owner of 0 stands for the user throughout and is turned into a person id only when saving.
 */
#include "DocumentScreenModel.h"

#include "AppLanguage.h"
#include "ChosenFiles.h"
#include "DataStore.h"
#include "DataToolsSupport.h"
#include "DayValue.h"
#include "DocLevel.h"
#include "DocTypes.h"
#include "Document.h"
#include "DocumentTools.h"
#include "ImageEncoding.h"
#include "LLMError.h"
#include "LocalImage.h"
#include "Navigator.h"
#include "Person.h"
#include "PersonLabel.h"
#include "PersonRef.h"
#include "RecordNumbers.h"
#include "Region.h"
#include "Uid.h"
#include "TextCut.h"

#include <QDir>
#include <QFile>
#include <QImageReader>
#include <QUuid>
#include <QVariantMap>

namespace {

// "我的" says whose a document is in two ways: on the owner line it is "Mine", where the
// sidebar's page is "Me"; before a title in the renewal question it is "my".
const char *const kOwnerContext = "DocumentOwner";
// The macro only marks the text for Qt's translation tools. The lookup happens later in
// localizedText(), so the context literal here has to match the constant passed there.
const char *const kMine = QT_TRANSLATE_NOOP("DocumentOwner", "我的");
const char *const kRenewalContext = "DocumentRenewal";
const char *const kMy = QT_TRANSLATE_NOOP("DocumentRenewal", "我的");

// Null for a key the catalogue lacks. The visibility checks below read null as "may have a number
// and an expiry", so an unknown type hides no field.
const DocTypes::T *catalogued(const QString &type)
{
    const auto &byKey = DocTypes::byKey();
    const auto found = byKey.constFind(type);
    return found == byKey.constEnd() ? nullptr : &*found;
}

// Lets an untouched text field count as absent when the form is merged with a scan.
std::optional<QString> nonEmpty(const QString &text)
{
    return text.isEmpty() ? std::nullopt : std::optional<QString>(text);
}

QString blankTrimmed(const QString &text)
{
    return trimSpacesTabs(text);
}

} // namespace

// The base class has already moved `deps` away when the gate is built, so the gate must read
// `m_deps`.
DocumentScreenModel::DocumentScreenModel(RecordDeps deps, qint64 id, qint64 ownerId, QObject *parent)
    : RecordScreenModel(std::move(deps), parent), m_id(id), m_presetOwner(ownerId), m_gate(m_deps.preferences, m_deps.owner, m_deps.ownerVerification)
{
    const auto types = DocTypes::forRegion(m_deps.region->current());
    // Only a starting choice: load() replaces it with the type of the stored record or of a draft.
    m_type = types.isEmpty() ? QStringLiteral("other") : types.first().key;
    // The gate's owner check shows the number as well; its problem says why it cannot.
    connect(&m_gate, &VaultGateModel::lockedChanged, this, &DocumentScreenModel::edited);
    connect(&m_gate, &VaultGateModel::problemChanged, this, &DocumentScreenModel::edited);
    watch({Person::staticSchema().typeName});
    reload();
}

void DocumentScreenModel::loadRecords()
{
    // The user's own person record stays in this list. otherPeople() filters it out, while
    // ownerMissing() needs it to recognise every id that still exists.
    m_everyone = m_deps.store ? m_deps.store->all<Person>(std::nullopt, {Person::q(Person::f_name).ascending()})
                             : QList<std::shared_ptr<Person>>();
    emit edited();
}

std::shared_ptr<Document> DocumentScreenModel::stored() const
{
    // Id 0 marks a new document. The lookup is repeated on each call, so a record deleted while
    // the form is open comes back as null.
    if (m_id == 0 || !m_deps.store)
        return nullptr;
    return m_deps.store->document(m_id);
}

QList<std::shared_ptr<Person>> DocumentScreenModel::otherPeople() const
{
    return peopleExcludingSelf(m_everyone, selfPersonId());
}

std::shared_ptr<Person> DocumentScreenModel::ownerPerson() const
{
    // Null has two meanings for callers: the owner is the user, or the id is not among the other
    // people. ownerMissing() tells the two apart.
    if (m_owner == 0)
        return nullptr;
    for (const auto &person : otherPeople())
        if (person->id() == m_owner)
            return person;
    return nullptr;
}

void DocumentScreenModel::load()
{
    // Done before the early return, so each later call refreshes it even though the form itself is
    // filled just once.
    m_canScan = m_deps.scanPicks && !m_deps.scanPicks().isEmpty();
    emit scanChanged();
    // Filling the form again would overwrite edits that are not saved yet.
    if (m_loaded)
        return;
    m_loaded = true;
    if (const auto document = stored()) {
        m_type = document->type();
        m_name = document->name();
        m_number = document->number();
        m_holder = document->holder();
        m_note = document->note();
        m_issued = document->issuedDay();
        m_expiry = document->expiryDay();
        // These two keep the values as loaded, and the setters leave them alone. The visibility
        // and masking checks use them so that a field does not vanish or change its masking while
        // it is being typed in.
        m_storedExpiry = m_expiry;
        m_storedNumber = document->number();
        m_photos = document->imageNames();
        const auto person = document->personId();
        // A record without a person and one naming the user's own person both become 0. save()
        // turns 0 back into the user's person id.
        m_owner = !person || person == selfPersonId() ? 0 : *person;
        emit edited();
        emit photosChanged();
        return;
    }
    if (const auto draft = m_deps.documentHandOver ? m_deps.documentHandOver->takeDraft() : std::nullopt) {
        // A draft with an unknown type keeps the region's default instead.
        if (draft->type && catalogued(*draft->type))
            m_type = *draft->type;
        m_number = draft->number;
        m_holder = draft->holder;
        m_issued = draft->issued;
        m_expiry = draft->expiry;
        m_note = draft->note;
        m_photos = draft->images;
        // An owner named by the draft wins over the one preset for the screen.
        m_owner = draft->ownerId.value_or(m_presetOwner);
        emit edited();
        emit photosChanged();
        // Started after the draft is in the form, because the task notes the type and owner it
        // begins with.
        if (auto recognition = m_deps.documentHandOver->takeRecognition())
            runPendingRecognition(std::move(recognition));
        return;
    }
    // The record is gone. Leaving avoids an empty form under a dead id, which save() would store
    // as a new record.
    if (m_id != 0) {
        toast(recordText("这条记录已经不在了"));
        close();
        return;
    }
    m_owner = m_presetOwner;
    emit edited();
}

void DocumentScreenModel::setOwnerValue(const QVariant &owner)
{
    // A value that does not convert gives 0, which means the user.
    const qint64 value = owner.toLongLong();
    if (value == m_owner)
        return;
    m_owner = value;
    emit edited();
}

void DocumentScreenModel::setTypeValue(const QVariant &type)
{
    const QString value = type.toString();
    // An empty key is ignored, so a picker without a selection cannot blank the type.
    if (value == m_type || value.isEmpty())
        return;
    m_type = value;
    emit edited();
}

void DocumentScreenModel::setName(const QString &name)
{
    if (name != m_name) {
        m_name = name;
        emit edited();
    }
}

void DocumentScreenModel::setNumber(const QString &number)
{
    if (number != m_number) {
        m_number = number;
        emit edited();
    }
}

void DocumentScreenModel::setHolder(const QString &holder)
{
    if (holder != m_holder) {
        m_holder = holder;
        emit edited();
    }
}

QVariant DocumentScreenModel::issuedValue() const
{
    return DayValue::of(m_issued);
}

void DocumentScreenModel::setIssuedValue(const QVariant &day)
{
    const auto value = DayValue::from(day);
    if (value != m_issued) {
        m_issued = value;
        emit edited();
    }
}

QVariant DocumentScreenModel::expiryValue() const
{
    return DayValue::of(m_expiry);
}

void DocumentScreenModel::setExpiryValue(const QVariant &day)
{
    setExpiry(DayValue::from(day));
}

// Clearing counts as a change too: an empty optional differs from one holding a day, so the
// countdown and renewal flags are refreshed.
void DocumentScreenModel::setExpiry(const std::optional<Day> &day)
{
    if (day != m_expiry) {
        m_expiry = day;
        emit edited();
    }
}

void DocumentScreenModel::setNote(const QString &note)
{
    if (note != m_note) {
        m_note = note;
        emit edited();
    }
}

void DocumentScreenModel::setViewing(int index)
{
    if (index != m_viewing) {
        m_viewing = index;
        emit photosChanged();
    }
}

// The order is the priority: a running scan hides a pending consent question, which in turn hides
// an earlier failure.
QString DocumentScreenModel::banner() const
{
    if (m_scanning)
        return QStringLiteral("scanning");
    if (!m_waitingConsent.isEmpty())
        return QStringLiteral("consent");
    if (m_scanFailed)
        return QStringLiteral("failed");
    return QString();
}

QString DocumentScreenModel::photoHint() const
{
    return m_canScan ? recordText("自动识别号码与有效期，照片仅保存在本机") : recordText("照片仅保存在本机");
}

QString DocumentScreenModel::title() const
{
    return m_id == 0 ? recordText("添加档案") : DocTypes::title(m_type, m_name);
}

// A new catalogued type shows its type name. "other" has no telling type name, so it goes by the
// name typed in the form.
QString DocumentScreenModel::headerTitle() const
{
    if (m_id == 0 && m_type != QLatin1String("other"))
        return DocTypes::name(m_type, currentLanguage());
    return DocTypes::title(m_type, m_name);
}

// Searches everyone including the user's own person, so only an id that no person carries counts
// as missing.
bool DocumentScreenModel::ownerMissing() const
{
    if (m_owner == 0)
        return false;
    for (const auto &person : m_everyone)
        if (person->id() == m_owner)
            return false;
    return true;
}

std::optional<QString> DocumentScreenModel::ownerLabel() const
{
    // Checked first: ownerPerson() is null for a missing owner as well, and the label would end up
    // as "我的". It also has to precede the empty-list check, since the missing owner may have been
    // the only other person.
    if (ownerMissing())
        return recordText("没有归属的证件");
    if (otherPeople().isEmpty())
        return std::nullopt;
    if (const auto person = ownerPerson())
        return person->displayLabel();
    return localizedText(QString::fromUtf8(kMine), kOwnerContext);
}

QString DocumentScreenModel::headerSubtitle() const
{
    QStringList parts;
    if (const auto label = ownerLabel())
        parts << *label;
    const auto *entry = catalogued(m_type);
    parts << (entry ? localizedText(entry->group) : recordText("其他"));
    return parts.join(QStringLiteral(" · "));
}

QVariantList DocumentScreenModel::ownerOptions() const
{
    const QString language = currentLanguage();
    QVariantList out;
    out.append(QVariantMap{{QStringLiteral("value"), qint64(0)},
                           {QStringLiteral("label"), recordText("我")},
                           {QStringLiteral("symbol"), QStringLiteral("person.crop.circle.fill")}});
    for (const auto &person : otherPeople()) {
        out.append(QVariantMap{
            {QStringLiteral("value"), person->id()},
            {QStringLiteral("label"), joinedNames(personLabel(person->name(), person->realName(), language),
                                                  localizedRelation(person->relation(), language))
                                          .left(100)},
            {QStringLiteral("relation"), person->relation()},
            {QStringLiteral("gender"), person->gender()},
        });
    }
    return out;
}

// A missing owner shows the chips even with nobody else on record, so that the document can still
// be given to the user.
bool DocumentScreenModel::showOwnerChips() const
{
    return !otherPeople().isEmpty() || ownerMissing();
}

QVariantList DocumentScreenModel::typeOptions() const
{
    const QString language = currentLanguage();
    QVariantList out;
    for (const QString &key : DocTypes::pickerKeys(m_deps.region->current(), m_type))
        out.append(QVariantMap{{QStringLiteral("value"), key}, {QStringLiteral("label"), DocTypes::name(key, language)}});
    return out;
}

bool DocumentScreenModel::showNumber() const
{
    const auto *entry = catalogued(m_type);
    // Hidden only if the type has no number and the loaded record held none. With a stored "123"
    // under such a type the field stays, even after its text is cleared, because the loaded value
    // decides.
    return !(entry && !entry->hasNumber && blankTrimmed(m_storedNumber).isEmpty());
}

bool DocumentScreenModel::numberConcealed() const
{
    // Either a reveal on this screen or the shared verification flag is enough. Masking depends on
    // the loaded number, so one typed into a new document is not concealed.
    const bool verified = m_numberShown || (m_deps.ownerVerification && m_deps.ownerVerification->verified);
    return !verified && !m_storedNumber.isEmpty();
}

QString DocumentScreenModel::concealedNumber() const
{
    return numberTail(m_storedNumber, currentLanguage());
}

void DocumentScreenModel::revealNumber()
{
    if (!numberConcealed())
        return;
    // The callback sets a flag that nothing in this class resets, so the number stays visible for
    // as long as this model lives. `edited` makes the view read the concealed state again.
    m_gate.confirmOwner(recordText("查看%1").arg(title()), recordText("这台电脑没有可用的身份验证服务，号码保持隐藏"), [this] {
        m_numberShown = true;
        emit edited();
    });
}

bool DocumentScreenModel::showExpiry() const
{
    const auto *entry = catalogued(m_type);
    // Same rule as for the number: an expiry loaded with the record keeps the field open for a
    // type that normally has none.
    return !(entry && !entry->hasExpiry && !m_storedExpiry);
}

QString DocumentScreenModel::holderPlaceholder() const
{
    if (const auto person = ownerPerson()) {
        const QString real = blankTrimmed(person->realName());
        return real.isEmpty() ? blankTrimmed(person->name()) : real;
    }
    return recordText("留空则用个人档案里的真实姓名");
}

QString DocumentScreenModel::countdown() const
{
    const auto level = docLevel(today(), m_type, m_expiry);
    if (!level)
        return QString();
    return expiryCountdownText(level->second)
        + (isLongValidityKind(m_type) ? recordText(" · 出境类证件会提前 180 天开始提醒")
                                      : recordText(" · 会在到期前 30、7、1 天提醒"));
}

QString DocumentScreenModel::countdownLevel() const
{
    const auto level = docLevel(today(), m_type, m_expiry);
    if (!level)
        return QStringLiteral("none");
    // Expired and urgent share one colour level. The calmer levels give the same "none" as a
    // document without a level, so the view handles three values.
    switch (level->first) {
    case DocLevel::expired:
    case DocLevel::urgent:
        return QStringLiteral("danger");
    case DocLevel::soon:
        return QStringLiteral("warning");
    default:
        return QStringLiteral("none");
    }
}

bool DocumentScreenModel::showRenewal() const
{
    const auto *entry = catalogued(m_type);
    // Needs a stored record and a day in the form. The last condition repeats showExpiry(), so the
    // question is not offered while the expiry field is hidden.
    return m_id != 0 && m_expiry && !(entry && !entry->hasExpiry && !m_storedExpiry);
}

void DocumentScreenModel::save()
{
    if (!m_deps.store)
        return;
    const QString trimmedName = m_name.trimmed();
    // "other" has no catalogue label to fall back on, so its name is the one required field.
    if (m_type == QLatin1String("other") && trimmedName.isEmpty()) {
        toast(recordText("请填写证件名称"));
        return;
    }
    auto document = stored();
    // True for a new document and also when the record behind a nonzero id has disappeared.
    const bool created = !document;
    const QDateTime at = now();
    if (created) {
        document = std::make_shared<Document>(nextRecordNumber<Document>(), m_type, trimmedName, QString(), QString(),
                                              std::nullopt, std::nullopt, QString(), std::nullopt, at, at,
                                              std::nullopt);
        document->setUid(newUid(quint64(at.toMSecsSinceEpoch())));
        m_deps.store->context().insert(document);
    }
    // Both old values must be read before the setters run, because the number and expiry rules
    // below depend on what was stored before.
    const auto prevExpiry = document->expiryDay();
    const QString prevNumber = document->number();
    const auto *entry = catalogued(m_type);
    document->setType(m_type);
    // A typed name counts only for "other". Other types take the catalogue label, and an
    // uncatalogued one takes its key.
    if (m_type == QLatin1String("other") && !trimmedName.isEmpty())
        document->setName(trimmedName);
    else
        document->setName(entry ? entry->label : m_type);
    document->setNumber(DocTypes::blankIfNumberless(m_type, prevNumber, m_number));
    document->setHolder(m_holder);
    document->setIssuedAt(m_issued ? std::optional<qint64>(m_issued->dayNumber()) : std::nullopt);
    std::optional<qint64> expiry;
    // A type without expiry keeps a day only if the record already had one. On a new record a day
    // of 20000 is dropped, while a record holding 19000 that is edited to 20000 stores 20000.
    if (entry && !entry->hasExpiry) {
        if (m_expiry && prevExpiry)
            expiry = m_expiry->dayNumber();
    } else if (m_expiry) {
        expiry = m_expiry->dayNumber();
    }
    document->setExpiry(expiry);
    document->setNote(m_note);
    // References of photos still downloading by sync are not in the list; keep them after it.
    QStringList images = m_photos;
    QStringList storedNames;
    if (document->imagePath())
        storedNames << *document->imagePath();
    storedNames << document->extraImages();
    // With "a.jpg" and "sha256:ab" stored and only "b.jpg" in the form, the result is "b.jpg",
    // "sha256:ab": the reference survives, while "a.jpg" was taken out by the user and goes.
    for (const QString &name : storedNames)
        if (name.startsWith(QLatin1String("sha256:")) && !images.contains(name))
            images << name;
    document->setImages(images);
    document->setUpdatedAt(at);
    const std::optional<qint64> newPersonId = m_owner != 0 ? std::optional<qint64>(m_owner) : selfPersonId();
    // A pending link is dropped only when the owner really changes, so saving other fields leaves
    // it in place.
    if (newPersonId != document->personId()) {
        if (m_deps.dropPendingOwnerLink)
            m_deps.dropPendingOwnerLink(document->uid());
        document->setPersonId(newPersonId);
    }
    // Filled in on creation only; clearing the holder of an existing record is respected.
    if (created && blankTrimmed(document->holder()).isEmpty())
        document->setHolder(defaultHolderName(*m_deps.store, m_owner != 0 ? std::optional<qint64>(m_owner) : std::nullopt,
                                              m_owner == 0));
    if (!RecordScreenModel::save()) {
        // The form stays for another try; a new record is taken back so it is not stored twice.
        if (created)
            m_deps.store->context().remove(document);
        return;
    }
    toast(recordText("已保存"));
    close();
}

// The image names are read before the record is removed, since they are needed afterwards for the
// cleanup. If storing the deletion fails, the files and the screen both stay. A new or already
// deleted document just closes the screen.
void DocumentScreenModel::remove()
{
    if (m_deps.store) {
        if (const auto document = stored()) {
            const QStringList images = document->imageNames();
            m_deps.store->context().remove(document);
            if (!RecordScreenModel::save())
                return;
            // Only after the deletion is stored, and only files no record names any more.
            DataToolsSupport::removeUnusedImages(*m_deps.store, LocalImage::directory(), images);
        }
    }
    close();
}

QString DocumentScreenModel::renewalPrompt(const Day &expiry) const
{
    const QString language = currentLanguage();
    // Stays empty for a missing owner, so the question names nobody instead of claiming the
    // document is the user's. A person without a relation is called "家人".
    QString ownerWords;
    if (const auto person = ownerPerson())
        ownerWords = recordText("我%1%2的")
                         .arg(person->relation().isEmpty() ? recordText("家人") : person->relation(), person->name());
    else if (!ownerMissing())
        ownerWords = localizedText(QString::fromUtf8(kMy), kRenewalContext);
    const QString date = language == QLatin1String("en")
        ? expiry.longText(language)
        : expiry.description();
    // All five values go into one arg() call, which replaces the markers in a single pass. A "%1"
    // inside a typed name is therefore left as it is; chained calls would substitute into it. The
    // countdown is a difference of day numbers: 20030 against today's 20000 gives 30.
    return recordText("%1%2（%3）到期日是 %4，%5。请告诉我怎么续办、需要准备什么材料、去哪里办，并帮我安排提醒。")
        .arg(ownerWords, DocTypes::title(m_type, m_name), DocTypes::name(m_type, language), date,
             expiryCountdownText(expiry.dayNumber() - today().dayNumber(), language));
}

void DocumentScreenModel::askRenewal()
{
    if (m_expiry && m_deps.navigator)
        m_deps.navigator->openChat(renewalPrompt(*m_expiry));
}

void DocumentScreenModel::addPhoto(const QString &name)
{
    // The name is later turned into a file path, so a malformed one is refused before it enters
    // the list.
    if (name.isEmpty() || !LocalImage::isValidName(name)) {
        toast(recordText("图片读取失败"));
        return;
    }
    m_photos << name;
    emit photosChanged();
    // Counted after the append, so the flag is true only when this is the form's sole photo.
    recognize(name, m_photos.size() == 1);
}

void DocumentScreenModel::addDroppedFiles(const QList<QUrl> &files)
{
    // Each file stands alone: a refused or unreadable one is skipped and the rest are still added.
    for (const QUrl &file : files) {
        if (!file.isLocalFile())
            continue;
        if (const QString refusal = ChosenFiles::readRefusal(file.toLocalFile()); !refusal.isEmpty()) {
            toast(refusal);
            continue;
        }
        // The store's reader refuses what is not an image and oversized pictures.
        const QStringList stored = LocalImage::save({file});
        if (stored.isEmpty())
            continue;
        m_photos << stored.first();
        emit photosChanged();
        recognize(stored.first(), m_photos.size() == 1);
    }
}

void DocumentScreenModel::movePhoto(int from, int to)
{
    if (from < 0 || from >= m_photos.size())
        return;
    const QString name = m_photos.takeAt(from);
    // `to` counts positions after the photo has been taken out. Moving 0 to 2 in a, b, c leaves b,
    // c and inserts at 2, giving b, c, a; a target of 9 is bounded to 2 as well.
    m_photos.insert(qBound(0, to, int(m_photos.size())), name);
    emit photosChanged();
}

void DocumentScreenModel::deletePhoto(int index)
{
    if (index < 0 || index >= m_photos.size())
        return;
    // The file stays: the stored record may still name it until the form is saved.
    m_photos.removeAt(index);
    emit photosChanged();
}

void DocumentScreenModel::setScanning(bool scanning, bool failed)
{
    m_scanning = scanning;
    m_scanFailed = failed;
    emit scanChanged();
}

// The checks run from service to consent to file, so without consent the photo is not even read.
// Each early exit leaves the photo in the list and changes only the banner state.
void DocumentScreenModel::recognize(const QString &name, bool first)
{
    m_scanFailed = false;
    const QList<ScanRoute::Pick> picks = m_deps.scanPicks ? m_deps.scanPicks() : QList<ScanRoute::Pick>();
    m_canScan = !picks.isEmpty();
    if (picks.isEmpty() || !m_deps.scanClient || !m_deps.questions) {
        m_scanFailed = true;
        emit scanChanged();
        return;
    }
    // The name is parked, once at most, until acceptConsent() calls this method again for it.
    if (!(m_deps.aiConsent && m_deps.aiConsent())) {
        if (!m_waitingConsent.contains(name))
            m_waitingConsent << name;
        emit scanChanged();
        return;
    }
    // A photo that cannot be read or converted is no reason to wait: the form is filled by hand.
    QFile file(LocalImage::path(name));
    // Building the QFile opens nothing; the name is checked before open() is reached.
    if (!LocalImage::isValidName(name) || !file.open(QIODevice::ReadOnly)) {
        m_scanFailed = true;
        emit scanChanged();
        return;
    }
    const QByteArray stored = file.readAll();
    // The thumbnail step hands back what it cannot decode unchanged: decode it here first.
    const QByteArray data = readImageData(stored).isNull() ? QByteArray() : thumbnailJPEG(stored);
    if (data.isEmpty()) {
        m_scanFailed = true;
        emit scanChanged();
        return;
    }
    // A data URL, for example "data:image/jpeg;base64,..." for JPEG data. The type is taken from
    // the converted bytes, not from the stored file.
    const QString image =
        QStringLiteral("data:") + imageMimeType(data) + QStringLiteral(";base64,") + QString::fromLatin1(data.toBase64());
    setScanning(true, false);
    runScan(image, picks, first);
}

// The arguments are passed by value because they must live in the coroutine frame: recognize()
// returns at the first wait, and references to its locals would dangle.
QCoro::Task<void> DocumentScreenModel::runScan(QString image, QList<ScanRoute::Pick> picks, bool first)
{
    QPointer<DocumentScreenModel> self(this);
    OneShotQuestions *questions = m_deps.questions;
    const auto clientFor = m_deps.scanClient;
    // Copied because the catch block below runs before `self` is checked, when the model may
    // already be gone and `m_deps` with it.
    const auto markNoImages = m_deps.markNoImages;
    // Services are asked in order. An error or an empty result moves on to the next, and the first
    // reply ends the loop even if applyScan() finds nothing usable in it.
    for (int i = 0; i < picks.size(); ++i) {
        std::optional<OneShotQuestions::Scan> scan;
        try {
            auto request = questions->scan(image, clientFor(picks.at(i)));
            scan = co_await request;
        } catch (const LLMError &error) {
            if (error.kind == LLMError::Kind::unsupportedImage && markNoImages)
                markNoImages(picks.at(i));
        } catch (const std::exception &) {
        }
        // The screen may have been destroyed during the wait, so no member may be touched above
        // this check.
        if (!self)
            co_return;
        if (scan) {
            applyScan(*scan, first);
            co_return;
        }
    }
    setScanning(false, true);
}

void DocumentScreenModel::applyScan(const OneShotQuestions::Scan &scan, bool first)
{
    // A reply with only a name or a note counts as a failure, since none of the document's key
    // fields was read.
    if (!scan.type && !scan.number && !scan.holder && !scan.issuedAt && !scan.expiry) {
        setScanning(false, true);
        return;
    }
    // Built from the form as it is when the reply arrives, so text typed during the scan takes
    // part in the merge.
    OneShotQuestions::Scan current;
    current.type = m_type;
    current.name = nonEmpty(m_name);
    current.number = nonEmpty(m_number);
    current.holder = nonEmpty(m_holder);
    current.note = nonEmpty(m_note);
    current.issuedAt = m_issued;
    current.expiry = m_expiry;
    const OneShotQuestions::Scan merged = mergeScanFields(current, scan, first);
    // An uncatalogued type from the reply is dropped and the form keeps its own.
    if (merged.type && catalogued(*merged.type))
        m_type = *merged.type;
    // Model replies are bounded before they reach the form.
    if (merged.name)
        m_name = merged.name->left(200);
    if (merged.number)
        m_number = merged.number->left(200);
    if (merged.holder)
        m_holder = merged.holder->left(200);
    if (merged.issuedAt)
        m_issued = merged.issuedAt;
    if (merged.expiry)
        m_expiry = merged.expiry;
    // Fills an empty note only; one already in the form is not replaced.
    if (merged.note && m_note.isEmpty())
        m_note = merged.note->left(2000);
    emit edited();
    toast(recordText("已识别，请核对"));
    // Passes the current failure flag on, so that another photo failing during this scan is still
    // reported.
    setScanning(false, m_scanFailed);
}

void DocumentScreenModel::acceptConsent()
{
    if (m_deps.setAiConsent)
        m_deps.setAiConsent(true);
    // The list is emptied before the loop, because recognize() adds names to it again if consent
    // still reads as missing.
    const QStringList pending = std::exchange(m_waitingConsent, {});
    emit scanChanged();
    // Photos deleted while waiting are skipped. The first one is judged by its present place: if a
    // and b waited and were reordered to b, a, then b is treated as first.
    for (const QString &name : pending)
        if (m_photos.contains(name))
            recognize(name, m_photos.first() == name);
}

// Holding `recognition` by value keeps the callable and its captures alive until the awaited task
// ends.
QCoro::Task<void> DocumentScreenModel::runPendingRecognition(DocumentHandOver::Recognition recognition)
{
    QPointer<DocumentScreenModel> self(this);
    setScanning(true, false);
    // Handed to merging() next to the current form, so a type or owner chosen during the wait can
    // be told from the one the draft came with.
    const QString typeAtStart = m_type;
    const qint64 ownerAtStart = m_owner;
    DocumentRecognition result = DocumentRecognition::failed();
    try {
        auto running = recognition();
        result = co_await running;
    } catch (const std::exception &) {
        result = DocumentRecognition::failed();
    }
    if (!self)
        co_return;
    // Set without a signal here; each case below emits scanChanged itself, and a new case has to
    // do so too.
    m_scanning = false;
    switch (result.kind) {
    case DocumentRecognition::Kind::filled: {
        DocumentDraft form;
        form.type = m_type;
        form.number = m_number;
        form.holder = m_holder;
        form.issued = m_issued;
        form.expiry = m_expiry;
        form.note = m_note;
        form.ownerId = m_owner;
        const DocumentDraft merged = form.merging(result.draft, typeAtStart, ownerAtStart);
        m_type = merged.type.value_or(m_type);
        m_number = merged.number.left(200);
        m_holder = merged.holder.left(200);
        // Both dates are taken as merged, even when empty, whereas applyScan() leaves a date alone
        // if the merge has none.
        m_issued = merged.issued;
        m_expiry = merged.expiry;
        m_note = merged.note.left(2000);
        m_owner = merged.ownerId.value_or(m_owner);
        emit edited();
        emit scanChanged();
        toast(recordText("已识别，请核对后保存"));
        break;
    }
    case DocumentRecognition::Kind::failed:
        m_scanFailed = true;
        emit scanChanged();
        break;
    // Ends the form unsaved: the list is emptied first, then each validly named file is deleted
    // from disk and the screen is left.
    case DocumentRecognition::Kind::redirected: {
        const QDir images(LocalImage::directory());
        for (const QString &name : std::exchange(m_photos, {}))
            if (LocalImage::isValidName(name))
                QFile::remove(images.filePath(name));
        emit photosChanged();
        emit scanChanged();
        close();
        break;
    }
    }
}

// Callers make this their last step and touch no member after it; keep it that way, as the screen
// is being left.
void DocumentScreenModel::close()
{
    if (m_deps.navigator)
        m_deps.navigator->back();
}
