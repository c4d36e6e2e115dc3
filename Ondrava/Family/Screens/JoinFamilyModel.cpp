/*
 * Takes a typed code or a confirmed invite all the way to membership in a family. sendCode and
 * confirmJoin both lead to runSend, which posts the request; once it is sent, setEntered starts
 * waitForKeys, which completes the pairing, then polls for the admission that join hands to
 * runJoin. A wait keeps the m_waitGeneration it started with and ends at its next check once the
 * counter has moved, so a step that stops or replaces a wait must raise it. The object may be
 * destroyed while a coroutine is suspended, so guarded pointers are tested before members are
 * touched again.
 */
#include "JoinFamilyModel.h"

#include "AppRouter.h"
#include "FamilyScreens.h"
#include "PlaceholderText.h"

JoinFamilyModel::JoinFamilyModel(FamilyScreens *services, QObject *parent) : QObject(parent), m_services(services) {}

JoinFamilyModel::~JoinFamilyModel()
{
    // A suspended wait's QPointer turns null only in the QObject destructor, which runs after this
    // body.
    ++m_waitGeneration;
}

QString JoinFamilyModel::alreadyText() const
{
    const QString name = m_services && m_services->engine() ? m_services->engine()->name() : QString();
    return fillPlaceholders(tr("已经在家庭『%@』里。先退出才能加入另一个家庭。"), {name});
}

QString JoinFamilyModel::enteredLine() const
{
    // Tested first because m_enteredFamily keeps its value after a wait has ended.
    if (!m_entered)
        return {};
    if (m_enteredFamily)
        return fillPlaceholders(tr("正在等家庭『%@』的家人允许…"), {*m_enteredFamily});
    return fillPlaceholders(tr("正在等 %@ 那台手机确认…"), {PairCode::display(*m_entered)});
}

QString JoinFamilyModel::confirmTitle() const
{
    return m_confirming ? fillPlaceholders(tr("加入家庭『%@』？"), {m_confirming->name}) : QString();
}

void JoinFamilyModel::appeared()
{
    if (!m_services)
        return;
    // Runs once: m_already is never read again, so joining from this form does not turn it into
    // the "already" text.
    if (!m_already) {
        m_already = m_services->engine() && m_services->engine()->isEnabled();
        if (auto taken = m_services->router().takeFamilyInvite()) {
            // An invitation with a secret of another length is taken from the router all the same,
            // then dropped without a note.
            if (taken->secret.size() == 32)
                m_invite = FamilyInviteRoute{taken->id, taken->secret, taken->name};
        }
    }
    // m_shown stays false on this path, and without it setEntered starts no wait.
    if (*m_already) {
        emit changed();
        return;
    }
    m_shown = true;
    // An offer once made is kept for later appearances; if there was none, each new appearance
    // asks again.
    if (!m_offer && m_services->engine()) {
        m_offer = m_services->engine()->joinOffer();
        m_needsName = m_offer && m_offer->person.isEmpty();
    }
    if (m_invite && !m_confirming)
        m_confirming = m_invite;
    // A form back on screen waits for the awaited answer again, from now.
    if (m_entered && m_waitStopped)
        setEntered(m_entered);
    emit changed();
}

void JoinFamilyModel::disappeared()
{
    // A request still being sent now ends in setEntered with m_shown false: the code is recorded,
    // and appeared starts the wait later.
    m_shown = false;
    // The answer polling belongs to the form.
    ++m_waitGeneration;
    m_waitStopped = true;
}

void JoinFamilyModel::setYourName(const QString &name)
{
    if (m_yourName == name)
        return;
    m_yourName = name;
    emit changed();
}

bool JoinFamilyModel::takeName()
{
    if (!m_needsName)
        return true;
    const QString name = FamilyInviteRoute::cleanName(m_yourName.trimmed()).trimmed();
    if (name.isEmpty() || !m_services || !m_services->engine()) {
        m_note = tr("先写上你的名字：家人会在家庭里看到它。");
        emit changed();
        return false;
    }
    m_services->engine()->setOwnName(name);
    // The offer held until now was made before the name was set, and runSend copies the offer into
    // the request.
    m_offer = m_services->engine()->joinOffer();
    m_needsName = !m_offer || m_offer->person.isEmpty();
    return m_offer.has_value();
}

void JoinFamilyModel::sendCode(const QString &code)
{
    // The offer may have been unavailable when the screen appeared; asking again lets the user go
    // on without leaving the form.
    if (!m_offer && m_services && m_services->engine())
        m_offer = m_services->engine()->joinOffer();
    if (!m_offer) {
        m_note = tr("这台设备的签名密钥读不出来：请先解锁系统钥匙串，再输入配对码。");
        emit changed();
        return;
    }
    // One request is awaited at a time: a new code is ignored while an answer is pending or a join
    // runs.
    if (!m_services || m_entered || m_busy)
        return;
    const auto normal = PairCode::normalize(code);
    if (!normal)
        return;
    if (!takeName())
        return;
    m_note.reset();
    emit changed();
    runSend(*normal, std::nullopt);
}

