#include "ExportBackupSheetModel.h"

#include "BackupServices.h"
#include "DataStore.h"
#include "EncryptedBackup.h"
#include "TextCut.h"

#include <QFuture>
#include <QPointer>

#include <QCoro/QCoroFuture>
#include <QCoro/QCoroTask>
#include <QLocale>

ExportBackupSheetModel::ExportBackupSheetModel(QObject *parent) : QObject(parent) {}

void ExportBackupSheetModel::setServices(BackupServices *services)
{
    if (m_services == services)
        return;
    m_services = services;
    emit servicesChanged();
}

void ExportBackupSheetModel::setIncludeFiles(bool on)
{
    if (m_includeFiles == on)
        return;
    m_includeFiles = on;
    emit changed();
}

void ExportBackupSheetModel::setPassword(const QString &text)
{
    if (m_password == text)
        return;
    m_password = text;
    emit changed();
}

void ExportBackupSheetModel::setConfirm(const QString &text)
{
    if (m_confirm == text)
        return;
    m_confirm = text;
    emit changed();
}

QString ExportBackupSheetModel::problem() const
{
    if (characterCount(m_password) < 8)
        return tr("密码至少 8 位");
    if (m_password != m_confirm)
        return tr("两次输入的密码不一样");
    return {};
}

bool ExportBackupSheetModel::showProblem() const
{
    if (m_password.isEmpty() || problem().isEmpty())
        return false;
    return characterCount(m_password) < 8 || !m_confirm.isEmpty();
}

void ExportBackupSheetModel::estimateSize()
{
    if (!m_services)
        return;
    struct Estimate
    {
        bool read = false;
        qint64 bytes = 0;
        qint64 count = 0;
    };
    // The images every record names: read on a worker, over a connection of its own.
    const QString folder = m_services->deps().imagesFolder;
    QFuture<Estimate> estimating = m_services->store().readOffThread([folder](DataStore &reader) {
        Estimate out;
        try {
            const auto snapshot = EncryptedBackup::snapshot(reader, true, folder);
            for (const auto &file : snapshot.files)
                out.bytes += file.size;
            out.count = snapshot.files.size();
            out.read = true;
        } catch (const BackupError &) {
        }
        return out;
    });
    [](QPointer<ExportBackupSheetModel> self, QFuture<Estimate> estimating) -> QCoro::Task<void> {
        co_await estimating;
        const Estimate estimate = estimating.result();
        if (!self || !estimate.read)
            co_return; // no estimate while the records cannot be read
        self->m_sizeText =
            tr("约 %1，%n 个文件", nullptr, int(estimate.count)).arg(QLocale().formattedDataSize(estimate.bytes));
        emit self->sizeTextChanged();
    }(this, estimating);
}
