/*
 * Drives the sheet that lets a new device in from its link, moving through the phases input,
 * confirm, sending and done. start() turns the initial link into the current request and judges
 * its age, join() puts the question to the owner, and send() awaits the engine and maps its answer
 * to a result. The phase guards the steps the sheet can call: one that comes in the wrong phase
 * returns without effect.
 */
#include "ConnectDeviceModel.h"

#include "SyncScreenEngine.h"

#include <QCoreApplication>
#include <QPointer>

ConnectDeviceModel::ConnectDeviceModel(std::optional<LinkRequest> initial, QObject *parent)
    : SyncScreenModel(parent), m_initial(std::move(initial))
{
}

QString ConnectDeviceModel::name() const
{
    // Before start() has set m_request the initial link supplies the name; a link with no name
    // gets a generic wording.
    const LinkRequest *request = m_request ? &*m_request : (m_initial ? &*m_initial : nullptr);
    if (!request || request->deviceName.isEmpty())
        return tr("这台新设备");
    return request->deviceName;
}

bool ConnectDeviceModel::syncOn() const
{
    return engine() && engine()->keys().has_value();
}

// Result and message default to empty, so moving on from "done" also clears what the last attempt
// left there.
void ConnectDeviceModel::setPhase(const QString &phase, const QString &result, const QString &message)
{
    m_phase = phase;
    m_result = result;
    m_message = message;
    emit phaseChanged();
}

void ConnectDeviceModel::start()
{
    // scanAgain() brings the phase back to "input", so m_started is what keeps a second call from
    // taking up the same link again.
    if (m_started || !m_initial || m_phase != u"input" || !services())
        return;
    m_started = true;
    m_request = m_initial;
    const std::optional<QDateTime> issued = m_request->issuedAt;
    // Positive for a link issued in the past, negative for one from ahead of this clock. At 420
    // seconds a link still passes, at 421 it is expired.
    const qint64 age = issued ? issued->secsTo(services()->now()) : 0;
    // A link from further ahead than a clock's error is as stale as an old one, and one
    // without a time never counts as fresh.
    if (!issued || age > maxAgeSeconds || -age > LinkPairing::maxFutureSeconds)
        setPhase(QStringLiteral("done"), QStringLiteral("expired"));
    else
        setPhase(QStringLiteral("confirm"));
}

void ConnectDeviceModel::join()
{
    if (m_phase != u"confirm" || m_asking || !services())
        return;
    m_asking = true;
    QPointer<ConnectDeviceModel> self(this);
    services()->authenticate(tr("把『%1』加入同步圈").arg(name()), this, [self](bool confirmed) {
        if (!self)
            return;
        // Cleared on a refusal too, so that join() can ask again. Sync is checked here because it
        // may have gone off while the question was open.
        self->m_asking = false;
        if (confirmed && self->syncOn())
            self->send();
    });
}

void ConnectDeviceModel::retry()
{
    // Limited to "failed": an expired or used link would not get better by sending it again.
    if (m_phase == u"done" && m_result == u"failed" && syncOn())
        send();
}

void ConnectDeviceModel::scanAgain()
{
    if (m_phase == u"done")
        setPhase(QStringLiteral("input"));
}

QCoro::Task<void> ConnectDeviceModel::send()
{
    QPointer<ConnectDeviceModel> self(this);
    SyncScreenEngine *engine = this->engine();
    // A copy held by the coroutine, so the request stays valid while the send is awaited even if
    // the model goes away.
    const LinkRequest request = *m_request;
    setPhase(QStringLiteral("sending"));
    const LinkSendResult sent = co_await engine->sendLink(request);
    if (!self)
        co_return;
    switch (sent.kind) {
    case LinkSendResult::sent:
        setPhase(QStringLiteral("done"), QStringLiteral("sent"));
        break;
    case LinkSendResult::expired:
        setPhase(QStringLiteral("done"), QStringLiteral("expired"));
        break;
    case LinkSendResult::used:
        setPhase(QStringLiteral("done"), QStringLiteral("used"));
        break;
    case LinkSendResult::failed:
        setPhase(QStringLiteral("done"), QStringLiteral("failed"), sent.message);
        break;
    }
}
