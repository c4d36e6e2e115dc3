#include "SyncDetailModel.h"

#include "DeviceList.h"
#include "SyncAccount.h"
#include "SyncScreenEngine.h"
#include "SyncStatusText.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>
#include <limits>

SyncDetailModel::SyncDetailModel(QObject *parent) : SyncScreenModel(parent)
{
    m_refresh.setInterval(2000);
    m_refresh.setSingleShot(true);
    connect(&m_refresh, &QTimer::timeout, this, &SyncDetailModel::refreshTick);
    connect(&m_running, &QFutureWatcherBase::finished, this, &SyncDetailModel::snapshotArrived);
}

void SyncDetailModel::setKind(const QString &kind)
{
    if (m_kind == kind)
        return;
    m_kind = kind;
    emit kindChanged();
}

QString SyncDetailModel::title() const
{
    return m_kind == u"outbox" ? tr("待上传的内容") : tr("同步详情");
}

QString SyncDetailModel::statusLine() const
{
    if (!engine())
        return {};
    if (SyncStatusText::isSyncing(*engine()))
        return SyncStatusText::syncing(*engine());
    return SyncStatusText::status(*engine(), services()->now());
}

QString SyncDetailModel::circleNumber() const
{
    const std::optional<SyncKeys> keys = engine() ? engine()->keys() : std::nullopt;
    return keys ? keys->circleId.left(8) : QStringLiteral("—");
}

QString SyncDetailModel::tooLargeImages() const
{
    const qint64 count = m_snapshot.tooLargeImages;
    if (count <= 0)
        return {};
    return tr("%n 张图片太大，没有同步", nullptr, int(std::min<qint64>(count, std::numeric_limits<int>::max())));
}

QVariantList SyncDetailModel::listOf(const QList<QPair<QString, qint64>> &entries)
{
    QVariantList out;
    for (const auto &[label, count] : entries)
        out << QVariantMap{{QStringLiteral("label"), label}, {QStringLiteral("count"), DeviceList::countText(count)}};
    return out;
}

void SyncDetailModel::open()
{
    takeSnapshot();
    if (engine() && SyncStatusText::isSyncing(*engine()))
        m_refresh.start();
}

void SyncDetailModel::takeSnapshot()
{
    if (!engine())
        return;
    if (m_busy) {
        m_again = true;
        return;
    }
    auto job = engine()->diagnosticsJob();
    if (!job)
        return;
    m_busy = true;
    m_running.setFuture(QtConcurrent::run(std::move(job)));
}

void SyncDetailModel::snapshotArrived()
{
    m_busy = false;
    const QFuture<SyncEngine::Diagnostics> done = m_running.future();
    if (done.resultCount() > 0) {
        m_snapshot = done.result();
        ++m_snapshots;
        emit snapshotChanged();
    }
    if (m_again) {
        m_again = false;
        takeSnapshot();
    }
}

void SyncDetailModel::refreshTick()
{
    takeSnapshot();
    if (engine() && SyncStatusText::isSyncing(*engine()))
        m_refresh.start();
}

void SyncDetailModel::rebuild()
{
    if (m_rebuilding || !services() || !services()->account())
        return;
    runRebuild();
}

QCoro::Task<void> SyncDetailModel::runRebuild()
{
    QPointer<SyncDetailModel> self(this);
    QPointer<SyncScreens> screens = services();
    SyncAccount *account = screens->account();
    m_rebuilding = true;
    emit rebuildingChanged();
    std::exception_ptr failure;
    try {
        co_await account->rebuildCircle();
    } catch (...) {
        failure = std::current_exception();
    }
    if (screens)
        screens->toast(failure ? account->errorMessage(failure) : tr("已重建同步圈，其他设备稍后会自动跟上"));
    if (self) {
        m_rebuilding = false;
        emit rebuildingChanged();
        takeSnapshot();
    }
}
