/*
 * Carries an invitation from its codes to the new member's arrival. While the screen shows and the
 * state is inviting, listen offers both codes on the relay and polls them for a request; approve
 * and send then answer it with the family key and begin a wait. Engine signals and the poller's
 * syncs drive detectJoined and detectLost, which end that wait. The state is computed afresh from
 * the members on each read, so code that changes them calls updatePolling and relisten, then emits
 * changed. Coroutines recheck their QPointers and the listen generation after suspending, because
 * the model may be gone or the codes replaced.
 */
#include "InviteFamilyModel.h"

#include "AppLanguage.h"
#include "FamilyInvite.h"
#include "FamilyRow.h"
#include "FamilyScreens.h"
#include "PersonRef.h"
#include "PlaceholderText.h"
#include "TextCut.h"

#include <exception>

InviteFamilyModel::InviteFamilyModel(FamilyScreens *services, QObject *parent)
    : QObject(parent), m_services(services)
{
    m_poller = new JoinPoller([services] { return services->clock(); }, services->sleeper(), this);
    m_poller->setPoll([this]() { return pollOnce(); });
    m_waitTimer = new JoinWaitTimeout(services->sleeper(), this);
    connect(m_poller, &JoinPoller::expiredChanged, this, &InviteFamilyModel::changed);
    connect(m_waitTimer, &JoinWaitTimeout::failedChanged, this, [this] {
        updatePolling();
        emit changed();
    });
    if (FamilyScreenEngine *engine = services->engine()) {
        // Joining is checked before loss: detectLost does nothing once m_joined is set, so a
        // member who arrives together with a key change still counts as joined.
        const auto follow = [this] {
            detectJoined();
            detectLost();
            updatePolling();
            relisten();
            emit changed();
        };
        for (auto signal : {&FamilyScreenEngine::changed, &FamilyScreenEngine::peersChanged,
                            &FamilyScreenEngine::syncingChanged})
            connect(engine, signal, this, follow);
    }
    detectJoined();
}

InviteFamilyModel::~InviteFamilyModel()
{
    ++m_listenGeneration;
}

InviteFamilyModel::State InviteFamilyModel::currentState() const
{
    FamilyScreenEngine *engine = m_services ? m_services->engine() : nullptr;
    // The order of these checks is the precedence. A member who shows up after the wait timed out
    // still gives joined, and a running wait hides both inviting and rotating.
    if (!engine || !engine->isEnabled())
        return State::notJoined;
    if (m_joined)
        return State::joined;
    if (m_waiting)
        return m_waitTimer->failed() || m_waitLost ? State::waitFailed : State::waiting;
    return engine->isSettled() ? State::inviting : State::rotating;
}

QString InviteFamilyModel::state() const
{
    switch (currentState()) {
    case State::notJoined: return QStringLiteral("notJoined");
    case State::joined: return QStringLiteral("joined");
    case State::waiting: return QStringLiteral("waiting");
    case State::waitFailed: return QStringLiteral("waitFailed");
    case State::inviting: return QStringLiteral("inviting");
    case State::rotating: return QStringLiteral("rotating");
    }
    return {};
}

QString InviteFamilyModel::qrLink() const
{
    FamilyScreenEngine *engine = m_services ? m_services->engine() : nullptr;
    if (!engine || !m_windowActive || currentState() != State::inviting)
        return {};
    if (!engine->keys() || m_linkSecret.isEmpty())
        return {};
    return FamilyInviteRoute::link(m_linkSecret, engine->name());
}

QString InviteFamilyModel::joinedDetail() const
{
    if (!m_joined || !m_services || !m_services->engine())
        return {};
    const QString family = m_services->engine()->name();
    return fillPlaceholders(tr("『%@』已加入家庭『%@』"),
                            {memberLabel(*m_joined), family.isEmpty() ? tr("家庭") : family});
}

QString InviteFamilyModel::waitingTitle() const
{
    return m_waiting ? fillPlaceholders(tr("正在等待『%@』加入"), {m_waiting->shown}) : QString();
}

