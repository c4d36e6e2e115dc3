#include "DataScreenModel.h"

#include "BackupServices.h"
#include "ChosenFiles.h"
#include "DataStore.h"
#include "DialogFolder.h"
#include "OwnerAuthenticator.h"
#include "Person.h"
#include "RecordReplacement.h"

#include <QCoroFuture>
#include <QDate>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QMutex>
#include <QSaveFile>
#include <QScopeGuard>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

#include <nlohmann/json.hpp>

namespace {

template<typename T>
struct Outcome
{
    std::optional<T> value;
    QString error;
};

// Runs `work` here; a failure comes back as its message.
template<typename F>
auto outcomeOf(F &work) -> Outcome<decltype(work())>
{
    try {
        return {work(), {}};
    } catch (const EncryptedBackup::Failure &failure) {
        return {std::nullopt, failure.message()};
    } catch (const BackupError &error) {
        return {std::nullopt, error.message()};
    } catch (const std::exception &error) {
        return {std::nullopt, QString::fromUtf8(error.what())};
    }
}

// Runs `work` on a worker thread; a failure comes back as its message.
template<typename F>
auto onWorker(F work) -> QFuture<Outcome<decltype(work())>>
{
    using T = decltype(work());
    return QtConcurrent::run([work = std::move(work)]() mutable -> Outcome<T> { return outcomeOf(work); });
}

// What the restore's message counts, taken from the document on the worker, where the
// document is let go of too.
struct Counts
{
    qsizetype documents = 0;
    qsizetype memories = 0;
};

Counts countsOf(const BackupData &document)
{
    return {qsizetype(document.array("documents").size()), qsizetype(document.array("memories").size())};
}

// The records a restore writes and what its message counts, made from the document. Any thread.
struct Replacement
{
    std::shared_ptr<RecordReplacement> records;
    Counts counts;
};

Replacement replacementOf(const QByteArray &document)
{
    auto records = std::make_shared<RecordReplacement>(BackupData::decode(document));
    const Counts counts = countsOf(records->takeData());
    return {std::move(records), counts};
}

std::unique_ptr<QTemporaryDir> privateFolder()
{
    // QTemporaryDir makes its folder 0700.
    auto dir = std::make_unique<QTemporaryDir>(QDir::tempPath() + QStringLiteral("/ondrava-backup-XXXXXX"));
    return dir->isValid() ? std::move(dir) : nullptr;
}

void ownerOnly(const QString &path)
{
    QFile::setPermissions(path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
}

// Writes a restore's records in slices; what went wrong, or nothing.
QCoro::Task<QString> replaceRecords(std::shared_ptr<RecordReplacement> replacement, DataStore &store,
                                    std::function<void(const QString &)> progress)
{
    // Writing a large store takes a while: the share written shows it moving.
    QCoro::Task<void> replacing = replacement->runInSlices(
        store, RecordReplacement::defaultSlice, [progress = std::move(progress)](qint64 done, qint64 total) {
            progress(DataScreenModel::tr("正在写入记录… %1%").arg(total > 0 ? int(done * 100 / total) : 100));
        });
    try {
        co_await replacing;
    } catch (const BackupError &error) {
        co_return error.message();
    } catch (const std::exception &error) {
        co_return QString::fromUtf8(error.what());
    }
    co_return QString();
}

} // namespace

struct DataScreenModel::PendingRestore
{
    Replacement replacement;
};

// Carries progress from workers to the model. The model cuts it off as it goes, so a worker
// that outlives it (quit during a large export) reports into nothing.
class DataScreenModel::ProgressRelay
{
public:
    explicit ProgressRelay(DataScreenModel *model) : m_model(model) {}

    void report(int generation, const QString &text)
    {
        const QMutexLocker lock(&m_mutex);
        if (!m_model)
            return;
        // Queued on the model: dropped with it if it goes before the event is handled.
        QMetaObject::invokeMethod(
            m_model, [model = m_model, generation, text] { model->showProgress(generation, text); },
            Qt::QueuedConnection);
    }

