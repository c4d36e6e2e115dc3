#pragma once

#include "LinkPairing.h"
#include "SyncEngine.h"
#include "SyncScreenModel.h"

#include <optional>

// Letting a new device into the circle from its opened device link: the question, the owner
// check, the sealed secret sent through the relay and how the sending went.
class ConnectDeviceModel : public SyncScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SyncScreens for a device link")
    // "input", "confirm", "sending" or "done".
    Q_PROPERTY(QString phase READ phase NOTIFY phaseChanged)
    // For "done": "sent", "expired", "used" or "failed".
    Q_PROPERTY(QString result READ result NOTIFY phaseChanged)
    Q_PROPERTY(QString message READ message NOTIFY phaseChanged)
    Q_PROPERTY(QString name READ name NOTIFY phaseChanged)
    // This device has sync on; checked when drawn.
    Q_PROPERTY(bool syncOn READ syncOn NOTIFY changed)

public:
    static constexpr qint64 maxAgeSeconds = 420;

    explicit ConnectDeviceModel(std::optional<LinkRequest> initial, QObject *parent = nullptr);

    QString phase() const { return m_phase; }
    QString result() const { return m_result; }
    QString message() const { return m_message; }
    QString name() const;
    bool syncOn() const;

    // The sheet was shown: an expired link is answered at once, nothing sent.
    Q_INVOKABLE void start();
    // "加入": the owner check, then the send.
    Q_INVOKABLE void join();
    // "重试": the send again, without asking the owner again.
    Q_INVOKABLE void retry();
    // "重新扫描".
    Q_INVOKABLE void scanAgain();

signals:
    void phaseChanged();

private:
    QCoro::Task<void> send();
    void setPhase(const QString &phase, const QString &result = {}, const QString &message = {});

    std::optional<LinkRequest> m_initial;
    std::optional<LinkRequest> m_request;
    QString m_phase = QStringLiteral("input");
    QString m_result;
    QString m_message;
    bool m_started = false;
    bool m_asking = false;
};
