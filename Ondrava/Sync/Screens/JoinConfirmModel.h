#pragma once

#include "SyncKeys.h"
#include "SyncScreenModel.h"

#include <QTimer>
#include <QVariant>

// Joining the circle of an opened pairing link: what happens to this device's records
// (replace, merge, or a plain join when it has none), after the owner confirmed; then the
// joined state for 1.5 s, the mark on this device's row and a toast.
class JoinConfirmModel : public SyncScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("made by SyncScreens for a pairing request")
    Q_PROPERTY(QString note READ note WRITE setNote NOTIFY changed)
    Q_PROPERTY(QString circleNumber READ circleNumber CONSTANT)
    Q_PROPERTY(bool alreadyIn READ alreadyIn NOTIFY changed)
    // Undefined until checked, then whether this device holds records of its own.
    Q_PROPERTY(QVariant hasData READ hasData NOTIFY changed)
    Q_PROPERTY(bool inOtherCircle READ inOtherCircle NOTIFY changed)
    Q_PROPERTY(bool working READ working NOTIFY changed)
    Q_PROPERTY(QString joinedNote READ joinedNote NOTIFY changed)
    Q_PROPERTY(QVariant title READ title NOTIFY changed)

public:
    static constexpr int joinedShowMs = 1500;

    explicit JoinConfirmModel(SyncKeys keys, QObject *parent = nullptr);

    QString note() const { return m_note; }
    void setNote(const QString &note);
    QString circleNumber() const { return m_keys.circleId.left(8); }
    bool alreadyIn() const;
    QVariant hasData() const { return m_hasData ? QVariant(*m_hasData) : QVariant(); }
    bool inOtherCircle() const;
    bool working() const { return m_working; }
    QString joinedNote() const { return m_joinedNote; }
    QVariant title() const;

    Q_INVOKABLE void appeared();
    // Asks the owner, naming the circle, then joins; `merge` keeps this device's records.
    Q_INVOKABLE void join(bool merge);
    // "好" and "取消".
    Q_INVOKABLE void cancel();

signals:
    void done(bool joined);
    void closeRequested();

private:
    QCoro::Task<void> runJoin(bool merge);
    void finish();

    SyncKeys m_keys;
    QString m_note;
    std::optional<bool> m_hasData;
    bool m_working = false;
    bool m_asking = false;
    QString m_joinedNote;
    QTimer m_joined;
};