QString InviteFamilyModel::waitFailedTitle() const
{
    return m_waiting ? fillPlaceholders(tr("没等到『%@』加入"), {m_waiting->shown}) : QString();
}

QString InviteFamilyModel::waitFailedDetail() const
{
    if (!m_waiting)
        return {};
    if (m_waitLost)
        return fillPlaceholders(tr("家庭密钥在等待期间换了新的，『%@』收到的旧密钥已经不能加入。请重新邀请。"),
                                {m_waiting->shown});
    return tr("那台设备可能没联网，或者需要重新扫码");
}

QString InviteFamilyModel::askSas() const
{
    return m_ask ? m_ask->check : QString();
}

QString InviteFamilyModel::askTitle() const
{
    if (!m_ask || !m_services || !m_services->engine())
        return {};
    return fillPlaceholders(tr("『%@』请求加入家庭『%@』"), {m_ask->askerName(), m_services->engine()->name()});
}

void InviteFamilyModel::setWindowActive(bool value)
{
    if (m_windowActive == value)
        return;
    m_windowActive = value;
    updatePolling();
    emit changed();
}

QString InviteFamilyModel::memberLabel(const FamilyMember &member) const
{
    const QString personUid = member.personUid().value_or(QString());
    QString name;
    if (!personUid.isEmpty() && m_services && m_services->engine())
        name = m_services->engine()->personName(personUid);
    // The one who joined is another member: never "我" (nor "Me") here.
    const QString language = currentLanguage();
    // The engine may name the person with the self label. Clearing it makes otherMemberName work
    // from the member's own name.
    if (name == selfLabel(QStringLiteral("我"), language))
        name.clear();
    return otherMemberName(name, member.name(), QString(), language);
}

QString InviteFamilyModel::sameName(const QString &name)
{
    // Both sides of the comparison in joinedMember pass through here, so outer spaces and anything
    // beyond nameCut cannot make two names differ.
    return leadingCharacters(trimSpacesTabs(name), nameCut);
}

void InviteFamilyModel::appeared()
{
    m_shown = true;
    // Codes are drawn on the first showing only; coming back to the screen keeps the current code,
    // and relisten resumes it.
    if (m_code.isEmpty()) {
        drawCodes();
        m_poller->restart();
        emit codeChanged();
    }
    FamilyScreenEngine *engine = m_services ? m_services->engine() : nullptr;
    // Taken once, since a second snapshot would absorb a member who joined in between and hide
    // them from detectJoined. While the engine is not enabled it stays unset, which also keeps
    // polling off.
    if (!m_baseline && engine && engine->isEnabled()) {
        QSet<QString> uids;
        for (const auto &member : engine->members())
            uids.insert(member->uid());
        m_baseline = uids;
    }
    detectJoined();
    updatePolling();
    relisten();
    emit changed();
}

void InviteFamilyModel::disappeared()
{
    // This stops the listening only. Polling does not depend on m_shown and goes on.
    m_shown = false;
    relisten();
}

void InviteFamilyModel::drawCodes()
{
    m_code = PairCode::make();
    m_linkSecret = randomBytes(32);
    m_hosts.clear();
    m_offered.clear();
    // linkCode derives from m_linkSecret, so the secret has to be drawn before this loop. A code
    // that yields no host run is left out.
    for (const QString &code : {m_code, linkCode()})
        if (auto run = PairCode::host(code))
            m_hosts << *run;
    // The first time is the one shown on the screen; the second is compared with the services'
    // clock in listen to decide when the code has run out.
    m_codeAt = m_services ? m_services->now() : QDateTime::currentDateTimeUtc();
    m_codeClock = m_services ? m_services->clock() : 0;
}

void InviteFamilyModel::newCode(std::optional<QString> note)
{
    drawCodes();
    m_note = std::move(note);
    // The running loop belongs to the old codes. The new generation ends it at its next check, and
    // clearing m_listening lets relisten start another; with the flag still set, relisten would
    // return and the new codes would never be offered.
    ++m_listenGeneration;
    m_listening = false;
    emit codeChanged();
    emit changed();
    relisten();
}

