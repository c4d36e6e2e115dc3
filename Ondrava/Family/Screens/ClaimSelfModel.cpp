/*
 * Lets the user claim a family person as themselves. The first showing with an engine at hand
 * reads the people and the document count and keeps them; claim() then turns the picked uid into
 * an optional and hands it to the run() coroutine, which awaits the engine and reports the
 * outcome. The busy flag covers that whole span, and one changed signal serves all the properties.
 */
#include "ClaimSelfModel.h"

#include "FamilyScreens.h"
#include "IconSystem.h"
#include "OutdatedPeers.h"

ClaimSelfModel::ClaimSelfModel(FamilyScreens *services, QObject *parent) : QObject(parent), m_services(services)
{
    // The notice and the check follow the own circle's devices.
    if (services && services->engine()) {
        // The three signals share one signature, which lets their member pointers sit in one list;
        // each is passed on as changed, so QML reads outdated() again.
        for (auto signal : {&FamilyScreenEngine::changed, &FamilyScreenEngine::peersChanged,
                            &FamilyScreenEngine::syncingChanged})
            connect(services->engine(), signal, this, &ClaimSelfModel::changed);
    }
}

QVariantList ClaimSelfModel::people() const
{
    QVariantList rows;
    // An empty list here means not read yet or nobody to claim; loaded() tells the two apart.
    if (!m_people)
        return rows;
    for (const FamilyClaimPerson &person : *m_people) {
        rows << QVariantMap{{QStringLiteral("uid"), person.uid},
                            {QStringLiteral("title"), person.title},
                            {QStringLiteral("subtitle"), person.subtitle.isEmpty() ? QVariant() : QVariant(person.subtitle)},
                            {QStringLiteral("tile"), IconSystem().forPerson(person.relation, person.gender, false)}};
    }
    return rows;
}

QString ClaimSelfModel::mineText() const
{
    // Zero stands both for a count not read yet and for nothing to share, and gives no sentence in
    // either case.
    if (m_mine <= 0)
        return {};
    return tr("你名下的 %n 份证件也会放进家庭，家里每个人都能看到和修改。", nullptr, int(m_mine));
}

QVariantList ClaimSelfModel::outdated() const
{
    QVariantList rows;
    if (!m_services || !m_services->engine())
        return rows;
    for (const SyncPeer &peer : m_services->engine()->outdatedPeers())
        rows << QVariantMap{{QStringLiteral("id"), peer.id}, {QStringLiteral("warning"), outdatedDeviceWarning(peer)}};
    return rows;
}

void ClaimSelfModel::appeared()
{
    // Set ahead of the early return, so that a second showing still counts as shown although
    // nothing is read again; run() asks to close only while this is true.
    m_shown = true;
    if (m_people || !m_services || !m_services->engine())
        return;
    // Read once: coming back to the screen does not read them again.
    m_people = m_services->engine()->unclaimedPeople();
    m_mine = m_services->engine()->ownDocumentsToShare();
    emit changed();
}

void ClaimSelfModel::claim(const QVariant &personUid)
{
    if (m_busy || !m_services || !m_services->engine())
        return;
    // The notice already says which device must be upgraded or removed.
    if (!m_services->engine()->outdatedPeers().isEmpty())
        return;
    // Must come before run(): a QCoro task starts at once and may finish before run() returns, and
    // setting the flag afterwards would then leave the screen busy.
    m_busy = true;
    emit changed();
    // Undefined, null and an empty string all count as no person picked, so the engine gets
    // nullopt; a uid such as "p1" is passed on as it is.
    const bool none = !personUid.isValid() || personUid.isNull() || personUid.toString().isEmpty();
    run(none ? std::nullopt : std::optional<QString>(personUid.toString()));
}

QCoro::Task<void> ClaimSelfModel::run(std::optional<QString> personUid)
{
    // The screen can go away during the await, so after it the members are touched only behind a
    // check of this pointer.
    QPointer<ClaimSelfModel> self(this);
    QPointer<FamilyScreens> services = m_services;
    FamilyOutcome outcome;
    try {
        auto claiming = services->engine()->claimSelf(std::move(personUid));
        outcome = co_await std::move(claiming);
    } catch (const std::exception &error) {
        outcome = FamilyOutcome::failure(FamilyOutcome::failed, QString::fromUtf8(error.what()));
    }
    if (outcome.kind == FamilyOutcome::done) {
        if (services)
            services->engine()->familyChanged();
        if (self && m_shown)
            emit closeRequested();
    } else if (services) {
        services->toast(tr("没有成功：") + outcome.message);
    }
    if (self) {
        m_busy = false;
        emit changed();
    }
}
