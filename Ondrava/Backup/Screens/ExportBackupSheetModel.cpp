#include "ExportBackupSheetModel.h"

#include "BackupServices.h"
#include "EncryptedBackup.h"
#include "TextCut.h"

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
    qint64 bytes = 0;
    qint64 count = 0;
    try {
        const auto snapshot =
            EncryptedBackup::snapshot(m_services->store(), true, m_services->hooks().imagesFolder);
        for (const auto &file : snapshot.files)
            bytes += file.size;
        count = snapshot.files.size();
    } catch (const BackupError &) {
        return; // no estimate while the records cannot be read
    }
    m_sizeText = tr("约 %1，%n 个文件", nullptr, int(count)).arg(QLocale().formattedDataSize(bytes));
    emit sizeTextChanged();
}