void InviteFamilyModel::relisten()
{
    // Starting a wait, receiving a request or a key rotation each makes this false, and the loop
    // is retired. Calling this again with nothing changed has no effect, so callers need not check
    // first.
    const bool should = m_shown && m_services && currentState() == State::inviting && !m_ask && !m_code.isEmpty();
    if (!should) {
        if (m_listening) {
            ++m_listenGeneration;
            m_listening = false;
        }
        return;
    }
    if (m_listening)
        return;
    m_listening = true;
    listen(++m_listenGeneration);
}

QCoro::Task<void> InviteFamilyModel::listen(quint64 generation)
{
    QPointer<InviteFamilyModel> self(this);
    // self is tested first because the other operands are read through this model. It has to be
    // evaluated after each co_await, before any member is touched.
    const auto stopped = [&] { return !self || !m_services || m_listenGeneration != generation || m_ask; };
    for (;;) {
        if (stopped())
            co_return;
        // The age is checked once per pass: a code drawn at clock 10000 is replaced on the first
        // pass that starts after 310000. Both codes are replaced together.
        if (m_services->clock() - m_codeClock > codeLifeMs) {
            newCode(std::nullopt);
            co_return;
        }
        FamilyScreenEngine *engine = m_services->engine();
        const QUrl base = engine->relayBase();
        QNetworkAccessManager *session = engine->session();
        // The typed code's channel and the QR code's: this device speaks first on both, and a
        // request on either waits for the owner.
        std::optional<PairAsk> request;
        bool wrongCode = false;
        bool taken = false;
        // Iterates over a copy, because drawCodes can clear m_hosts while the loop is suspended in
        // a request.
        const QList<PairCode::Host> hosts = m_hosts;
        for (const PairCode::Host &run : hosts) {
            // A code is offered in one pass and asked for requests from the next. If the offer
            // fails, it stays out of m_offered and is offered again after the pause.
            if (!m_offered.contains(run.code)) {
                auto offering = PairCode::offer(run, base, session);
                const LinkSendResult offered = co_await std::move(offering);
                if (stopped())
                    co_return;
                if (offered.kind == LinkSendResult::sent)
                    m_offered.insert(run.code);
                // Another inviter's code named the same channel: this one draws another.
                taken |= offered.kind == LinkSendResult::expired;
                continue;
            }
            try {
                auto fetched = PairCode::fetchAsk(run, base, session);
                request = co_await std::move(fetched);
            } catch (const PairCode::Failure &) {
                wrongCode = true;
            } catch (...) {
                // Other errors, such as a lost connection, count as no request yet; the code stays
                // valid and is asked again on the next pass.
                request.reset();
            }
            if (stopped())
                co_return;
            if (request || wrongCode)
                break;
        }
        if (taken) {
            newCode(std::nullopt);
            co_return;
        }
        // Whoever answered did not know the code: it is spent, and only a new one goes on.
        if (wrongCode) {
            m_listening = false;
            newCode(tr("有设备输入的配对码不对，已经换了一个新码。请让家人输入新的配对码。"));
            co_return;
        }
        if (request) {
            if (request->kind && *request->kind == QStringLiteral("family")) {
                m_listening = false;
                m_note.reset();
                // From here m_ask keeps relisten from starting a loop until clearAsk has dropped
                // it and drawn new codes.
                m_ask = std::move(request);
                emit askChanged();
                emit changed();
                co_return;
            }
            m_listening = false;
            newCode(FamilyScan::deviceRequestText());
            co_return;
        }
        FamilyScreens *services = m_services;
        auto pause = services->sleep(listenPauseMs);
        co_await std::move(pause);
    }
}