    void detach()
    {
        const QMutexLocker lock(&m_mutex);
        m_model = nullptr;
    }

private:
    QMutex m_mutex;
    DataScreenModel *m_model;
};

DataScreenModel::DataScreenModel(BackupServices *services, QObject *parent)
    : QObject(parent), m_progress(std::make_shared<ProgressRelay>(this)), m_services(services)
{
    if (services)
        connect(services, &BackupServices::syncChanged, this, &DataScreenModel::syncOnChanged);
}

DataScreenModel::~DataScreenModel()
{
    m_progress->detach();
}

bool DataScreenModel::syncOn() const
{
    return m_services && m_services->syncEnabled();
}

QString DataScreenModel::headerText() const
{
    const QString device = tr("电脑");
    if (syncOn())
        return tr("数据保存在这台%1上，并在你的设备之间加密同步。备份文件整份加密，含图片和数字资产，iPhone、Mac、"
                  "Android 可以互相导入；不含 API Key。")
            .arg(device);
    return tr("所有数据只保存在这台%1上。备份文件整份加密，含图片和数字资产，iPhone、Mac、Android 可以互相导入；"
              "不含 API Key。")
        .arg(device);
}

QString DataScreenModel::exportName(const QDate &day)
{
    return QStringLiteral("velmor-backup-%1.%2")
        .arg(Day{day.year(), day.month(), day.day()}.description(),
             QLatin1String(EncryptedBackup::extension));
}

QUrl DataScreenModel::exportTarget() const
{
    return QUrl::fromLocalFile(QDir(DialogFolder::start()).filePath(exportName(QDate::currentDate())));
}

void DataScreenModel::setWorking(const QString &text)
{
    if (m_working == text)
        return;
    m_working = text;
    emit workingChanged();
}

bool DataScreenModel::beginFlow(const QString &working)
{
    if (m_busy || !m_services)
        return false;
    m_busy = true;
    ++m_generation;
    emit busyChanged();
    setWorking(working);
    return true;
}

void DataScreenModel::endFlow()
{
    ++m_generation; // progress still on its way is dropped
    setWorking(QString());
    m_busy = false;
    emit busyChanged();
}

std::function<void(const QString &)> DataScreenModel::progressReport() const
{
    return [relay = m_progress, generation = m_generation](const QString &text) { relay->report(generation, text); };
}

void DataScreenModel::showProgress(int generation, const QString &text)
{
    if (generation == m_generation && m_busy)
        setWorking(text);
}

void DataScreenModel::toast(const QString &text) const
{
    if (m_services)
        m_services->toast(text);
}

// Export

void DataScreenModel::requestExport()
{
    if (m_busy)
        return;
    OwnerAuthenticator &owner = *m_services->deps().owner;
    owner.authenticateOwner(tr("导出备份"), this, [this](bool authenticated) {
        if (authenticated && !m_busy) {
            m_exportSheetOpen = true;
            emit exportSheetOpenChanged();
        }
    });
}

void DataScreenModel::closeExportSheet()
{
    if (!m_exportSheetOpen)
        return;
    m_exportSheetOpen = false;
    emit exportSheetOpenChanged();
}

void DataScreenModel::startExport(bool includeFiles, const QString &password)
{
    closeExportSheet();
    if (beginFlow(tr("正在加密打包…")))
        runExport(includeFiles, password);
}

QCoro::Task<void> DataScreenModel::runExport(bool includeFiles, QString password)
{
    discardExport();
    auto dir = privateFolder();
    if (!dir) {
        endFlow();
        toast(tr("导出失败：%1").arg(tr("无法创建临时文件夹")));
        co_return;
    }
    const QString file = dir->filePath(exportName(QDate::currentDate()));
    const auto &hooks = m_services->deps();
    const QString device = hooks.deviceName ? hooks.deviceName() : QString();
    const QString app = hooks.appVersion;
    const qint64 ops = hooks.ops;
    const qint64 mem = hooks.mem;
    const QString imagesFolder = hooks.imagesFolder;
    QPointer<DataScreenModel> self(this);
    // Every record is read on a worker, over a connection of its own that sees the store as it
    // was saved when the export began; the window goes on meanwhile. The document comes back
    // in a shared pointer: awaiting a future copies its result, and a copy of a large store's
    // document here would hold the window for seconds.
    auto reading = m_services->store().readOffThread([=, progress = progressReport()](DataStore &reader) {
        auto read = [&] {
            return std::make_shared<EncryptedBackup::Snapshot>(EncryptedBackup::snapshot(
                reader, includeFiles, imagesFolder, [&progress](qint64 done, qint64 total) {
                    progress(tr("正在读取记录… %1%").arg(total > 0 ? int(done * 100 / total) : 100));
                }));
        };
        return outcomeOf(read);
    });
    const auto snapshot = co_await reading;
    if (!self)
        co_return;
    if (!snapshot.value || !*snapshot.value) {
        endFlow();
        // No reader could be opened: the records could not be read.
        toast(tr("导出失败：%1").arg(snapshot.error.isEmpty()
                                          ? QCoreApplication::translate("Backup", "记录暂时无法读取，请稍后再试")
                                          : snapshot.error));
        co_return;
    }
    // Taken out on the worker, which lets go of the document when the package is written.
    auto future = onWorker([=, progress = progressReport(), snapshot = *snapshot.value]() mutable {
        return EncryptedBackup::exportPackage(
            std::move(*snapshot), file, password, device, QStringLiteral("linux"), app, ops, mem,
            [progress](qint64 done, qint64 total) {
                progress(tr("正在加密打包… %1/%n 个文件", nullptr, int(total)).arg(done));
            });
    });
    const auto outcome = co_await future;
    if (!self)
        co_return;
    endFlow();
    if (!outcome.value) {
        toast(tr("导出失败：%1").arg(outcome.error));
        co_return;
    }
    m_exportDir = std::move(dir);
    m_exportFile = file;
    m_exportSkipped = outcome.value->skipped;
    emit exportReadyChanged();
}

void DataScreenModel::saveExport(const QUrl &target, bool replace)
{
    if (m_exportFile.isEmpty() || m_busy)
        return;
    // Never a path relative to the working directory: only the one the user confirmed.
    const QString path = ChosenFiles::localPath(target);
    QString refusal = path.isEmpty() ? tr("无法保存到这个位置，请选择一个文件夹。") : ChosenFiles::saveRefusal(path);
    if (refusal.isEmpty() && !replace && QFileInfo(path).exists())
        refusal = tr("“%1”已经存在，没有替换它。").arg(QDir::toNativeSeparators(path));
    if (!refusal.isEmpty()) {
        toast(refusal);
        emit exportReadyChanged(); // the save dialog again, over the same package
        return;
    }
    if (beginFlow(tr("正在导出…")))
        runSaveExport(path);
}

// The package (tens or hundreds of MiB) is copied on a worker. It is kept until a copy has
// succeeded: after a failure it waits for the save dialog again, so that the user picks
// another folder without typing the passwords again.
QCoro::Task<void> DataScreenModel::runSaveExport(QString path)
{
    QPointer<DataScreenModel> self(this);
    std::shared_ptr<QTemporaryDir> dir = std::move(m_exportDir);
    const QString file = std::exchange(m_exportFile, QString());
    const QStringList skipped = std::exchange(m_exportSkipped, QStringList());
    emit exportReadyChanged();
    // The worker holds the folder too, so the package outlives the copy even when the model goes.
    auto future = onWorker([=, progress = progressReport()]() mutable {
        Q_UNUSED(dir)
        QFile in(file);
        QSaveFile out(path);
        if (!in.open(QIODevice::ReadOnly))
            return in.errorString();
        if (!out.open(QIODevice::WriteOnly))
            return out.errorString();
        const qint64 total = std::max<qint64>(in.size(), 1);
        qint64 done = 0;
        int shown = -1;
        for (;;) {
            const QByteArray piece = in.read(1 << 20);
            if (piece.isEmpty()) {
                if (in.error() != QFileDevice::NoError)
                    return in.errorString();
                break;
            }
            if (out.write(piece) != piece.size())
                return out.errorString();
            done += piece.size();
            if (const int percent = int(done * 100 / total); percent != shown) {
                shown = percent;
                progress(tr("正在导出… %1%").arg(percent));
            }
        }
        return out.commit() ? QString() : out.errorString();
    });
    const auto outcome = co_await future;
    if (!self)
        co_return;
    endFlow();
    const QString error = outcome.value ? *outcome.value : outcome.error;
    if (!error.isEmpty()) {
        toast(tr("导出失败：%1。请换一个文件夹再试。").arg(error));
        if (m_exportFile.isEmpty()) {
            m_exportDir = std::move(dir);
            m_exportFile = file;
            m_exportSkipped = skipped;
            emit exportReadyChanged(); // the save dialog again, over the same package
        }
        co_return;
    }
    dir.reset(); // removes the package
    const QString shownPath = QDir::toNativeSeparators(path);
    if (!skipped.isEmpty())
        toast(tr("已导出到 %1；这些图片读取失败，没有放进备份：%2").arg(shownPath, skipped.join(QStringLiteral("、"))));
    else
        toast(tr("已导出到 %1").arg(shownPath));
}

void DataScreenModel::discardExport()
{
    if (m_exportFile.isEmpty() && !m_exportDir)
        return;
    m_exportFile.clear();
    m_exportSkipped.clear();
    m_exportDir.reset(); // removes the package
    emit exportReadyChanged();
}

// Import

void DataScreenModel::dropImport()
{
    m_importDir.reset(); // removes the copy and any staging folder
    m_importFile.clear();
    m_password.clear();
}

void DataScreenModel::pickFile(const QUrl &file)
{
    if (m_busy || !m_services)
        return;
    const QString path = ChosenFiles::localPath(file);
    if (path.isEmpty()) {
        toast(tr("读取文件失败"));
        return;
    }
    // Checked before anything opens the file: a close of the store's files drops its locks.
    if (const QString refusal = ChosenFiles::readRefusal(path); !refusal.isEmpty()) {
        ++m_pick; // a pick still on its way is dropped too
        toast(refusal);
        return;
    }
    runPick(path, ++m_pick);
}

// The copy of a package (tens of MiB) and the read of a plain document happen on a worker;
// a later pick, or a flow started meanwhile, wins over this one.
QCoro::Task<void> DataScreenModel::runPick(QString path, int pick)
{
    QPointer<DataScreenModel> self(this);
    if (EncryptedBackup::isBackup(path)) {
        dropImport();
        std::shared_ptr<QTemporaryDir> dir = privateFolder();
        if (!dir) {
            toast(tr("读取文件失败"));
            co_return;
        }
        const QString suffix = QFileInfo(path).suffix();
        const QString copy = dir->filePath(QStringLiteral("import-%1%2").arg(
            QUuid::createUuid().toString(QUuid::WithoutBraces), suffix.isEmpty() ? QString() : QStringLiteral(".") + suffix));
        // The worker holds the folder too, so it outlives the copy even when the model goes first.
        auto future = onWorker([path, copy, dir] {
            const bool copied = QFile::copy(path, copy);
            if (copied)
                ownerOnly(copy);
            return copied;
        });
        const auto outcome = co_await future;
        if (!self || pick != m_pick || m_busy)
            co_return; // the copy goes with its folder
        if (!outcome.value || !*outcome.value) {
            toast(tr("读取文件失败"));
            co_return;
        }
        dropImport();
        m_importDir = std::move(dir);
        m_importFile = copy;
        m_passwordSheetOpen = true;
        m_unlockError.clear();
        emit passwordSheetChanged();
        co_return;
    }
    // Anything else may be a plain backup document; a large file is none and is not read.
    if (QFileInfo(path).size() > maxPlainFileBytes) {
        toast(tr("这不是岚朵的备份文件"));
        co_return;
    }
    // Read and decoded before anything is asked: a file that is no backup never offers to
    // replace the user's data.
    auto future = onWorker([path] {
        QFile in(path);
        if (!in.open(QIODevice::ReadOnly))
            return std::optional<Replacement>();
        const QByteArray bytes = in.readAll();
        if (in.error() != QFileDevice::NoError)
            return std::optional<Replacement>();
        return std::optional<Replacement>(replacementOf(bytes));
    });
    const auto outcome = co_await future;
    if (!self || pick != m_pick || m_busy)
        co_return;
    if (!outcome.value) {
        toast(tr("这不是岚朵的备份文件"));
        co_return;
    }
    if (!*outcome.value) {
        toast(tr("读取文件失败"));
        co_return;
    }
    m_pending = std::make_shared<PendingRestore>(PendingRestore{std::move(**outcome.value)});
    emit restoreChoiceOpenChanged();
}

void DataScreenModel::unlock(const QString &password)
{
    if (m_unlocking || m_importFile.isEmpty() || password.isEmpty())
        return;
    m_unlocking = true;
    m_unlockError.clear();
    emit passwordSheetChanged();
    runUnlock(password);
}

QCoro::Task<void> DataScreenModel::runUnlock(QString password)
{
    QPointer<DataScreenModel> self(this);
    const QString file = m_importFile;
    auto future = onWorker([file, password] { return EncryptedBackup::readManifest(file, password); });
    const auto outcome = co_await future;
    if (!self)
        co_return;
    m_unlocking = false;
    if (!m_passwordSheetOpen || file != m_importFile) {
        emit passwordSheetChanged(); // the sheet was closed meanwhile
        co_return;
    }
    if (!outcome.value) {
        m_unlockError = outcome.error;
        emit passwordSheetChanged();
        co_return;
    }
    m_passwordSheetOpen = false;
    emit passwordSheetChanged();
    m_password = password;
    m_manifest = *outcome.value;
    emit previewChanged();
}

void DataScreenModel::clearUnlockError()
{
    if (m_unlockError.isEmpty() || m_unlocking)
        return;
    m_unlockError.clear();
    emit passwordSheetChanged();
}

void DataScreenModel::closePasswordSheet()
{
    if (!m_passwordSheetOpen)
        return;
    m_passwordSheetOpen = false;
    m_unlockError.clear();
    dropImport();
    emit passwordSheetChanged();
}

QString DataScreenModel::previewLine() const
{
    if (!m_manifest)
        return {};
    const QDateTime at = QDateTime::fromMSecsSinceEpoch(m_manifest->exportedAt).toLocalTime();
    const QString device = m_manifest->device.isEmpty() ? QStringLiteral("—") : m_manifest->device;
    return tr("%1 从「%2」导出（岚朵 %3）").arg(QLocale().toString(at, QLocale::ShortFormat), device, m_manifest->app);
}

QVariantList DataScreenModel::rowsOf(const EncryptedBackup::Manifest &manifest)
{
    const std::pair<const char *, const char *> keys[] = {
        {"documents", QT_TR_NOOP("证件")},   {"people", QT_TR_NOOP("亲友")},     {"memories", QT_TR_NOOP("记忆")},
        {"messages", QT_TR_NOOP("对话消息")}, {"notes", QT_TR_NOOP("笔记")},      {"reminders", QT_TR_NOOP("提醒")},
        {"expenses", QT_TR_NOOP("记账")},    {"health", QT_TR_NOOP("健康记录")}, {"plans", QT_TR_NOOP("还款计划")},
        {"assets", QT_TR_NOOP("数字资产")},
    };
    QVariantList rows;
    auto add = [&](const char *label, qint64 count) {
        if (count > 0)
            rows << QVariantMap{{QStringLiteral("label"), tr(label)},
                                {QStringLiteral("count"), tr("%1 条").arg(count)}};
    };
    for (const auto &[key, label] : keys)
        add(label, manifest.counts.value(QLatin1String(key)));
    add(QT_TR_NOOP("图片和文件"), manifest.files.size());
    return rows;
}

QVariantList DataScreenModel::previewRows() const
{
    return m_manifest ? rowsOf(*m_manifest) : QVariantList();
}

void DataScreenModel::closePreview()
{
    if (!m_manifest)
        return;
    m_manifest.reset();
    dropImport();
    emit previewChanged();
}

void DataScreenModel::restoreEncrypted(bool onlyThisDevice)
{
    if (!m_manifest || !beginFlow(tr("正在解密…")))
        return;
    m_manifest.reset();
    emit previewChanged();
    runEncryptedRestore(onlyThisDevice);
}

QCoro::Task<void> DataScreenModel::runEncryptedRestore(bool onlyThisDevice)
{
    QPointer<DataScreenModel> self(this);
    const QString file = m_importFile;
    const QString password = m_password;
    m_password.clear();
    const QString staging =
        m_importDir->filePath(QStringLiteral("restore-") + QUuid::createUuid().toString(QUuid::WithoutBraces));
    const QString imagesFolder = m_services->deps().imagesFolder;
    // Decrypting, decoding and making the records all happen on the worker; the store alone is
    // written here, in slices.
    struct Opened
    {
        EncryptedBackup::Manifest manifest;
        Replacement replacement;
    };
    auto future = onWorker([=, progress = progressReport()] {
        // The copy of the package is read once; removing tens of MiB takes a while.
        const auto removeCopy = qScopeGuard([file] { QFile::remove(file); });
        EncryptedBackup::Opened opened =
            EncryptedBackup::open(file, password, staging, [progress](qint64 done, qint64 total) {
                progress(tr("正在恢复… %1/%n 个文件", nullptr, int(total)).arg(done));
            });
        return Opened{std::move(opened.manifest), replacementOf(opened.data)};
    });
    const auto opened = co_await future;
    if (!self)
        co_return;
    if (!opened.value) {
        dropImport();
        endFlow();
        toast(tr("恢复失败：%1").arg(opened.error));
        co_return;
    }
    auto beginning = beginRestore(onlyThisDevice);
    if (!co_await beginning)
        co_return;
    const EncryptedBackup::Manifest manifest = opened.value->manifest;
    auto placing = onWorker([manifest, staging, imagesFolder] {
        // Staged images not taken (the folder has them already) can weigh tens of MiB.
        const auto removeStaged = qScopeGuard([staging] { QDir(staging).removeRecursively(); });
        return EncryptedBackup::placeImages(manifest, staging, imagesFolder);
    });
    const auto placed = co_await placing;
    QString failure = placed.error;
    if (placed.value) {
        std::shared_ptr<RecordReplacement> replacement = opened.value->replacement.records;
        QCoro::Task<QString> replacing = replaceRecords(replacement, m_services->store(), progressReport());
        failure = co_await replacing;
        if (!failure.isEmpty())
            EncryptedBackup::removeImages(*placed.value, imagesFolder);
    }
    if (!self)
        co_return;
    auto applying = endFamilyClear();
    co_await applying;
    if (!self)
        co_return;
    dropImport();
    endFlow();
    if (!failure.isEmpty()) {
        toast(tr("恢复失败：%1").arg(failure));
        co_return;
    }
    toast(tr("已恢复 %1、%2、%3")
              .arg(tr("%n 份档案", nullptr, int(opened.value->replacement.counts.documents)),
                   tr("%n 条记忆", nullptr, int(opened.value->replacement.counts.memories)),
                   tr("%n 个文件", nullptr, int(manifest.files.size()))));
    if (manifest.hasAssets)
        toast(tr("数字资产需要用原来的主密码解锁"));
    afterReplacement();
}

void DataScreenModel::afterReplacement()
{
    if (m_services && m_services->deps().replaced)
        m_services->deps().replaced();
}

void DataScreenModel::cancelPending()
{
    if (!m_pending)
        return;
    m_pending.reset();
    emit restoreChoiceOpenChanged();
}

void DataScreenModel::restorePending(bool onlyThisDevice)
{
    if (!m_pending)
        return;
    std::shared_ptr<PendingRestore> pending = std::move(m_pending);
    emit restoreChoiceOpenChanged();
    if (beginFlow(QString()))
        runPlainRestore(std::move(pending), onlyThisDevice);
}

QCoro::Task<void> DataScreenModel::runPlainRestore(std::shared_ptr<PendingRestore> pending, bool onlyThisDevice)
{
    QPointer<DataScreenModel> self(this);
    auto beginning = beginRestore(onlyThisDevice);
    if (!co_await beginning)
        co_return;
    const std::shared_ptr<RecordReplacement> replacement = pending->replacement.records;
    const Counts counts = pending->replacement.counts;
    pending.reset();
    QCoro::Task<QString> replacing = replaceRecords(replacement, m_services->store(), progressReport());
    const QString failure = co_await replacing;
    if (!self)
        co_return;
    auto applying = endFamilyClear();
    co_await applying;
    if (!self)
        co_return;
    endFlow();
    if (!failure.isEmpty()) {
        toast(tr("恢复失败：%1").arg(failure));
        co_return;
    }
    toast(tr("已恢复 %1、%2")
              .arg(tr("%n 份档案", nullptr, int(counts.documents)), tr("%n 条记忆", nullptr, int(counts.memories))));
    afterReplacement();
}

QCoro::Task<bool> DataScreenModel::beginRestore(bool onlyThisDevice)
{
    QPointer<DataScreenModel> self(this);
    if (onlyThisDevice && m_services->syncEnabled() && m_services->deps().leaveSync) {
        auto leaving = m_services->deps().leaveSync();
        co_await leaving;
        if (!self)
            co_return false;
    }
    auto scheduling = beginFamilyClear();
    co_await scheduling;
    co_return !self.isNull();
}

QCoro::Task<void> DataScreenModel::beginFamilyClear(std::optional<bool> wipe)
{
    if (const auto &schedule = m_services->deps().scheduleFamilyClear) {
        auto scheduling = schedule(wipe.value_or(m_services->syncEnabled()));
        co_await scheduling;
    }
}

QCoro::Task<void> DataScreenModel::endFamilyClear()
{
    const auto &apply = m_services->deps().applyFamilyClear;
    if (!apply)
        co_return;
    // Restored people of a family are the user's own now: this device is in no family.
    DataStore &store = m_services->store();
    const auto people = store.all<Person>(Person::q(Person::f_scope) == Person::familyScope);
    for (const auto &person : people)
        person->setScope(Person::personalScope);
    if (!people.isEmpty())
        store.save();
    auto applying = apply();
    co_await applying;
}

// Wipe

void DataScreenModel::setConfirmWipe(bool on)
{
    if (m_confirmWipe == on)
        return;
    m_confirmWipe = on;
    emit confirmWipeChanged();
}

void DataScreenModel::setConfirmWipeEverywhere(bool on)
{
    if (m_confirmWipeEverywhere == on)
        return;
    m_confirmWipeEverywhere = on;
    emit confirmWipeChanged();
}

void DataScreenModel::wipe(bool onlyThisDevice)
{
    setConfirmWipe(false);
    setConfirmWipeEverywhere(false);
    if (beginFlow(QString()))
        runWipe(onlyThisDevice);
}

QCoro::Task<void> DataScreenModel::runWipe(bool onlyThisDevice)
{
    QPointer<DataScreenModel> self(this);
    bool erased = false;
    bool failed = false;
    if (!onlyThisDevice && m_services->syncEnabled() && m_services->deps().eraseEverywhere) {
        auto erasing = m_services->deps().eraseEverywhere();
        erased = co_await erasing;
        if (!self)
            co_return;
        failed = !erased;
    }
    // The family circle goes with the records: scheduled before this device leaves (so the
    // family's data stays on the other devices then), finished after the erase.
    const bool clearsFamily = !erased && !failed;
    if (clearsFamily) {
        auto scheduling = beginFamilyClear(onlyThisDevice ? std::optional<bool>(false) : std::nullopt);
        co_await scheduling;
        if (!self)
            co_return;
    }
    if (!failed && onlyThisDevice && m_services->syncEnabled() && m_services->deps().leaveSync) {
        auto leaving = m_services->deps().leaveSync();
        co_await leaving;
        if (!self)
            co_return;
    }
    DataStore &store = m_services->store();
    if (!failed && !erased)
        failed = !store.deleteAllRecords();
    if (failed) {
        // The data stays as it was: nothing is pending any more.
        store.discardChanges();
        store.save();
        if (clearsFamily) {
            auto applying = endFamilyClear();
            co_await applying;
            if (!self)
                co_return;
        }
        endFlow();
        toast(tr("清除失败：%1").arg(tr("记录没能删除，数据保持原样")));
        co_return;
    }
    if (clearsFamily) {
        auto applying = endFamilyClear();
        co_await applying;
    }
    if (!self)
        co_return;
    const QString images = m_services->deps().imagesFolder;
    if (!images.isEmpty())
        QDir(images).removeRecursively();
    if (m_services->deps().newConversation)
        m_services->deps().newConversation();
    store.seedDefaultCards(false);
    afterReplacement();
    endFlow();
    toast(onlyThisDevice ? tr("已清除这台设备，并已退出同步") : tr("已清除"));
}
