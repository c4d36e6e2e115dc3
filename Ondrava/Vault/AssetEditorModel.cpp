/*
 * Holds the editable state of one asset, new or stored, and writes it to the store in a single
 * save. load() fills the rows from the record, from a waiting draft or from the template of the
 * kind; the setters then change only this state. save() checks the title and, when new secrets
 * need a locked vault, parks commit() in the prompt. commit() seals, stores, adds the chosen
 * mailbox links and looks for further ones; if it finds some, the editor waits for acceptLinks()
 * or declineLinks(), otherwise finish() closes it. A row keeps typed text in plain and a sealed
 * value in cipher, and its uid ties it to its stored record.
 */
#include "AssetEditorModel.h"

#include "AppLanguage.h"
#include "AssetDraft.h"
#include "AssetRecord.h"
#include "AssetRepository.h"
#include "AssetSecrets.h"
#include "AssetService.h"
#include "AssetVault.h"
#include "DataStore.h"
#include "HorizontalSpace.h"
#include "RecordNumbers.h"
#include "Uid.h"
#include "VaultPrompt.h"

#include <QDateTime>

namespace {

// One preset row of a kind, with its label in both languages as UTF-8 literals; defaultFields()
// decodes the one for the current language.
struct Template
{
    const char *zh;
    const char *en;
    AssetFieldType type;
};

// The order matters beyond display: load() puts a draft's login into the first username or email
// row and its secret into the first row of the same type, and ownMailboxUid() takes the first
// email row as the mailbox's own address.
QList<Template> templatesOf(AssetKind kind)
{
    using T = AssetFieldType;
    switch (kind) {
    case AssetKind::email:
        return {{"邮箱地址", "Email address", T::email}, {"密码", "Password", T::password}, {"绑定手机", "Phone", T::phone}, {"2FA", "2FA", T::totp}};
    case AssetKind::ai:
        return {{"登录邮箱", "Login email", T::email}, {"密码", "Password", T::password}, {"API Key", "API Key", T::apiKey}};
    case AssetKind::developer:
        return {{"用户名", "Username", T::username}, {"密码", "Password", T::password}, {"Access Token", "Access Token", T::apiKey}, {"2FA", "2FA", T::totp}};
    case AssetKind::wallet:
        return {{"地址", "Address", T::text}, {"助记词", "Seed phrase", T::secret}, {"私钥", "Private key", T::secret}};
    case AssetKind::server:
        return {{"主机", "Host", T::text}, {"用户名", "Username", T::username}, {"密码", "Password", T::password}, {"SSH 私钥", "SSH private key", T::secret}};
    case AssetKind::apiKey:
        return {{"Key", "Key", T::apiKey}, {"Endpoint", "Endpoint", T::url}};
    case AssetKind::note:
        return {{"内容", "Content", T::secret}};
    default:
        return {{"用户名 / 邮箱", "Username / email", T::username}, {"密码", "Password", T::password}, {"2FA", "2FA", T::totp}};
    }
}

bool english()
{
    return currentLanguage() == QLatin1String("en");
}

AssetEditorModel::DraftField addressField(const QString &address)
{
    AssetEditorModel::DraftField f;
    f.uid = newUid();
    f.label = english() ? QStringLiteral("URL") : QStringLiteral("网址");
    f.type = AssetFieldType::url;
    f.plain = address;
    return f;
}

// A field stored without a label takes its type's name as a fixed Chinese text, whatever the
// interface language: stored records read the same on every device.
QString storedDefaultLabel(AssetFieldType type)
{
    switch (type) {
    case AssetFieldType::text: return QStringLiteral("文本");
    case AssetFieldType::username: return QStringLiteral("用户名");
    case AssetFieldType::email: return QStringLiteral("邮箱");
    case AssetFieldType::password: return QStringLiteral("密码");
    case AssetFieldType::phone: return QStringLiteral("手机号");
    case AssetFieldType::url: return QStringLiteral("网址");
    case AssetFieldType::totp: return QStringLiteral("2FA 密钥");
    case AssetFieldType::apiKey: return QStringLiteral("API Key");
    case AssetFieldType::secret: return QStringLiteral("机密文本");
    case AssetFieldType::note: return QStringLiteral("备注");
    }
    return {};
}

QString serviceName(const AssetService &service)
{
    return english() ? service.en : service.zh;
}

QStringList splitTags(const QString &text)
{
    QStringList out;
    // Splits on the ASCII and the full-width comma and drops blank pieces, so "work, home，, x"
    // gives work, home and x.
    for (QString piece : text.split(QRegularExpression(QStringLiteral("[,，]")), Qt::SkipEmptyParts)) {
        piece = trimmedHorizontalSpace(piece);
        if (!piece.isEmpty())
            out << piece;
    }
    return out;
}

} // namespace

