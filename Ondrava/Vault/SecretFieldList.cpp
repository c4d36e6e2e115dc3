/*
 * Keeps the rows a screen shows for one asset's fields and opens their sealed values through the
 * vault on demand. setFields builds the rows from the records; reveal and copy pass sealed values
 * through withSecret, which asks the vault at once when it is unlocked and otherwise parks the
 * work in the prompt. Revealed text stays in its row until it is hidden, the stored text changes
 * or the vault locks. On revealingChanged the capture guard is set from the number of rows shown
 * in clear, and a one-second timer refreshes one-time codes while any is shown.
 */
#include "SecretFieldList.h"

#include "CaptureExclusion.h"

#include "AssetRecord.h"
#include "AssetSecrets.h"
#include "AssetVault.h"
#include "VaultPrompt.h"

#include <QDateTime>
#include <QUrl>

SecretFieldList::SecretFieldList(VaultDeps services, VaultPrompt *prompt, QObject *parent)
    : QAbstractListModel(parent), m_services(std::move(services)), m_prompt(prompt)
{
    connect(m_services.vault, &AssetVault::lockedNow, this, &SecretFieldList::hideAll);
    if (auto guard = m_services.captureExclusion) {
        // The count is read when the signal arrives, so with two values shown, hiding one keeps
        // the exclusion and hiding the second ends it.
        connect(this, &SecretFieldList::revealingChanged, this, [this, guard] { guard->setExcluded(revealing() > 0); });
    }
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &SecretFieldList::tick);
}

SecretFieldList::~SecretFieldList()
{
    // A screen that leaves with secrets shown no longer asks for the exclusion.
    if (m_services.captureExclusion && revealing() > 0)
        m_services.captureExclusion->setExcluded(false);
}

void SecretFieldList::setFields(const QList<std::shared_ptr<AssetFieldRecord>> &records)
{
    const int before = revealing();
    QList<Row> rows;
    for (const auto &record : records) {
        // A field without a value has nothing to show or copy.
        if (record->value().isEmpty())
            continue;
        Row row;
        row.uid = record->uid();
        row.label = record->label();
        row.type = AssetFieldTypes::fromKey(record->type()).value_or(AssetFieldType::text);
        row.stored = record->value();
        // Either sign is enough: a secret type counts as sealed whatever its text looks like, and
        // text with the sealed prefix stays masked even when its type key was unknown and fell
        // back to text above.
        row.sealed = AssetFieldTypes::isSecret(row.type) || row.stored.startsWith(QLatin1String(sealedPrefix));
        // A value revealed before stays shown while the same sealed text is stored.
        const int old = rowOf(row.uid);
        if (old >= 0 && m_rows.at(old).stored == row.stored)
            row.revealed = m_rows.at(old).revealed;
        rows << row;
    }
    const bool countDiffers = rows.size() != m_rows.size();
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
    if (countDiffers)
        emit countChanged();
    emit fieldsChanged();
    if (before != revealing())
        emit revealingChanged();
}

bool SecretFieldList::hasSecret() const
{
    return std::any_of(m_rows.begin(), m_rows.end(),
                       [](const Row &row) { return AssetFieldTypes::isSecret(row.type) && !row.stored.isEmpty(); });
}

int SecretFieldList::rowOf(const QString &uid) const
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).uid == uid)
            return i;
    }
    return -1;
}

int SecretFieldList::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(m_rows.size());
}

int SecretFieldList::revealing() const
{
    return int(std::count_if(m_rows.begin(), m_rows.end(), [](const Row &r) { return r.revealed.has_value(); }));
}

// A bare host name fails for want of a scheme, and a scheme with no host after it fails too; the
// scheme's letter case does not matter.
bool SecretFieldList::isOpenable(const QString &value)
{
    const QUrl url(value, QUrl::StrictMode);
    const QString scheme = url.scheme().toLower();
    return url.isValid() && (scheme == QLatin1String("http") || scheme == QLatin1String("https")) && !url.host().isEmpty();
}

QVariant SecretFieldList::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return {};
    const Row &row = m_rows.at(index.row());
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    switch (role) {
    case LabelRole: return row.label;
    // The sealed text itself is not handed to the view; such a row answers with an empty value,
    // and SealedRole tells the two cases apart.
    case ValueRole: return row.sealed ? QString() : row.stored;
    case SealedRole: return row.sealed;
    case RevealedRole: return row.revealed.value_or(QString());
    case TotpRole: return row.sealed && row.type == AssetFieldType::totp && row.revealed.has_value();
    case CodeRole: {
        if (!row.revealed || row.type != AssetFieldType::totp)
            return QString();
        const auto code = AssetSecrets::totpCode(*row.revealed, now);
        // Grouped for reading: the code 123456 shows as "123 456".
        return code ? code->left(3) + QLatin1Char(' ') + code->mid(3) : QString();
    }
    case SecondsRole: return AssetSecrets::totpSecondsLeft(now);
    case CanOpenRole: return !row.sealed && row.type == AssetFieldType::url && isOpenable(row.stored);
    case UrlRole: return row.type == AssetFieldType::url;
    }
    return {};
}

