#pragma once

#include "SyncScreenModel.h"

#include "JustJoined.h"

#include <QSet>
#include <QVariant>
#include <QVariantList>

struct SyncDeviceInfo;
struct SyncPeer;

// The "多设备同步" block of the account screen: its starting face while sync is off, and
// while on the status rows, the device list, the API-key option and "关闭同步" when signed out.
class SyncSectionModel : public SyncScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(bool enabled READ enabled NOTIFY changed)
    Q_PROPERTY(bool syncing READ syncing NOTIFY changed)
    Q_PROPERTY(QString syncingDetail READ syncingDetail NOTIFY changed)
    Q_PROPERTY(QString statusText READ statusText NOTIFY changed)
    Q_PROPERTY(QString pendingText READ pendingText NOTIFY changed)
    Q_PROPERTY(QVariant startingDetail READ startingDetail NOTIFY changed)
    Q_PROPERTY(bool retrying READ retrying NOTIFY changed)
    // The account's e-mail; empty while nobody is signed in, which offers "关闭同步".
    Q_PROPERTY(QString email READ email NOTIFY changed)
    Q_PROPERTY(QVariantList deviceRows READ deviceRows NOTIFY changed)
    Q_PROPERTY(bool noOtherDevices READ noOtherDevices NOTIFY changed)
    Q_PROPERTY(QString joinHint READ joinHint NOTIFY changed)
    // The device row to flash: "self", a device id, or empty.
    Q_PROPERTY(QString highlight READ highlight WRITE setHighlight NOTIFY changed)
    Q_PROPERTY(bool syncApiKey READ syncApiKey WRITE setSyncApiKey NOTIFY changed)

public:
    explicit SyncSectionModel(QObject *parent = nullptr);

    // The rows of the device list: this device first, then the others that are not old
    // records (or are being removed), the latest seen first.
    struct Inputs
    {
        const SyncDeviceInfo &self;
        const QList<SyncPeer> &peers;
        const QSet<QString> &removing;
        const QHash<QString, QString> &removalErrors;
        QString highlight;
        bool canRemove = true;
        QSet<QString> formerIds = {};
    };
    static QVariantList rowsFor(const Inputs &inputs, const QDateTime &now);

    bool enabled() const;
    bool syncing() const;
    QString syncingDetail() const;
    QString statusText() const;
    QString pendingText() const;
    QVariant startingDetail() const;
    bool retrying() const { return m_retrying; }
    QString email() const;
    QVariantList deviceRows() const;
    bool noOtherDevices() const;
    QString joinHint() const;
    QString highlight() const { return m_highlight; }
    void setHighlight(const QString &value);
    bool syncApiKey() const;
    void setSyncApiKey(bool on);

    // The section came on screen: a pass while sync is on.
    Q_INVOKABLE void appeared();
    Q_INVOKABLE void syncNow();
    Q_INVOKABLE void retry();
    // Confirmed "关闭同步": sends what is queued, then turns off; then the toast.
    Q_INVOKABLE void turnOff();

protected:
    void servicesSet() override;

private:
    QCoro::Task<void> runRetry();
    QCoro::Task<void> runTurnOff();

    bool m_retrying = false;
    QString m_highlight;
    // Takes the mark a finished join leaves for this list.
    JustJoinedTaker m_joined;
};
