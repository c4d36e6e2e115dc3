#include "FamilySyncScreenEngine.h"

#include "AppLanguage.h"
#include "FamilyError.h"
#include "FamilyMerges.h"
#include "FamilyMoves.h"
#include "FamilyRow.h"
#include "FamilySync.h"
#include "SyncEngine.h"

FamilySyncScreenEngine::FamilySyncScreenEngine(Config config, QObject *parent)
    : FamilyScreenEngine(parent), m_config(std::move(config))
{
    FamilySync *family = m_config.family;
    for (auto signal : {&FamilySync::nameChanged, &FamilySync::membersChanged, &FamilySync::devicesChanged,
                        &FamilySync::selfMemberUidChanged, &FamilySync::selfPersonIdChanged, &FamilySync::removedChanged,
                        &FamilySync::removedFromChanged, &FamilySync::lastErrorChanged, &FamilySync::isEnabledChanged})
        connect(family, signal, this, &FamilyScreenEngine::changed);
    // The open questions change with the asked and merged lists.
    connect(&family->merges(), &FamilyMerges::askedChanged, this, &FamilyScreenEngine::changed);
    if (m_config.personal)
        connect(m_config.personal, &SyncEngine::peersChanged, this, &FamilyScreenEngine::peersChanged);
}

bool FamilySyncScreenEngine::isEnabled() const
{
    return m_config.family->isEnabled();
}

bool FamilySyncScreenEngine::signedIn() const
{
    return m_config.signedIn && m_config.signedIn();
}

QString FamilySyncScreenEngine::name() const
{
    return m_config.family->name();
}

QList<std::shared_ptr<FamilyMember>> FamilySyncScreenEngine::members() const
{
    return m_config.family->members();
}

QList<std::shared_ptr<FamilyDevice>> FamilySyncScreenEngine::devices() const
{
    return m_config.family->devices();
}

std::optional<QString> FamilySyncScreenEngine::selfMemberUid() const
{
    return m_config.family->selfMemberUid();
}

std::optional<qint64> FamilySyncScreenEngine::selfPersonId() const
{
    return m_config.family->selfPersonId();
}

QString FamilySyncScreenEngine::lastError() const
{
    return m_config.family->lastError().value_or(QString());
}

std::optional<QString> FamilySyncScreenEngine::removedFrom() const
{
    const QString name = m_config.family->removedFrom();
    if (!m_config.family->removed() && name.isEmpty())
        return std::nullopt;
    return name;
}

void FamilySyncScreenEngine::acknowledgeRemoval()
{
    m_config.family->acknowledgeRemoval();
}

QList<SyncPeer> FamilySyncScreenEngine::peers() const
{
    return m_config.personal ? m_config.personal->peers() : QList<SyncPeer>();
}

std::optional<QString> FamilySyncScreenEngine::local(const QString &key) const
{
    return m_config.family->local(key);
}

void FamilySyncScreenEngine::setLocal(const QString &key, const std::optional<QString> &value)
{
    m_config.family->setLocal(key, value);
}

std::optional<QString> FamilySyncScreenEngine::memberOf(const Person &person) const
{
    const auto member = m_config.family->member(person);
    return member ? std::optional<QString>(member->uid()) : std::nullopt;
}

QList<FamilyScreenRow> FamilySyncScreenEngine::rows(const QList<std::shared_ptr<Person>> &people,
                                                    const std::optional<QString> &selfPersonUid,
                                                    const QHash<QString, QString> &profile) const
{
    QList<FamilyScreenRow> rows;
    for (const FamilyRow &row : buildFamilyRows(people, m_config.family->members(), selfPersonUid,
                                                m_config.family->selfMemberUid(), profile, currentLanguage()))
        rows << FamilyScreenRow{row.key,      row.person,   row.isSelf,   row.memberUid,
                                row.nickname, row.realName, row.relation, row.gender};
    return rows;
}

QList<MergePair> FamilySyncScreenEngine::pendingPairs(const QList<std::shared_ptr<Person>> &people,
                                                      const QHash<QString, QString> &profile) const
{
    return m_config.family->merges().pending(people, profile);
}

QCoro::Task<void> FamilySyncScreenEngine::create(QString name, bool includeSelf, QList<std::shared_ptr<Person>> people)
{
    auto creating = m_config.family->create(name, includeSelf, people);
    co_await creating;
}

QCoro::Task<void> FamilySyncScreenEngine::removeMember(QString memberUid)
{
    auto removal = m_config.family->removeMember(memberUid);
    co_await removal;
}

QCoro::Task<void> FamilySyncScreenEngine::leave(bool keepCopy)
{
    auto leaving = m_config.family->leave(keepCopy);
    co_await leaving;
}

std::shared_ptr<Person> FamilySyncScreenEngine::moveOut(qint64 personId)
{
    return m_config.family->moves().move(personId);
}

void FamilySyncScreenEngine::shareExisting(const QList<std::shared_ptr<Person>> &people)
{
    m_config.family->moves().shareExisting(people);
}

void FamilySyncScreenEngine::answerMerge(const MergePair &pair, bool merge,
                                         const std::function<void(const QString &)> &toast)
{
    ::answerMerge(m_config.family->merges(), pair, merge, [this] { familyChanged(); }, toast);
}

void FamilySyncScreenEngine::reload()
{
    m_config.family->reload();
}

void FamilySyncScreenEngine::familyChanged()
{
    if (m_config.familyChanged)
        m_config.familyChanged();
    else
        m_config.family->reload();
}

QString FamilySyncScreenEngine::errorText(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const FamilyError &failure) {
        return failure.message();
    } catch (const std::exception &failure) {
        return QString::fromUtf8(failure.what());
    } catch (...) {
    }
    return {};
}

bool FamilySyncScreenEngine::isKeyUpdating(std::exception_ptr error) const
{
    try {
        std::rethrow_exception(error);
    } catch (const FamilyError &failure) {
        return failure.kind() == FamilyError::Kind::keyUpdating;
    } catch (...) {
    }
    return false;
}
