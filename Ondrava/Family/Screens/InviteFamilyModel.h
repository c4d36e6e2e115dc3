#pragma once

#include "FamilyInvite.h"
#include "FamilyScreenEngine.h"
#include "JoinPoller.h"
#include "PairCode.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QVariant>
#include <QtQml/qqmlregistration.h>

#include <optional>

class FamilyScreens;

// The invitation screen: an invite link as a QR code and a pair code, both one-time channels
// whose join requests the owner approves (the link carries no key of the family); then the wait for the new member, who is pointed out in the
// member list once they show up.
class InviteFamilyModel : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by FamilyScreens")
    // "notJoined", "joined", "waiting", "waitFailed", "inviting" or "rotating".
    Q_PROPERTY(QString state READ state NOTIFY changed)
    // The invite link while the QR code may show, else empty. It changes with the code.
    Q_PROPERTY(QString qrLink READ qrLink NOTIFY changed)
    Q_PROPERTY(QString code READ code NOTIFY codeChanged)
    Q_PROPERTY(QDateTime codeAt READ codeAt NOTIFY codeChanged)
    // A string, or undefined.
    Q_PROPERTY(QVariant note READ note NOTIFY changed)
    Q_PROPERTY(bool pollerExpired READ pollerExpired NOTIFY changed)
    Q_PROPERTY(QString joinedDetail READ joinedDetail NOTIFY changed)
    Q_PROPERTY(QString waitingTitle READ waitingTitle NOTIFY changed)
    Q_PROPERTY(QString waitFailedTitle READ waitFailedTitle NOTIFY changed)
    // Why the wait failed; and whether waiting longer can still help.
    Q_PROPERTY(QString waitFailedDetail READ waitFailedDetail NOTIFY changed)
    Q_PROPERTY(bool waitCanGoOn READ waitCanGoOn NOTIFY changed)
    // Whether the window is active; the QR code and the polling stop while it is not.
    Q_PROPERTY(bool windowActive READ windowActive WRITE setWindowActive NOTIFY changed)
    // The approval sheet: shown while a request waits.
    Q_PROPERTY(bool asking READ asking NOTIFY askChanged)
    Q_PROPERTY(QString askName READ askName NOTIFY askChanged)
    Q_PROPERTY(QString askPlatform READ askPlatform NOTIFY askChanged)
    Q_PROPERTY(QString askSas READ askSas NOTIFY askChanged)
    Q_PROPERTY(QString askTitle READ askTitle NOTIFY askChanged)
    Q_PROPERTY(bool working READ working NOTIFY askChanged)

public:
    // A code serves at most one request and this long.
    static constexpr qint64 codeLifeMs = 300'000;
    static constexpr int listenPauseMs = 2000;
    static constexpr int finishDelayMs = 1500;
    static constexpr int nameCut = 40;

    explicit InviteFamilyModel(FamilyScreens *services, QObject *parent = nullptr);
    ~InviteFamilyModel() override;

    QString state() const;
    QString qrLink() const;
    QString code() const { return m_code; }
    // The pair code the QR code's link stands for.
    QString linkCode() const { return FamilyInviteRoute::codeOf(m_linkSecret); }
    QDateTime codeAt() const { return m_codeAt; }
    QVariant note() const { return m_note ? QVariant(*m_note) : QVariant(); }
    bool pollerExpired() const { return m_poller->expired(); }
    QString joinedDetail() const;
    QString waitingTitle() const;
    QString waitFailedTitle() const;
    QString waitFailedDetail() const;
    bool waitCanGoOn() const { return !m_waitLost; }
    bool windowActive() const { return m_windowActive; }
    void setWindowActive(bool value);
    bool asking() const { return m_ask.has_value(); }
    QString askName() const { return m_ask ? m_ask->displayName() : QString(); }
    QString askPlatform() const { return m_ask ? m_ask->platform : QString(); }
    QString askSas() const;
    QString askTitle() const;
    bool working() const { return m_working; }

    // The awaited member for tests: its uid, empty while none joined.
    QString joinedUid() const { return m_joined ? m_joined->uid() : QString(); }

    // The screen came on screen: the first time, the members present become the baseline.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void disappeared();
    // "允许": the owner check, then the family key to the requesting device.
    Q_INVOKABLE void approve();
    // The approval sheet closed without approving.
    Q_INVOKABLE void cancelAsk();
    // "还没有人加入"'s retry.
    Q_INVOKABLE void retryPolling();
    // The wait-failed view's retry: another wait, or, once the awaited device cannot come in
    // with what it was sent, the invitation again.
    Q_INVOKABLE void retryWait();
    // The QR code's periodic rebuild.
    Q_INVOKABLE void refresh() { emit changed(); }

    // The label of a member: their person's name, else their own name ("我" as "Me" in English).
    QString memberLabel(const FamilyMember &member) const;
    static QString sameName(const QString &name);
    // The uid of the member who joined: the first one not in the baseline and not the user's
    // own; while a device is awaited by name, only a member with a device of that name.
    static std::optional<QString> joinedMember(const QList<std::shared_ptr<FamilyMember>> &members,
                                               const QList<std::shared_ptr<FamilyDevice>> &devices,
                                               const QSet<QString> &baseline, const std::optional<QString> &self,
                                               const std::optional<QString> &awaitedName);

signals:
    void changed();
    void codeChanged();
    void askChanged();
    void closeRequested();

private:
    enum class State { notJoined, joined, waiting, waitFailed, inviting, rotating };
    State currentState() const;
    void newCode(std::optional<QString> note);
    void drawCodes();
    void clearAsk();
    void detectJoined();
    void detectLost();
    void updatePolling();
    void relisten();
    QCoro::Task<void> listen(quint64 generation);
    QCoro::Task<void> send(PairAsk ask);
    QCoro::Task<void> finishJoined(QString uid);
    QCoro::Task<void> pollOnce();

    QPointer<FamilyScreens> m_services;
    bool m_windowActive = true;
    bool m_shown = false;
    QString m_code;
    // The QR code's invitation secret, replaced with the code.
    QByteArray m_linkSecret;
    // The inviter's runs under both, and whether each one's share is on the relay yet.
    QList<PairCode::Host> m_hosts;
    QSet<QString> m_offered;
    QDateTime m_codeAt;
    qint64 m_codeClock = 0;
    std::optional<PairAsk> m_ask;
    std::optional<QString> m_note;
    std::optional<QString> m_hintAfterDismiss;
    bool m_working = false;
    std::optional<QSet<QString>> m_baseline;
    JoinPoller *m_poller = nullptr;
    JoinWaitTimeout *m_waitTimer = nullptr;
    std::optional<JoinWaitTimeout::Session> m_waiting;
    qint64 m_waitRound = 0;
    // The circle whose key the awaited device was sent; the wait is lost once the family moved
    // to another key, which that device does not get.
    QString m_sentCircle;
    bool m_waitLost = false;
    std::shared_ptr<FamilyMember> m_joined;
    quint64 m_listenGeneration = 0;
    bool m_listening = false;
};