void InviteFamilyModel::approve()
{
    if (!m_ask || m_working || !m_services)
        return;
    const PairAsk ask = *m_ask;
    QPointer<InviteFamilyModel> self(this);
    m_services->authenticate(fillPlaceholders(tr("允许「%@」加入家庭"), {ask.askerName()}), this,
                             [self, ask](bool confirmed) {
                                 // The confirmation can come after the request was cancelled or
                                 // replaced. Comparing with the copy makes sure the key goes to
                                 // the very request the prompt named.
                                 if (!self || !confirmed || !self->m_ask || !(*self->m_ask == ask))
                                     return;
                                 self->send(ask);
                             });
}

QCoro::Task<void> InviteFamilyModel::send(PairAsk ask)
{
    QPointer<InviteFamilyModel> self(this);
    QPointer<FamilyScreens> services = m_services;
    // While this is set, approve and cancelAsk do nothing, so the request cannot be sent twice or
    // dismissed midway.
    m_working = true;
    emit askChanged();
    std::optional<LinkSendResult> result;
    // Noted before suspending, so that a key change during the sending is still seen by
    // detectLost. Without keys it stays empty, and detectLost then never reports a loss.
    const auto keys = services->engine()->keys();
    const QString circle = keys ? keys->circleId : QString();
    try {
        auto sending = services->engine()->sendFamilyKey(ask);
        result = co_await std::move(sending);
    } catch (const std::exception &error) {
        result = LinkSendResult::failure(QString::fromUtf8(error.what()));
    }
    if (!self)
        co_return;
    m_working = false;
    // No result means there is no outcome to report, only a hint. It must be stored before
    // clearAsk, which passes it on as the note of the new code.
    if (!result)
        m_hintAfterDismiss = FamilyScan::deviceRequestText();
    clearAsk();
    if (!result || !services)
        co_return;
    switch (result->kind) {
    case LinkSendResult::sent: {
        const QString name = trimSpacesTabs(ask.name);
        // The shown name is for the titles, the trimmed one for matching devices. When it is empty
        // the wait has no name, and any newcomer is accepted.
        m_waiting = JoinWaitTimeout::Session{ask.askerName(), name.isEmpty() ? std::nullopt : std::optional(name), true};
        m_sentCircle = circle;
        m_waitLost = false;
        ++m_waitRound;
        m_waitTimer->start(m_waiting, m_waitRound);
        m_poller->restart();
        // The member may have arrived, or the key changed, while the sending was suspended, so
        // both are checked now instead of at the next engine signal. The relisten below then ends
        // any loop that clearAsk started.
        detectJoined();
        detectLost();
        updatePolling();
        relisten();
        emit changed();
        break;
    }
    case LinkSendResult::expired:
    case LinkSendResult::used:
        services->toast(tr("这个配对码已经用过了，请让家人重新输入"));
        break;
    case LinkSendResult::failed:
        services->toast(fillPlaceholders(tr("发送失败：%@"), {result->message}));
        break;
    }
}

void InviteFamilyModel::cancelAsk()
{
    if (!m_ask || m_working)
        return;
    clearAsk();
}

void InviteFamilyModel::clearAsk()
{
    m_ask.reset();
    emit askChanged();
    // Every code that carried a request is replaced, whatever became of it.
    std::optional<QString> hint = std::move(m_hintAfterDismiss);
    // Moving out of an optional leaves it engaged, so without the reset the next dismissal would
    // carry a leftover note.
    m_hintAfterDismiss.reset();
    newCode(std::move(hint));
}

void InviteFamilyModel::retryPolling()
{
    m_poller->restart();
    emit changed();
}

void InviteFamilyModel::retryWait()
{
    if (!m_waiting)
        return;
    // The wait is cleared before newCode because its relisten listens only in the inviting state,
    // which a set m_waiting rules out. After a plain timeout the same session runs again under a
    // new round, and m_sentCircle is kept so a loss can still be noticed.
    if (m_waitLost) {
        m_waiting.reset();
        m_waitLost = false;
        m_sentCircle.clear();
        ++m_waitRound;
        m_waitTimer->start(std::nullopt, m_waitRound);
        newCode(std::nullopt);
        updatePolling();
        return;
    }
    ++m_waitRound;
    m_waitTimer->start(m_waiting, m_waitRound);
    m_poller->restart();
    updatePolling();
    emit changed();
}