// Both parameters are taken by value so that they live in the coroutine frame; references could
// dangle after the first suspension.
QCoro::Task<void> JoinFamilyModel::runSend(QString code, std::optional<QString> family)
{
    QPointer<JoinFamilyModel> self(this);
    FamilyScreenEngine *engine = m_services->engine();
    // Copied because takeName can replace m_offer while this coroutine is suspended.
    const JoinOffer offer = *m_offer;
    PairCode::Asked asked;
    // A code drawn a moment ago may not be on the relay yet: a few tries before it counts as
    // not shown.
    for (int attempt = 0; attempt < 5; ++attempt) {
        // The first attempt does not pause, so five attempts have four pauses of 2 s, about 8 s
        // besides the requests themselves.
        if (attempt) {
            auto pause = m_services->sleep(answerPauseMs);
            co_await std::move(pause);
            if (!self || !m_services)
                co_return;
            engine = m_services->engine();
        }
        auto asking = PairCode::ask(offer, code, QStringLiteral("family"), engine->relayBase(), engine->session());
        asked = co_await std::move(asking);
        if (!self)
            co_return;
        if (!asked.notShown)
            break;
    }
    const LinkSendResult &result = asked.result;
    switch (result.kind) {
    case LinkSendResult::sent:
        // The check comes once the inviter has shown its share for this device's.
        m_note = tr("已发送，正在等家人那台设备回应…");
        // m_enteredFamily and m_join must be set before setEntered, which starts the wait from
        // m_join and emits the change that makes the view read enteredLine again.
        m_enteredFamily = std::move(family);
        m_join = asked.join;
        setEntered(code);
        break;
    case LinkSendResult::expired:
        m_note = family ? tr("这个邀请已经被用过了。请让家人在「邀请家人」页上等二维码换新后再扫。")
                        : tr("这个配对码已经被用过了。请让家人在「邀请家人」页上等它换一个新码再试。");
        break;
    case LinkSendResult::used:
        m_note = tr("尝试次数太多，请 10 分钟后再试。");
        break;
    case LinkSendResult::failed:
        m_note = fillPlaceholders(tr("发送失败：%@"), {result.message.isEmpty() ? tr("请检查网络") : result.message});
        break;
    }
    emit changed();
}

void JoinFamilyModel::setEntered(std::optional<QString> code)
{
    m_entered = std::move(code);
    // Raising the counter first retires any earlier wait, so at most one wait is current.
    const quint64 generation = ++m_waitGeneration;
    m_waitStopped = !m_shown;
    if (m_entered && m_shown && m_join)
        waitForKeys(generation, *m_join);
    emit changed();
}

QCoro::Task<void> JoinFamilyModel::waitForKeys(quint64 generation, PairJoin pairing)
{
    QPointer<JoinFamilyModel> self(this);
    QPointer<FamilyScreens> services = m_services;
    if (!services)
        co_return;
    // Fixed once per wait: starting at clock 1,000,000 it ends at 1,300,000, which leaves room for
    // at most about 150 rounds of 2 s pauses.
    const qint64 deadline = services->clock() + answerWaitMs;
    for (;;) {
        // Comes before the deadline test so that a replaced wait leaves silently instead of
        // clearing the newer code and writing its note.
        if (!self || !services || m_waitGeneration != generation)
            co_return;
        if (services->clock() >= deadline)
            break;
        FamilyScreenEngine *engine = services->engine();
        // The first phase repeats until the inviter's share completes the pairing; only then can
        // the second phase fetch the answer.
        if (!pairing.completed()) {
            std::optional<PairJoin> completed;
            bool refused = false;
            try {
                auto completing = PairCode::complete(pairing, engine->relayBase(), engine->session());
                completed = co_await std::move(completing);
            } catch (const PairCode::Failure &) {
                // Only marked here: members may change only after the check below that the object
                // lives and this wait is current.
                refused = true;
            } catch (...) {
                // Relay errors are not shown; the wait goes on.
            }
            if (!self || !services || m_waitGeneration != generation)
                co_return;
            if (refused) {
                // What came is no share of a run with this device: whoever sent it did not have
                // the code, and nothing goes to it.
                m_entered.reset();
                m_join.reset();
                ++m_waitGeneration;
                m_note = tr("家人那台设备发来的配对数据不对，请让他换一个配对码。");
                emit changed();
                co_return;
            }
            if (completed) {
                pairing = *completed;
                // Kept in the member as well, so a form that comes back on screen resumes from the
                // completed pairing with the same check code.
                m_join = pairing;
                m_note = fillPlaceholders(tr("已发送，请在家人的手机上确认。核对码是 %@，两边一致才继续。"), {pairing.check});
                emit changed();
            }
            // The pause is taken after a completion too, so the first fetchAnswer comes 2 s later.
            auto pause = services->sleep(answerPauseMs);
            co_await std::move(pause);
            continue;
        }
        std::optional<LinkPairing::Admission> admission;
        try {
            auto fetching = PairCode::fetchAnswer(pairing, engine->relayBase(), engine->session());
            admission = co_await std::move(fetching);
        } catch (...) {
            // Relay errors and unreadable answers are not shown; the wait goes on.
            admission.reset();
        }
        if (!self || !services || m_waitGeneration != generation)
            co_return;
        if (admission) {
            // m_entered stays set during the join, which keeps the form from sending another code;
            // runJoin clears it on failure. A typed code has no family name, so an empty one is
            // passed.
            join(*admission, m_enteredFamily.value_or(QString()));
            co_return;
        }
        auto pause = services->sleep(answerPauseMs);
        co_await std::move(pause);
    }
    // Reached only at the deadline. Clearing the code lets the user send another one.
    m_entered.reset();
    ++m_waitGeneration;
    m_note = m_enteredFamily ? tr("家人还没有允许。请让他在「邀请家人」页上允许，或重新扫码。")
                             : tr("家人还没有确认。请让他在「邀请家人」页上确认，或重新输入配对码。");
    emit changed();
}