AssetEditorModel::AssetEditorModel(VaultDeps services, qint64 assetId, QObject *parent)
    : QObject(parent), m_services(std::move(services)), m_id(assetId), m_prompt(new VaultPrompt(this))
{
    load();
}

// Each call makes new uids, so replacing m_fields with this result cuts every tie to stored field
// records. That is why callers do it only for a new list or after untouched().
QList<AssetEditorModel::DraftField> AssetEditorModel::defaultFields(AssetKind kind, const QString &address)
{
    QList<DraftField> out;
    for (const Template &t : templatesOf(kind)) {
        DraftField f;
        f.uid = newUid();
        f.label = QString::fromUtf8(english() ? t.en : t.zh);
        f.type = t.type;
        out << f;
    }
    if (!address.isEmpty())
        out << addressField(address);
    return out;
}

void AssetEditorModel::load()
{
    // An id of 0 stands for an asset not yet stored, here and in the rest of the class.
    m_mailboxes = EmailLinkDetector::mailboxes(m_services.assets->library().assets,
                                               m_id != 0 ? std::optional<qint64>(m_id) : std::nullopt);
    if (m_id != 0) {
        if (const auto record = m_services.assets->record(m_id)) {
            m_title = record->title();
            // A kind key this program does not know becomes other, and below an unknown field type
            // becomes text, so the record still opens.
            m_kind = AssetKinds::fromKey(record->kind()).value_or(AssetKind::other);
            m_serviceId = record->serviceId();
            m_notes = record->notes();
            m_favorite = record->favorite();
            m_tags = decodeTags(record->tags()).join(QStringLiteral(", "));
            for (const auto &field : m_services.assets->fields(m_id)) {
                DraftField f;
                f.uid = field->uid();
                f.id = field->id();
                f.label = field->label();
                f.type = AssetFieldTypes::fromKey(field->type()).value_or(AssetFieldType::text);
                // A value goes to cipher if its type is secret or if it carries the sealed prefix.
                // The prefix check covers a field whose type key is unknown and was read as text:
                // its sealed value must not appear as editable plain text.
                const bool sealed = AssetFieldTypes::isSecret(f.type) || field->value().startsWith(QLatin1String(sealedPrefix));
                (sealed ? f.cipher : f.plain) = field->value();
                f.meta = field->meta();
                m_fields << f;
            }
            // An account without any secret (one the assistant made) gets a row to type its
            // password into, sealed on save; left empty, the row is not stored.
            if (std::none_of(m_fields.begin(), m_fields.end(), [](const DraftField &f) { return AssetFieldTypes::isSecret(f.type); })) {
                DraftField password;
                password.uid = newUid();
                password.type = AssetFieldType::password;
                m_fields << password;
            }
            return;
        }
    }
    // Reached for a new asset, and also when the id has no record. In the second case the method
    // returns before take(), so a waiting draft stays for an editor that creates an asset.
    m_fields = defaultFields(m_kind, QString());
    if (m_id != 0 || !m_services.draft)
        return;
    const auto draft = m_services.draft->take();
    if (!draft)
        return;
    m_title = draft->title;
    if (const AssetService *service = AssetService::find(draft->serviceId)) {
        m_serviceId = service->id;
        m_kind = service->kind;
        // Must come before the login and the secret are filled in, because it replaces all the
        // rows they are written to.
        m_fields = defaultFields(m_kind, service->url);
    }
    if (!draft->login.isEmpty()) {
        for (DraftField &f : m_fields) {
            if (f.type == AssetFieldType::username || f.type == AssetFieldType::email) {
                f.plain = draft->login;
                break;
            }
        }
    }
    // The secret goes into the first row of its type. If the template has none, as with an API key
    // in a note, a row is added for it.
    auto target = std::find_if(m_fields.begin(), m_fields.end(), [&](const DraftField &f) { return f.type == draft->secretType; });
    if (target == m_fields.end()) {
        DraftField f;
        f.uid = newUid();
        f.label = AssetFieldTypes::label(draft->secretType);
        f.type = draft->secretType;
        m_fields << f;
        // Appending may move the list's storage, so the iterator is taken again.
        target = m_fields.end() - 1;
    }
    // Stays in clear in the row until commit() seals it.
    target->plain = draft->secret;
}

