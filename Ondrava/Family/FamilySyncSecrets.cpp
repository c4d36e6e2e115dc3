// The family secrets record: the family key this user's own devices hand each other through
// the personal circle, and what a device does with the one it reads there.
#include "FamilySync.h"

#include "Base64Url.h"
#include "CircleRekey.h"
#include "FamilyLocalKeys.h"
#include "SyncState.h"
#include "Uid.h"
#include "SyncEntities.h"

using namespace FamilyLocalKeys;

namespace {

QString text(const SyncFields &fields, const QString &name)
{
    const auto it = fields.constFind(name);
    if (it == fields.cend() || it->kind() != SyncValue::Kind::string)
        return {};
    return it->text();
}

// A record without a key says the user left: which choice, and (since devices name it) of
// which circle.
std::optional<QString> leaveOf(const std::optional<SyncFields> &record)
{
    if (!record || !text(*record, QStringLiteral("familyKey")).isEmpty())
        return std::nullopt;
    return text(*record, QStringLiteral("left")) + u'|' + text(*record, QStringLiteral("leftCircle"));
}

} // namespace

// ---- the family secrets record -------------------------------------------------------------

QString FamilySync::secretsUid()
{
    static const QString uid = stableUid(SyncEntities::secrets, QStringLiteral("family"));
    return uid;
}

QString FamilySync::encodeFamilyKey(const QByteArray &secret)
{
    return Base64Url::encode(secret);
}

std::optional<QByteArray> FamilySync::decodeFamilyKey(const QString &text)
{
    QString standard = text;
    standard.replace(QLatin1Char('-'), QLatin1Char('+')).replace(QLatin1Char('_'), QLatin1Char('/'));
    while (standard.size() % 4 != 0)
        standard.append(QLatin1Char('='));
    for (const QChar c : standard)
        if (c.unicode() > 0x7f)
            return std::nullopt;
    const auto decoded = QByteArray::fromBase64Encoding(standard.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded || decoded.decoded.size() != 32)
        return std::nullopt;
    return *decoded;
}

SyncFields FamilySync::secretFields()
{
    const auto keys = m_engine->keys();
    if (!keys) {
        const auto leave = mark(Mark::pendingLeave);
        if (!leave)
            return {};
        return {{QStringLiteral("familyKey"), SyncValue::string({})},
                {QStringLiteral("familyName"), SyncValue::string({})},
                {QStringLiteral("memberUid"), SyncValue::string({})},
                {QStringLiteral("left"), SyncValue::string(*leave)},
                {QStringLiteral("leftCircle"), SyncValue::string(mark(Mark::leftCircle).value_or(QString()))}};
    }
    const auto member = m_local->get(memberKey);
    if (!member)
        return {};
    // A key that may still change is not handed on: the other devices would follow a loser.
    if (!m_rekeyer || !m_rekeyer->isSettled())
        return {};
    return {{QStringLiteral("familyKey"), SyncValue::string(encodeFamilyKey(keys->secret))},
            {QStringLiteral("familyName"), SyncValue::string(m_local->get(familyNameKey).value_or(QString()))},
            {QStringLiteral("memberUid"), SyncValue::string(*member)},
            {QStringLiteral("left"), SyncValue::string({})},
            {QStringLiteral("leftCircle"), SyncValue::string({})}};
}

std::optional<QString> FamilySync::recordedLeave() const
{
    if (!m_personal || !m_personal->isEnabled())
        return std::nullopt;
    return leaveOf(m_personal->state().shadow(SyncEntities::secrets, secretsUid()).value);
}

void FamilySync::clearPendingLeave()
{
    if (m_engine->keys())
        return;
    setMark(Mark::pendingLeave, std::nullopt);
}

void FamilySync::checkOwnFamily(const std::optional<SyncKeys> &candidate)
{
    if (!m_personal || !m_personal->isEnabled())
        return;
    const auto record = m_personal->state().shadow(SyncEntities::secrets, secretsUid()).value;
    if (!record)
        return;
    const auto secret = decodeFamilyKey(text(*record, QStringLiteral("familyKey")));
    if (!secret)
        return;
    const auto keys = SyncKeys::fromSecret(*secret);
    if (!keys)
        return;
    if (candidate && candidate->circleId == keys->circleId)
        return;
    if (mark(Mark::leftCircle) == keys->circleId)
        return;
    throw FamilyError::otherOwnDevice(text(*record, QStringLiteral("familyName")));
}

QCoro::Task<void> FamilySync::adoptSecrets(SyncEngine &personal)
{
    // Whether this device is in a family is known once the family circle's own key was read:
    // before, the record of the family it is in would read as an invitation to join it anew.
    {
        auto reading = m_engine->readKeys();
        if (!co_await reading)
            co_return;
    }
    const auto record = personal.state().shadow(SyncEntities::secrets, secretsUid()).value;
    if (!record)
        co_return;
    const QString keyText = text(*record, QStringLiteral("familyKey"));
    const auto secret = decodeFamilyKey(keyText);
    const auto keys = secret ? SyncKeys::fromSecret(*secret) : std::nullopt;
    try {
        if (!keyText.isEmpty()) {
            if (!keys)
                co_return;
            if (isEnabled()) {
                if (m_engine->keys() && m_engine->keys()->secret == keys->secret)
                    co_return;
                auto adopting = adoptNewKey(*keys);
                co_await adopting;
            } else {
                auto joining = joinFromSecrets(*keys, text(*record, QStringLiteral("familyName")),
                                               text(*record, QStringLiteral("memberUid")));
                co_await joining;
            }
        } else if (isEnabled()) {
            // The leave this device joined its family after was of an earlier one:
            // until the record says more (after the user says who they are), it stays in.
            if (leaveOf(record) == mark(Mark::passedLeave))
                co_return;
            auto following = followLeave(text(*record, QStringLiteral("left")) != QLatin1String("wipe"));
            co_await following;
        }
    } catch (...) {
        // The next personal run reads the record again and retries.
    }
}