QHash<int, QByteArray> SecretFieldList::roleNames() const
{
    return {{LabelRole, "label"}, {ValueRole, "value"},     {SealedRole, "sealed"},   {RevealedRole, "revealed"}, {TotpRole, "totp"},
            {CodeRole, "code"},   {SecondsRole, "seconds"}, {CanOpenRole, "canOpen"}, {UrlRole, "isUrl"}};
}

// Runs the action with the opened value, now or after an unlock. By the time a parked action runs,
// setFields may have replaced the rows, so it keeps the uid and looks up the row number and stored
// text again; if the field is gone by then, nothing happens.
void SecretFieldList::withSecret(int row, std::function<void(int, const QString &)> action)
{
    if (row < 0 || row >= m_rows.size())
        return;
    const QString uid = m_rows.at(row).uid;
    auto open = [this, uid, action] {
        const int at = rowOf(uid);
        if (at < 0)
            return;
        const AssetVault::Reveal result = m_services.vault->reveal(uid, m_rows.at(at).stored);
        if (const auto *value = std::get_if<AssetVault::Value>(&result))
            action(at, value->text);
        else if (std::holds_alternative<AssetVault::OtherKey>(result))
            m_services.say(tr("这个字段是用另一个主密码加密的（同步前在别的设备上设置的）。"));
        else
            m_services.say(tr("这个字段无法解开。"));
    };
    if (m_services.vault->isUnlocked()) {
        open();
    } else if (m_prompt) {
        // The prompt may outlive this list, and open captures a bare this; the QPointer check
        // keeps it from running on a deleted list.
        m_prompt->park([self = QPointer<SecretFieldList>(this), open] {
            if (self)
                open();
        });
    }
}

void SecretFieldList::reveal(int row)
{
    // Checked before withSecret, so a blocked reveal parks nothing and asks for no unlock; copy
    // does not make this check.
    if (m_services.vault->revealBlocked()) {
        m_services.say(tr("代办进行中，为防止被截屏，暂时不能显示明文。"));
        return;
    }
    withSecret(row, [this](int at, const QString &value) {
        m_rows[at].revealed = value;
        emit dataChanged(index(at), index(at));
        emit revealingChanged();
        if (m_rows.at(at).type == AssetFieldType::totp)
            m_ticker.start();
        emit secretUsed(false);
    });
}

void SecretFieldList::hide(int row)
{
    if (row < 0 || row >= m_rows.size() || !m_rows.at(row).revealed)
        return;
    // The ticker is not stopped here: its next tick stops it if no code is left on show.
    m_rows[row].revealed.reset();
    emit dataChanged(index(row), index(row));
    emit revealingChanged();
}

void SecretFieldList::hideAll()
{
    bool any = false;
    for (Row &row : m_rows) {
        any = any || row.revealed.has_value();
        row.revealed.reset();
    }
    m_ticker.stop();
    // A shown value implies at least one row, so the range from 0 to size minus one is valid; with
    // none shown, no signal goes out.
    if (any) {
        emit dataChanged(index(0), index(int(m_rows.size()) - 1));
        emit revealingChanged();
    }
}

void SecretFieldList::copy(int row)
{
    if (row < 0 || row >= m_rows.size())
        return;
    if (!m_rows.at(row).sealed) {
        if (m_services.copySecret)
            m_services.copySecret(m_rows.at(row).stored);
        m_services.say(tr("已复制"));
        return;
    }
    withSecret(row, [this](int at, const QString &value) {
        QString text = value;
        if (m_rows.at(at).type == AssetFieldType::totp) {
            // When a code can be made, it is copied in place of the value behind it, without the
            // space that CodeRole adds.
            if (const auto code = AssetSecrets::totpCode(value, QDateTime::currentSecsSinceEpoch()))
                text = *code;
        }
        if (m_services.copySecret)
            m_services.copySecret(text);
        m_services.say(tr("已复制"));
        emit secretUsed(true);
    });
}

void SecretFieldList::open(int row)
{
    if (row < 0 || row >= m_rows.size() || m_rows.at(row).sealed || !isOpenable(m_rows.at(row).stored))
        return;
    if (m_services.openAddress)
        m_services.openAddress(m_rows.at(row).stored);
}

void SecretFieldList::tick()
{
    bool any = false;
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).revealed && m_rows.at(i).type == AssetFieldType::totp) {
            any = true;
            // Only the code and the countdown change with time; naming the two roles spares the
            // view from reading the others again.
            emit dataChanged(index(i), index(i), {CodeRole, SecondsRole});
        }
    }
    if (!any)
        m_ticker.stop();
}