QString AssetEditorModel::screenTitle() const
{
    return m_id != 0 ? tr("编辑「%1」").arg(m_title) : tr("新建资产");
}

// True while nothing would be lost by replacing the rows: no row has a sealed value, and any text
// present is an address from the catalogue. A label changed by hand does not count as touched.
bool AssetEditorModel::untouched() const
{
    return std::all_of(m_fields.begin(), m_fields.end(), [](const DraftField &f) {
        return f.cipher.isEmpty() && (f.plain.isEmpty() || (f.type == AssetFieldType::url && AssetService::urls().contains(f.plain)));
    });
}

void AssetEditorModel::setKind(int kind)
{
    if (kind < 0 || kind >= AssetKinds::all().size() || AssetKind(kind) == m_kind)
        return;
    m_kind = AssetKind(kind);
    // Once something is typed, a new kind changes only m_kind and the rows stay. The service is
    // kept in either case, and its address goes into the new template.
    if (untouched()) {
        const AssetService *service = AssetService::find(m_serviceId);
        m_fields = defaultFields(m_kind, service ? service->url : QString());
        emit fieldsChanged();
    }
    emit changed();
}

// Fits the rows to a service. Untouched rows are replaced by the whole template; otherwise only
// the address row is exchanged. It emits nothing, so callers must emit fieldsChanged.
void AssetEditorModel::applyTemplate(AssetKind kind, const QString &address)
{
    if (untouched()) {
        m_fields = defaultFields(kind, address);
        return;
    }
    // Only addresses the catalogue put there go; one the user typed stays, and no second is added.
    const QSet<QString> &catalogue = AssetService::urls();
    m_fields.removeIf([&](const DraftField &f) { return f.type == AssetFieldType::url && catalogue.contains(f.plain); });
    if (address.isEmpty())
        return;
    if (std::any_of(m_fields.begin(), m_fields.end(), [](const DraftField &f) { return f.type == AssetFieldType::url; }))
        return;
    m_fields << addressField(address);
}

void AssetEditorModel::pickService(const QString &serviceId)
{
    const AssetService *service = AssetService::find(serviceId);
    if (!service)
        return;
    // The title follows the service only if it is empty or equals a catalogue name in the current
    // language, as an earlier pick leaves it. A title the user typed stays.
    const bool titleReplaceable = m_title.isEmpty()
                                  || std::any_of(AssetService::all().begin(), AssetService::all().end(),
                                                 [this](const AssetService &s) { return serviceName(s) == m_title; });
    m_serviceId = service->id;
    m_kind = service->kind;
    if (titleReplaceable)
        m_title = serviceName(*service);
    applyTemplate(m_kind, service->url);
    emit fieldsChanged();
    emit changed();
}

