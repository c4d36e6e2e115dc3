/*
 * Confirms joining a circle with the keys it was given and shows how that went. join() asks the
 * owner and hands over to runJoin(), which awaits the engine. On success a note stays up until a
 * timer calls finish(); an error is shown as a toast and closes the sheet at once. The working,
 * asking and joined states keep a second join from starting in between.
 */
#include "JoinConfirmModel.h"

#include "SyncScreenEngine.h"

#include <QCoreApplication>
#include <QPointer>

JoinConfirmModel::JoinConfirmModel(SyncKeys keys, QObject *parent) : SyncScreenModel(parent), m_keys(std::move(keys))
{
    m_joined.setSingleShot(true);
    m_joined.setInterval(joinedShowMs);
    connect(&m_joined, &QTimer::timeout, this, &JoinConfirmModel::finish);
}

void JoinConfirmModel::setNote(const QString &note)
{
    if (m_note == note)
        return;
    m_note = note;
    emit changed();
}

bool JoinConfirmModel::alreadyIn() const
{
    // Membership is judged by the secret alone; with no engine or no keys the answer is no.
    const std::optional<SyncKeys> current = engine() ? engine()->keys() : std::nullopt;
    return current && current->secret == m_keys.secret;
}

bool JoinConfirmModel::inOtherCircle() const
{
    return engine() && engine()->isEnabled() && !alreadyIn();
}

QVariant JoinConfirmModel::title() const
{
    // Empty while the joined note is up, which then stands in place of the title.
    if (!m_joinedNote.isEmpty())
        return {};
    // Until appeared() has looked, m_hasData is unset and counts as no data.
    if (!m_working && m_hasData.value_or(false) && !alreadyIn())
        return tr("这台设备上已经有数据");
    return tr("加入同步圈");
}

void JoinConfirmModel::appeared()
{
    // Looked up once, so records arriving through the join do not later count as data that was
    // here before.
    if (m_hasData || !engine())
        return;
    m_hasData = engine()->hasLocalData();
    emit changed();
}

void JoinConfirmModel::join(bool merge)
{
    if (m_working || m_asking || !services() || !engine() || !m_joinedNote.isEmpty())
        return;
    // The link may come from anywhere: only the owner lets it take this device's records.
    m_asking = true;
    QPointer<JoinConfirmModel> self(this);
    services()->authenticate(tr("加入编号为 %1 的同步圈").arg(circleNumber()), this, [self, merge](bool confirmed) {
        if (!self)
            return;
        self->m_asking = false;
        if (confirmed)
            self->runJoin(merge);
    });
}

QCoro::Task<void> JoinConfirmModel::runJoin(bool merge)
{
    // Two guards, because the sheet can close during the join while the screens live on and still
    // need the steps that follow it.
    QPointer<JoinConfirmModel> self(this);
    QPointer<SyncScreens> screens = services();
    SyncScreenEngine *engine = screens->engine();
    m_working = true;
    emit changed();
    co_await engine->join(m_keys, merge);
    if (!screens)
        co_return;
    // Runs before the sheet is checked, so monitoring and scheduling start even if it was closed
    // meanwhile.
    engine->startPathMonitor();
    screens->reschedule();
    const QString note = merge ? tr("已加入，两边的数据正在合并") : tr("已加入，正在下载同步圈的数据");
    // The outcome is read from the engine's last error after the await; an empty text counts as
    // success.
    const QString error = engine->lastError();
    if (!error.isEmpty()) {
        screens->toast(error);
        if (self) {
            m_working = false;
            emit changed();
            emit done(true);
            emit closeRequested();
        }
        co_return;
    }
    if (!self)
        co_return;
    // From here join() refuses to run again, and finish() uses the same text for its toast.
    m_joinedNote = note;
    m_working = false;
    emit changed();
    m_joined.start();
}

void JoinConfirmModel::finish()
{
    if (services()) {
        services()->markJustJoined(QStringLiteral("devices"), QStringLiteral("self"));
        services()->toast(m_joinedNote);
    }
    emit done(true);
    emit closeRequested();
}

void JoinConfirmModel::cancel()
{
    // A running join is not broken off, so the sheet has to wait for its outcome.
    if (m_working)
        return;
    emit done(false);
    emit closeRequested();
}