std::optional<QString> InviteFamilyModel::joinedMember(const QList<std::shared_ptr<FamilyMember>> &members,
                                                       const QList<std::shared_ptr<FamilyDevice>> &devices,
                                                       const QSet<QString> &baseline,
                                                       const std::optional<QString> &self,
                                                       const std::optional<QString> &awaitedName)
{
    // With baseline {a, b}, self a and members a, b, c, the result is c. If "Pad" is awaited, c is
    // returned only when one of its devices has that name; otherwise nothing is.
    const QString awaited = awaitedName ? sameName(*awaitedName) : QString();
    for (const auto &member : members) {
        const QString uid = member->uid();
        if (baseline.contains(uid) || (self && uid == *self))
            continue;
        if (!awaitedName)
            return uid;
        const bool matches = std::any_of(devices.begin(), devices.end(), [&](const auto &device) {
            if (device->memberUid() != uid)
                return false;
            const QString name = sameName(device->name());
            // The check for an empty name keeps an unnamed device from matching an awaited name
            // that trims to nothing.
            return !name.isEmpty() && name == awaited;
        });
        if (matches)
            return uid;
    }
    return std::nullopt;
}

void InviteFamilyModel::detectJoined()
{
    FamilyScreenEngine *engine = m_services ? m_services->engine() : nullptr;
    // The first member found is final: later calls return here, so finishJoined is started once.
    if (!engine || !m_baseline || m_joined)
        return;
    const QList<std::shared_ptr<FamilyMember>> members = engine->members();
    const std::optional<QString> awaited = m_waiting ? m_waiting->name : std::nullopt;
    const auto uid = joinedMember(members, awaited ? engine->devices() : QList<std::shared_ptr<FamilyDevice>>(), *m_baseline,
                                  engine->selfMemberUid(), awaited);
    if (!uid)
        return;
    // The uid was taken from this same list, so the search cannot miss.
    const auto found = std::find_if(members.begin(), members.end(),
                                    [&](const auto &member) { return member->uid() == *uid; });
    m_joined = *found;
    updatePolling();
    relisten();
    emit changed();
    finishJoined(*uid);
}

QCoro::Task<void> InviteFamilyModel::finishJoined(QString uid)
{
    QPointer<InviteFamilyModel> self(this);
    QPointer<FamilyScreens> services = m_services;
    if (!services)
        co_return;
    auto pause = services->sleep(finishDelayMs);
    co_await std::move(pause);
    // The two objects are checked separately: if the screen closed during the pause, the new
    // member is still marked for the member list.
    if (services)
        services->markJustJoined(QStringLiteral("family-members"), uid);
    if (self)
        emit closeRequested();
}

void InviteFamilyModel::detectLost()
{
    FamilyScreenEngine *engine = m_services ? m_services->engine() : nullptr;
    if (!engine || !m_waiting || m_joined || m_waitLost || m_sentCircle.isEmpty())
        return;
    const auto keys = engine->keys();
    // Missing keys are not taken as a change. Only a different circle id shows that the key sent
    // to the awaited device is outdated.
    if (!keys || keys->circleId == m_sentCircle)
        return;
    m_waitLost = true;
    updatePolling();
    emit changed();
}

void InviteFamilyModel::updatePolling()
{
    m_poller->setForeground(m_windowActive);
    // Polling needs a baseline to compare against, and ends once someone joined or the wait failed
    // or was lost. retryWait clears the last two conditions before it calls this.
    m_poller->setActive(m_baseline.has_value() && !m_joined && !m_waitTimer->failed() && !m_waitLost);
}

QCoro::Task<void> InviteFamilyModel::pollOnce()
{
    QPointer<FamilyScreens> services = m_services;
    if (!services || !services->engine() || services->engine()->personalSuspended())
        co_return;
    FamilyScreenEngine *engine = services->engine();
    try {
        auto running = engine->sync();
        co_await std::move(running);
    } catch (...) {
        // The next pass tries again.
    }
}