void AssetEditorModel::chooseService(const QString &serviceId)
{
    if (AssetService::find(serviceId))
        return pickService(serviceId);
    // An id the catalogue does not know, such as an empty one, means no service. The title and
    // kind stay, and the empty address makes applyTemplate() take out the catalogue's own.
    m_serviceId.reset();
    applyTemplate(m_kind, QString());
    emit fieldsChanged();
    emit changed();
}

QList<AssetFieldType> AssetEditorModel::typeOptions(const DraftField &field)
{
    // A row with nothing but a sealed value may only move between secret types: under a plain
    // type, commit() would store the ciphertext as if it were ordinary text. After a replacement
    // is typed, all types are offered.
    if (!field.cipher.isEmpty() && field.plain.isEmpty())
        return {AssetFieldType::password, AssetFieldType::totp, AssetFieldType::apiKey, AssetFieldType::secret};
    return AssetFieldTypes::all();
}

QString AssetEditorModel::mailboxTitle(qint64 id) const
{
    for (const auto &m : m_mailboxes) {
        if (m.asset.id == id)
            return m.asset.title;
    }
    return {};
}

// Accepts only an address from m_mailboxes and merely notes the link on the row; the relation is
// made in commit(), when the asset surely has an id. The noted address is later compared with
// normalized(plain), so the addresses in m_mailboxes have to be in normalized form.
void AssetEditorModel::linkMailbox(int row, const QString &address)
{
    if (row < 0 || row >= m_fields.size())
        return;
    for (const auto &m : m_mailboxes) {
        if (m.address == address) {
            m_fields[row].plain = address;
            m_fields[row].linkTo = std::pair(m.asset.id, address);
            emit fieldsChanged();
            return;
        }
    }
}

QString AssetEditorModel::ownMailboxUid() const
{
    // The mailbox's own address (its first e-mail row) is never linked to another mailbox.
    if (m_kind == AssetKind::email) {
        for (const DraftField &f : m_fields) {
            if (f.type == AssetFieldType::email)
                return f.uid;
        }
    }
    return {};
}

// Works out what depends on a row's text and type: the types it may take and, for an e-mail line,
// either the link to be made on save or mailboxes to offer.
QVariantMap AssetEditorModel::extras(const DraftField &f, const QString &ownUid) const
{
    QVariantList options;
    for (AssetFieldType type : typeOptions(f))
        options << QVariantMap{{QStringLiteral("type"), int(type)}, {QStringLiteral("label"), AssetFieldTypes::label(type)}};
    QVariantMap out{{QStringLiteral("typeOptions"), options}, {QStringLiteral("mailLine"), false}};
    if (f.uid == ownUid || !EmailLinkDetector::looksLikeEmail(f.type, f.label, f.plain))
        return out;
    out.insert(QStringLiteral("mailLine"), true);
    const QString address = EmailLinkDetector::normalized(f.plain);
    // The link counts only while the text still gives the linked address. After an edit, or when
    // the mailbox is not in the list, the title is empty and the row offers mailboxes again.
    const QString linked = f.linkTo && f.linkTo->second == address ? mailboxTitle(f.linkTo->first) : QString();
    if (!linked.isEmpty()) {
        out.insert(QStringLiteral("linked"), tr("保存后关联「%1」").arg(linked));
        return out;
    }
    QStringList chips;
    for (const auto &m : EmailLinkDetector::matches(f.plain, m_mailboxes, 6))
        chips << m.address;
    out.insert(QStringLiteral("mailboxes"), chips);
    return out;
}

QVariantMap AssetEditorModel::rowInfo(int row, const QString &plain) const
{
    if (row < 0 || row >= m_fields.size())
        return {};
    // Works on a copy, so asking about the text in the input does not change the model.
    DraftField f = m_fields.at(row);
    f.plain = plain;
    return extras(f, ownMailboxUid());
}