void JoinFamilyModel::handleText(const QVariant &text)
{
    if (!m_services)
        return;
    const std::optional<QString> read =
        text.isValid() && !text.isNull() ? std::optional<QString>(text.toString()) : std::nullopt;
    FamilyScan scan = FamilyScan::recognise(read);
    switch (scan.kind) {
    case FamilyScan::Kind::nothing:
        // Toasts alter no property, so this case and the foreign one return without emitting
        // changed.
        m_services->toast(FamilyScan::noCodeText());
        return;
    case FamilyScan::Kind::invite:
        // Nothing is sent yet; the request goes out only from confirmJoin.
        m_confirming = std::move(scan.route);
        break;
    case FamilyScan::Kind::addDevice:
        m_note = FamilyScan::addDeviceText();
        break;
    case FamilyScan::Kind::foreign:
        m_services->toast(FamilyScan::foreignText());
        return;
    }
    emit changed();
}

void JoinFamilyModel::confirmJoin()
{
    if (!m_confirming)
        return;
    // Copied before the reset, which closes the alert even when the checks below stop the request.
    const FamilyInviteRoute route = *m_confirming;
    m_confirming.reset();
    emit changed();
    // The link only names where to ask: the inviter lets this device in or not.
    if (!m_offer || !m_services || m_entered || m_busy)
        return;
    if (!takeName())
        return;
    m_note.reset();
    runSend(route.code(), route.name);
}

void JoinFamilyModel::cancelConfirm()
{
    if (!m_confirming)
        return;
    m_confirming.reset();
    emit changed();
}

void JoinFamilyModel::join(LinkPairing::Admission admission, QString name)
{
    if (m_busy || !m_services || !m_services->engine())
        return;
    // Set before runJoin starts, so sendCode, confirmJoin and a second join are refused until it
    // ends.
    m_busy = true;
    m_note.reset();
    emit changed();
    runJoin(std::move(admission), std::move(name));
}

QCoro::Task<void> JoinFamilyModel::runJoin(LinkPairing::Admission admission, QString name)
{
    QPointer<JoinFamilyModel> self(this);
    QPointer<FamilyScreens> services = m_services;
    FamilyOutcome outcome;
    try {
        auto joining = services->engine()->join(std::move(admission), std::move(name));
        outcome = co_await std::move(joining);
    } catch (const std::exception &error) {
        // Turned into an outcome so that thrown and returned failures share the switch below.
        outcome = FamilyOutcome::failure(FamilyOutcome::failed, QString::fromUtf8(error.what()));
    }
    if (outcome.kind == FamilyOutcome::done) {
        if (services) {
            services->engine()->familyChanged();
            // The refresh above happens even if the form has closed, but the claim page opens only
            // over a form still on screen.
            if (self && m_shown)
                services->openClaim();
        }
        if (self) {
            m_busy = false;
            emit changed();
        }
        co_return;
    }
    if (!self)
        co_return;
    switch (outcome.kind) {
    case FamilyOutcome::alreadyJoined:
        m_note = fillPlaceholders(tr("%@。先退出才能加入另一个家庭。"), {outcome.message});
        break;
    case FamilyOutcome::otherOwnDevice:
        m_note = outcome.message;
        break;
    default:
        m_note = fillPlaceholders(tr("加入失败：%@"), {outcome.message.isEmpty() ? tr("请检查网络") : outcome.message});
        break;
    }
    m_entered.reset();
    ++m_waitGeneration;
    m_busy = false;
    emit changed();
}

QString FamilyLinkCheck::error(const QString &text)
{
    const QString link = text.trimmed();
    // Trimming first lets a link pasted with a trailing line break pass.
    if (FamilyInviteRoute::parse(link) || FamilyScan::isDeviceLink(link))
        return {};
    return tr("这不是家庭邀请链接");
}
