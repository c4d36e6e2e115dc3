#pragma once

#include "SyncEngine.h"
#include "SyncScreenModel.h"

#include <QFutureWatcher>
#include <QTimer>
#include <QVariantList>

// The sheet behind the status rows: "同步详情" (state, circle number, counts, records per
// kind, "重建同步圈") or "待上传的内容" (queued changes per kind), from one snapshot of the
// engine's database taken on opening, every 2 s while a sync runs and after a rebuild.
// Snapshots are taken on a worker thread, one at a time: a request while one runs is
// answered by one more run after it, so the newest request always gets a fresh snapshot.
class SyncDetailModel : public SyncScreenModel
{
    Q_OBJECT
    QML_ELEMENT
    Q_PROPERTY(QString kind READ kind WRITE setKind NOTIFY kindChanged)
    Q_PROPERTY(QString title READ title NOTIFY kindChanged)
    Q_PROPERTY(QString statusLine READ statusLine NOTIFY changed)
    Q_PROPERTY(QString circleNumber READ circleNumber NOTIFY changed)
    Q_PROPERTY(QString batches READ batches NOTIFY snapshotChanged)
    Q_PROPERTY(QString missingImages READ missingImages NOTIFY snapshotChanged)
    Q_PROPERTY(QString waitingRefs READ waitingRefs NOTIFY snapshotChanged)
    // "N 张图片太大，没有同步"; empty when every picture went through.
    Q_PROPERTY(QString tooLargeImages READ tooLargeImages NOTIFY snapshotChanged)
    // [{label, count}] in the engine's order.
    Q_PROPERTY(QVariantList records READ records NOTIFY snapshotChanged)
    Q_PROPERTY(QVariantList outbox READ outbox NOTIFY snapshotChanged)
    Q_PROPERTY(bool rebuilding READ rebuilding NOTIFY rebuildingChanged)
    // No snapshot has arrived yet.
    Q_PROPERTY(bool loading READ loading NOTIFY snapshotChanged)

public:
    explicit SyncDetailModel(QObject *parent = nullptr);

    QString kind() const { return m_kind; }
    void setKind(const QString &kind);
    QString title() const;
    QString statusLine() const;
    QString circleNumber() const;
    QString batches() const { return QString::number(m_snapshot.batches); }
    QString missingImages() const { return QString::number(m_snapshot.missingImages); }
    QString waitingRefs() const { return QString::number(m_snapshot.waitingRefs); }
    QString tooLargeImages() const;
    QVariantList records() const { return listOf(m_snapshot.records); }
    QVariantList outbox() const { return listOf(m_snapshot.outbox); }
    bool rebuilding() const { return m_rebuilding; }
    bool loading() const { return m_snapshots == 0; }
    // Snapshots arrived.
    int snapshots() const { return m_snapshots; }

    // The sheet opened: one snapshot, then one every 2 s while the engine syncs.
    Q_INVOKABLE void open();
    // The confirmed "重建同步圈".
    Q_INVOKABLE void rebuild();

signals:
    void kindChanged();
    void snapshotChanged();
    void rebuildingChanged();

private:
    static QVariantList listOf(const QList<QPair<QString, qint64>> &entries);
    void takeSnapshot();
    void refreshTick();
    void snapshotArrived();
    QCoro::Task<void> runRebuild();

    QString m_kind = QStringLiteral("status");
    SyncEngine::Diagnostics m_snapshot;
    QTimer m_refresh;
    QFutureWatcher<SyncEngine::Diagnostics> m_running;
    bool m_busy = false;
    bool m_again = false;
    bool m_rebuilding = false;
    int m_snapshots = 0;
};