QVariantList AssetEditorModel::fieldList() const
{
    const QString ownUid = ownMailboxUid();
    QVariantList out;
    for (const DraftField &f : m_fields) {
        QVariantMap row{{QStringLiteral("uid"), f.uid},
                        {QStringLiteral("label"), f.label},
                        {QStringLiteral("type"), int(f.type)},
                        {QStringLiteral("typeLabel"), AssetFieldTypes::label(f.type)},
                        {QStringLiteral("secret"), AssetFieldTypes::isSecret(f.type)},
                        {QStringLiteral("password"), f.type == AssetFieldType::password},
                        {QStringLiteral("value"), f.plain},
                        {QStringLiteral("stored"), !f.cipher.isEmpty()},
                        {QStringLiteral("placeholder"), !f.cipher.isEmpty() ? tr("已加密，输入新值可替换") : AssetFieldTypes::label(f.type)},
                        {QStringLiteral("strength"), AssetSecrets::passwordStrength(f.plain)}};
        row.insert(extras(f, ownUid));
        out << row;
    }
    return out;
}

// Emits nothing, for the same reason as setFieldValue() below.
void AssetEditorModel::setFieldLabel(int row, const QString &label)
{
    if (row >= 0 && row < m_fields.size() && m_fields[row].label != label)
        m_fields[row].label = label;
}

// Typing does not rebuild the rows (the input would lose the keyboard): the row asks `rowInfo`
// with the text it holds for what depends on it.
void AssetEditorModel::setFieldValue(int row, const QString &value)
{
    if (row >= 0 && row < m_fields.size() && m_fields[row].plain != value)
        m_fields[row].plain = value;
}

void AssetEditorModel::setFieldType(int row, int type)
{
    if (row < 0 || row >= m_fields.size() || type < 0 || type >= AssetFieldTypes::all().size())
        return;
    // The view offers only these options, but the call can come with any index, so the rule of
    // typeOptions() is applied again.
    if (!typeOptions(m_fields.at(row)).contains(AssetFieldType(type)))
        return;
    m_fields[row].type = AssetFieldType(type);
    emit fieldsChanged();
}

void AssetEditorModel::addField()
{
    // The new row has no label or value, and commit() drops it if it stays that way.
    DraftField f;
    f.uid = newUid();
    m_fields << f;
    emit fieldsChanged();
}

void AssetEditorModel::removeField(int row)
{
    if (row < 0 || row >= m_fields.size())
        return;
    m_fields.removeAt(row);
    emit fieldsChanged();
}

QString AssetEditorModel::generatePassword(int length, bool upper, bool digits, bool symbols) const
{
    // The length is forced into 8 to 64: 4 gives 8, and 100 gives 64.
    return AssetSecrets::generatePassword(std::clamp(length, 8, 64), upper, digits, symbols);
}

double AssetEditorModel::strengthOf(const QString &password) const
{
    return AssetSecrets::passwordStrength(password);
}

QStringList AssetEditorModel::kindLabels() const
{
    QStringList out;
    for (AssetKind kind : AssetKinds::all())
        out << AssetKinds::label(kind);
    return out;
}

QVariantList AssetEditorModel::services() const
{
    QVariantList out;
    for (const AssetService &s : AssetService::all())
        out << QVariantMap{{QStringLiteral("id"), s.id}, {QStringLiteral("name"), serviceName(s)}, {QStringLiteral("color"), QColor::fromRgb(s.color)}};
    return out;
}

void AssetEditorModel::setError(const QString &error)
{
    if (error != m_error) {
        m_error = error;
        emit errorChanged();
    }
}

