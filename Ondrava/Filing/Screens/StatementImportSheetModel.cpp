#include "StatementImportSheetModel.h"

#include "DataStore.h"
#include "FilingScreenServices.h"
#include "StatementPreviewModel.h"

#include <QCoreApplication>
#include <QtConcurrent/QtConcurrentRun>

#include <qcorofuture.h>

namespace {

QString importSheetText(const char *text)
{
    return QCoreApplication::translate("StatementImportSheet", text);
}

} // namespace

StatementImportSheetModel::StatementImportSheetModel(FilingScreenServices *services, QString file, QByteArray data,
                                                     QObject *parent)
    : QObject(parent), m_services(services), m_file(std::move(file)), m_data(std::move(data))
{
    // Refused before anything is read, with a message that names the limit.
    m_tooLarge = m_data.size() > StatementFile::maxFileSize;
    m_poll.setInterval(100);
    connect(&m_poll, &QTimer::timeout, this, &StatementImportSheetModel::pollProgress);
}

StatementImportSheetModel::StatementImportSheetModel(FilingScreenServices *services, QString file,
                                                     const StatementImport &statement, QObject *parent)
    : QObject(parent), m_services(services), m_file(std::move(file))
{
    setOutcome(StatementFile::Outcome::of(statement));
}

StatementImportSheetModel::~StatementImportSheetModel()
{
    // Nobody waits for the read any more: the worker stops at its next row.
    if (m_progress)
        m_progress->cancel();
}

QString StatementImportSheetModel::face() const
{
    if (m_tooLarge)
        return QStringLiteral("message");
    if (!m_outcome)
        return QStringLiteral("reading");
    switch (m_outcome->kind) {
    case StatementFile::Outcome::Case::statement:
        return QStringLiteral("preview");
    case StatementFile::Outcome::Case::needsPassword:
    case StatementFile::Outcome::Case::wrongPassword:
        return QStringLiteral("password");
    default:
        return QStringLiteral("message");
    }
}

QString StatementImportSheetModel::message() const
{
    if (m_tooLarge)
        return importSheetText("文件太大：账单文件不能超过 64 MB");
    if (!m_outcome)
        return QString();
    if (m_outcome->kind == StatementFile::Outcome::Case::notStatement)
        return importSheetText("没认出账单格式：需要有日期和金额两列");
    if (m_outcome->kind == StatementFile::Outcome::Case::unsupported)
        return importSheetText("暂不支持这种文件：请选择支付宝、微信或银行导出的 CSV、XLSX 或 ZIP");
    if (m_outcome->kind == StatementFile::Outcome::Case::tooLarge)
        return importSheetText("账单内容太多：解压后超过 64 MB，或表格里的文字太多。请导出较短时间段的账单");
    return QString();
}

void StatementImportSheetModel::setPassword(const QString &password)
{
    if (m_password == password)
        return;
    m_password = password;
    emit changed();
}

bool StatementImportSheetModel::wrongPassword() const
{
    return m_outcome && m_outcome->kind == StatementFile::Outcome::Case::wrongPassword;
}

QString StatementImportSheetModel::unlockText() const
{
    return m_checking ? importSheetText("正在解压…") : importSheetText("解压");
}

void StatementImportSheetModel::load()
{
    if (m_outcome || m_loading || m_tooLarge)
        return;
    m_loading = true;
    read(std::nullopt);
}

void StatementImportSheetModel::unlock()
{
    if (!canUnlock() || m_tooLarge)
        return;
    m_checking = true;
    emit changed();
    read(m_password);
}

void StatementImportSheetModel::dismiss()
{
    emit dismissRequested();
}

void StatementImportSheetModel::cancel()
{
    if (m_progress)
        m_progress->cancel();
    emit dismissRequested();
}

void StatementImportSheetModel::pollProgress()
{
    const double fraction = m_progress ? m_progress->fraction() : 0;
    if (qFuzzyCompare(1 + fraction, 1 + m_fraction))
        return;
    m_fraction = fraction;
    emit progressChanged();
}

QCoro::Task<> StatementImportSheetModel::read(std::optional<QString> password)
{
    ++m_reads;
    QPointer<StatementImportSheetModel> self(this);
    auto progress = std::make_shared<StatementProgress>();
    m_progress = progress;
    m_fraction = 0;
    emit progressChanged();
    m_poll.start();
    // The store is read on the GUI thread in short slices; the bytes are read on a worker.
    QList<ExistingExpense> existing;
    if (m_services && m_services->store()) {
        QCoro::Task<QList<ExistingExpense>> entries = StatementFile::existingEntries(m_services->store());
        existing = co_await entries;
        if (!self)
            co_return;
    }
    // Made before the co_await: g++ 12 mishandles lambda captures inside a co_await expression.
    QFuture<StatementFile::Outcome> work = QtConcurrent::run([data = m_data, file = m_file, password, existing, progress] {
        return StatementFile::read(data, file, password, existing, progress.get());
    });
    const StatementFile::Outcome outcome = co_await work;
    if (!self)
        co_return;
    m_poll.stop();
    if (m_progress == progress)
        m_progress.reset();
    m_checking = false;
    m_loading = false;
    // Stopped by the user, who has closed the sheet already.
    if (outcome.kind == StatementFile::Outcome::Case::cancelled) {
        emit changed();
        co_return;
    }
    setOutcome(outcome);
}

void StatementImportSheetModel::setOutcome(const StatementFile::Outcome &outcome)
{
    m_outcome = outcome;
    if (outcome.kind == StatementFile::Outcome::Case::statement && !m_preview) {
        m_preview = new StatementPreviewModel(m_services, m_file, outcome.statement, this);
        connect(m_preview, &StatementPreviewModel::dismissRequested, this, &StatementImportSheetModel::dismissRequested);
    }
    emit changed();
}