void AssetEditorModel::save()
{
    // A second press after the save went through must not store the asset again.
    if (m_done || !m_links.isEmpty())
        return;
    if (trimmedHorizontalSpace(m_title).isEmpty())
        return setError(tr("请填写名称"));
    setError(QString());
    // Only secret rows with newly typed text need the vault. An asset whose sealed values are left
    // alone can be renamed or retagged while the vault is locked.
    const bool sealing = std::any_of(m_fields.begin(), m_fields.end(), [](const DraftField &f) {
        return AssetFieldTypes::isSecret(f.type) && !f.plain.isEmpty();
    });
    if (sealing && !m_services.vault->isUnlocked()) {
        // The editor may be closed before the prompt runs this; the QPointer is then null and
        // nothing happens.
        m_prompt->park([self = QPointer<AssetEditorModel>(this)] {
            if (self)
                self->commit();
        });
        return;
    }
    commit();
}

void AssetEditorModel::commit()
{
    // Every new secret value is sealed before the store is touched: a refused seal leaves
    // nothing changed for the autosave to write, and the editor keeps what was typed.
    QList<DraftField> kept;
    for (const DraftField &f : m_fields) {
        // Drops rows with no label, text or sealed value, such as the password row load() adds. A
        // template row has a label, so it is stored even with an empty value.
        if (!f.label.isEmpty() || !f.plain.isEmpty() || !f.cipher.isEmpty())
            kept << f;
    }
    QHash<QString, std::pair<QString, QString>> sealed; // uid → value, meta
    for (const DraftField &f : kept) {
        if (!AssetFieldTypes::isSecret(f.type) || f.plain.isEmpty())
            continue;
        // The uid goes into the seal, so the record that receives this value must have the same
        // uid.
        const auto value = m_services.vault->sealFieldValue(f.uid, f.plain);
        // Returns before holdSaves(), so there is nothing to roll back or release.
        if (!value)
            return setError(tr("主密码错误"));
        AssetFieldMeta meta;
        if (f.type == AssetFieldType::password)
            meta = m_services.vault->passwordMeta(f.plain);
        else
            meta.changedAt = QDateTime::currentMSecsSinceEpoch();
        sealed.insert(f.uid, {*value, meta.toJSON()});
    }

    DataStore &store = *m_services.store;
    // From here on every way out must release the saves: fail() does so on errors, and the success
    // path does it after store.save().
    store.context().holdSaves();
    const auto fail = [&] {
        // Rolled back before the release, so no half-written asset is pending when saves may run
        // again.
        store.context().rollback();
        store.context().releaseSaves();
        setError(tr("操作失败"));
    };
    std::shared_ptr<AssetRecord> asset = m_id != 0 ? m_services.assets->record(m_id) : nullptr;
    // Also taken when an asset with an id no longer has a record; it is then stored as a new one
    // under a new number.
    if (!asset) {
        const qint64 number = nextRecordNumber<AssetRecord>();
        // A number of 0 means none could be given, so the whole save is undone.
        if (number == 0)
            return fail();
        asset = std::make_shared<AssetRecord>(number, QString());
        store.context().insert(asset);
    }
    asset->setTitle(trimmedHorizontalSpace(m_title));
    asset->setKind(AssetKinds::key(m_kind));
    asset->setServiceId(m_serviceId);
    asset->setNotes(m_notes);
    asset->setFavorite(m_favorite);
    asset->setUpdatedAt(QDateTime::currentDateTimeUtc());
    asset->setTags(encodeTags(splitTags(m_tags)));

    QSet<QString> keptUids;
    for (const DraftField &f : kept)
        keptUids.insert(f.uid);
    QHash<QString, std::shared_ptr<AssetFieldRecord>> byUid;
    for (const auto &record : m_services.assets->fields(asset->id())) {
        // Removes the records of rows that were deleted or left wholly empty.
        if (!keptUids.contains(record->uid()))
            store.context().remove(record);
        else if (!byUid.contains(record->uid()))
            byUid.insert(record->uid(), record);
    }
    for (int i = 0; i < kept.size(); ++i) {
        const DraftField &f = kept.at(i);
        auto record = byUid.value(f.uid);
        // A row without a record is new, or comes from a template that replaced the old rows.
        if (!record) {
            const qint64 number = nextRecordNumber<AssetFieldRecord>();
            if (number == 0)
                return fail();
            record = std::make_shared<AssetFieldRecord>(number, asset->id(), QString(), QString(), QStringLiteral("text"));
            record->setUid(f.uid);
            store.context().insert(record);
        }
        // The password row load() adds has no label, so once filled it is stored as "密码".
        record->setLabel(f.label.isEmpty() ? storedDefaultLabel(f.type) : f.label);
        record->setType(AssetFieldTypes::key(f.type));
        // The position in the list is stored as the sort value. Rows dropped above leave no gap,
        // because i counts only kept rows.
        record->setSort(i);
        record->setMeta(f.meta);
        // A newly sealed value replaces both the value and the old meta set just above, since that
        // meta described the previous secret.
        if (const auto it = sealed.constFind(f.uid); it != sealed.constEnd()) {
            record->setValue(it->first);
            record->setMeta(it->second);
        } else {
            // Typed text reaches this branch only for types that are not secret, because a secret
            // row with text has an entry in sealed. A secret row left as it was has an empty plain
            // and writes its cipher back.
            record->setValue(!f.plain.isEmpty() ? f.plain : f.cipher);
        }
    }
    if (!store.save())
        return fail();
    store.context().releaseSaves();
    m_savedId = asset->id();
    // The editor now edits what it stored: whatever follows updates this asset.
    m_id = m_savedId;
    m_savedTitle = asset->title();
    // Relations need the stored asset's id, so they come after the save. A link whose row has
    // since been edited to another address is skipped.
    for (const DraftField &f : kept) {
        if (f.linkTo && EmailLinkDetector::normalized(f.plain) == f.linkTo->second)
            m_services.assets->addRelation(m_savedId, f.linkTo->first, EmailLinkDetector::relationType(f.label), f.linkTo->second);
    }

    // Read again after the relations above were added, so that the suggestions are worked out with
    // them present.
    const AssetLibrary library = m_services.assets->library();
    if (const Asset *saved = library.asset(m_savedId)) {
        m_links = EmailLinkDetector::suggestions(*saved, library.assets, library.relations);
        if (!m_links.isEmpty()) {
            emit linksChanged();
            // The asset is stored, but the editor stays open for the answer; until then the
            // entries in m_links make save() return at once.
            return;
        }
    }
    finish();
}

void AssetEditorModel::finish()
{
    // Set before the signals, so a handler that calls save() again finds it done.
    m_done = true;
    emit doneChanged();
    emit closed(m_savedId);
}

QString AssetEditorModel::linkQuestion() const
{
    if (m_links.isEmpty())
        return {};
    QStringList sentences;
    for (const auto &s : m_links)
        sentences << tr("%1 就是已录入的「%2」").arg(s.address, s.target.title);
    // Both texts go in through one arg() call, so a title that itself contains "%2" is shown as
    // typed and not filled in.
    return tr("「%1」里，%2。关联后，邮箱失守时会提示这个账号也受影响。").arg(m_savedTitle, sentences.join(QStringLiteral("；")));
}

void AssetEditorModel::acceptLinks()
{
    // m_links is emptied first, so linkQuestion() is already empty when linksChanged goes out.
    for (const auto &s : std::exchange(m_links, {}))
        m_services.assets->addRelation(m_savedId, s.target.id, s.type, s.address);
    emit linksChanged();
    finish();
}

void AssetEditorModel::declineLinks()
{
    // The refused targets are recorded on the asset by uid, not by record id, and in one call for
    // all of them.
    QStringList uids;
    for (const auto &s : std::exchange(m_links, {}))
        uids << s.target.uid;
    m_services.assets->addNoLinkTo(m_savedId, uids);
    emit linksChanged();
    finish();
}
